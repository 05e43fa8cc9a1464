#!/usr/bin/env bash
# The icon tells the truth about what reaches the network: a start whose option lines send nothing
# a receiver can have is stopped within seconds with one box that says why, and with the default
# lines back the next click broadcasts. A port other than 0 is no refusal, however it is spelled.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/snitray_broadcast.sh"

# The IPv6 destinations below reach the namespace's loopback, as the IPv4 group does.
ip -6 route add ff00::/8 dev lo || e2e_fail "cannot route IPv6 multicast to the loopback"
# what | the lines after the capture's two (^ between lines) | what the box says (for a chain
# without an output, libvlc's own line: it reports an error or an end, depending on timing)
# A "sout=" with nothing after it that follows one with a chain changes nothing: libvlc keeps
# the chain.
while IFS='|' read -r what lines reason; do
    [ -n "$what" ] || continue
    IFS='^' read -r -a lines <<<"$lines"
    type_lines "${defaults[@]:0:2}" "${lines[@]}"
    expect_refused "$what" "$reason"
    type_lines "${defaults[@]}"
    e2e_host_click 1
    expect_broadcasting "$what, then the default lines"
    e2e_host_click 1
    e2e_host_expect_picture 1 "$what, stopped"
done <<EOF
capture area off the screen|${defaults[2]}^:screen-left=100000|the capture gives libvlc nothing to send
no stream output|sout=|no option line gives libvlc a stream output
destination port 0|$stream:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:0}|no receiver can listen on port 0
destination port 00|$stream:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:00}|no receiver can listen on port 0, the port of "225.10.10.5:00"
destination port 000|$stream:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:000}|no receiver can listen on port 0
destination port +0|$stream:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:+0}|no receiver can listen on port 0
destination port 0x1388|$stream:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:0x1388}|no receiver can listen on port 0
IPv6 destination port 00|$stream:std{access=udp{ttl=5},mux=ts,dst=[ff15::1]:00}|no receiver can listen on port 0, the port of "[ff15::1]:00"
chain without an output|$stream|cannot start stream output instance
EOF

# A port other than 0 is no refusal, however it is spelled; what is sent to port 05000
# reaches the receiver on port 5000.
for destination in '[ff15::1]:5000' '225.10.10.5' '225.10.10.5:05000'; do
    what="sending to $destination"
    type_lines "${defaults[@]:0:2}" "$stream:std{access=udp{ttl=5},mux=ts,dst=$destination}"
    e2e_host_click 1
    e2e_host_expect_picture 2 "$what"
    [ "$destination" != 225.10.10.5:05000 ] || e2e_expect_flowing "$what"
    # A refusal would have come by now: four seconds in which no box may come.
    sleep 4
    e2e_no_box || { e2e_wait_box "$E2E_PID" "$what"; e2e_fail "$what: a box says '$(e2e_box_text)'"; }
    e2e_host_expect_picture 2 "$what, later"
    e2e_host_click 1
    e2e_host_expect_picture 1 "$what, stopped"
done
