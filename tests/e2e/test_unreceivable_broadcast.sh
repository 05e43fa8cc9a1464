#!/usr/bin/env bash
# The icon tells the truth about what reaches the network. On gtk-sni-tray, whose hint is read
# over D-Bus, in the part E2E_PART names:
#   unreceivable_broadcast  a start whose option lines send nothing a receiver can have is
#                           stopped within seconds with one box that says why, and with the
#                           default lines back the next click broadcasts;
#   network_outage          a network that goes away mid-broadcast leaves the broadcast running
#                           and the hint says that the network cannot be reached, until datagrams
#                           leave again (a receiver that refuses them is no outage);
#   save_limit              a Save that the next start could not read is refused with a box, and
#                           cfg.ini stays as it was.
source "$(dirname "$0")/harness.sh"
e2e_enter_namespaces
e2e_begin
e2e_require xclip cmp
e2e_start_x
E2E_HOST=snitray
e2e_host start
e2e_start_wm

configure_item=1
stream='sout=#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,high-priority,acodec=mpga}'
defaults=(':screen-fps=6' ':screen-caching=100'
    "$stream:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:5000}")
unreachable="Stop BFDeskcast (the network cannot be reached)"

no_box() { [ -z "$(e2e_window_named "$E2E_PID" "$E2E_TITLE")" ]; }

expect_hint() {
    local expected=$1
    e2e_poll 20 eval '[ "$(e2e_sni_hint)" = "$expected" ]' ||
        e2e_fail "$2: the hint is '$(e2e_sni_hint)', expected '$expected'"
}

expect_broadcasting() {
    e2e_host_expect_picture 2 "$1"
    expect_hint "Stop BFDeskcast" "$1"
    e2e_expect_flowing "$1"
    no_box || e2e_fail "$1: a box is open"
}

# Clicks, and expects the box naming REASON, the play picture and hint, and silence.
expect_refused() {
    local what=$1 reason=$2 clicked text
    e2e_host_click 1
    clicked=$SECONDS
    e2e_wait_box "$E2E_PID" "$what"
    e2e_log "$what: the box came after $((SECONDS - clicked)) s"
    text=$(e2e_box_text)
    e2e_log "$what: $text"
    [[ $text == *"$reason"* ]] || e2e_fail "$what: the box does not name '$reason': '$text'"
    e2e_host_expect_picture 1 "$what"
    expect_hint "Play BFDeskcast" "$what"
    e2e_expect_quiet "$what"
    e2e_press_return_in "$E2E_BOX"
    e2e_poll 30 no_box || e2e_fail "$what: the box did not close"
    sleep 2
    no_box || e2e_fail "$what: a second box appeared"
}

open_window() {
    e2e_host open_menu
    e2e_host choose "$configure_item"
    e2e_poll 30 e2e_window_named "$E2E_PID" BFDeskcast >/dev/null ||
        e2e_fail "the configuration window did not open"
    window=$(e2e_window_named "$E2E_PID" BFDeskcast)
    xdotool windowactivate --sync "$window" 2>/dev/null
}

# The user replaces the option list in the configuration window, unsaved.
type_lines() {
    open_window
    xdotool key ctrl+a Delete || e2e_fail "cannot clear the editor"
    local line
    for line in "$@"; do
        xdotool type --delay 5 "$line" && xdotool key Return || e2e_fail "cannot type '$line'"
    done
    xdotool windowminimize "$window"
}

printf '%s\r\n' "${defaults[@]}" >"$E2E_APP_DIR/cfg.ini"
e2e_start_program
e2e_host_wait_icon 90

unreceivable_broadcast() {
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
    local destination what
    for destination in '[ff15::1]:5000' '225.10.10.5' '225.10.10.5:05000'; do
        what="sending to $destination"
        type_lines "${defaults[@]:0:2}" "$stream:std{access=udp{ttl=5},mux=ts,dst=$destination}"
        e2e_host_click 1
        e2e_host_expect_picture 2 "$what"
        [ "$destination" != 225.10.10.5:05000 ] || e2e_expect_flowing "$what"
        sleep 4
        no_box || { e2e_wait_box "$E2E_PID" "$what"; e2e_fail "$what: a box says '$(e2e_box_text)'"; }
        e2e_host_expect_picture 2 "$what, later"
        e2e_host_click 1
        e2e_host_expect_picture 1 "$what, stopped"
    done
}

network_outage() {
    # The network goes away mid-broadcast, as a deleted route and as an interface gone down;
    # libvlc sends again by itself once it is back.
    e2e_host_click 1
    expect_broadcasting "before the outage"
    for outage in "ip route del 224.0.0.0/4 dev lo|ip route add 224.0.0.0/4 dev lo" \
        "ip link set lo down|ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo"; do
        IFS='|' read -r cut restore <<<"$outage"
        eval "$cut" || e2e_fail "cannot run '$cut'"
        expect_hint "$unreachable" "$cut"
        e2e_host_expect_picture 2 "$cut"
        no_box || e2e_fail "$cut: a box appeared"
        eval "$restore" || e2e_fail "cannot run '$restore'"
        expect_broadcasting "after $cut and $restore"
    done

    # Sent to a port where nothing listens, the datagrams leave and the receiving host refuses
    # them: the network is there.
    e2e_host_click 1
    e2e_host_expect_picture 1 "stopped after the outages"
    type_lines "${defaults[@]:0:2}" "$stream:std{access=udp,mux=ts,dst=127.0.0.1:47002}"
    e2e_host_click 1
    e2e_host_expect_picture 2 "sending to a port where nothing listens"
    sleep 6
    expect_hint "Stop BFDeskcast" "sending to a port where nothing listens"
    no_box || e2e_fail "sending to a port where nothing listens: a box appeared"
}

save_limit() {
    # A text just under the limit in characters, whose CR LF breaks take the file past it.
    cp "$E2E_APP_DIR/cfg.ini" "$E2E_TMP/cfg.before"
    for _ in $(seq 2048); do printf '%0127d\n' 0; done >"$E2E_TMP/long.txt"
    xclip -selection clipboard -i "$E2E_TMP/long.txt" || e2e_fail "cannot fill the clipboard"
    open_window
    xdotool key ctrl+a ctrl+v || e2e_fail "cannot paste into the editor"
    sleep 1
    xdotool key alt+f || e2e_fail "cannot open the File menu"
    e2e_poll 20 e2e_popup_menu "$E2E_PID" >/dev/null || e2e_fail "the File menu did not open"
    xdotool key s || e2e_fail "cannot choose Save"
    e2e_wait_box "$E2E_PID" "saving too much"
    text=$(e2e_box_text)
    e2e_log "saving too much: $text"
    [[ $text == *"too long to save: cfg.ini would hold 264192 bytes, more than the 262144"* ]] ||
        e2e_fail "saving too much: the box says '$text'"
    cmp -s "$E2E_TMP/cfg.before" "$E2E_APP_DIR/cfg.ini" || e2e_fail "saving too much changed cfg.ini"
    e2e_running "$E2E_PID" || e2e_fail "the program ended"
}

case "${E2E_PART:-}" in
    unreceivable_broadcast | network_outage | save_limit) "$E2E_PART" ;;
    *) e2e_fail "no part named '${E2E_PART:-}'" ;;
esac
