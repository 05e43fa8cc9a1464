#!/usr/bin/env bash
# A network that goes away mid-broadcast leaves the broadcast running and the icon's hint says that
# the network cannot be reached, until datagrams leave again; a receiver that refuses them is no
# outage.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/snitray_broadcast.sh"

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
    e2e_no_box || e2e_fail "$cut: a box appeared"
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
# The hint must not turn to the outage's: six seconds, past the watch's look at what is sent.
sleep 6
expect_hint "Stop BFDeskcast" "sending to a port where nothing listens"
e2e_no_box || e2e_fail "sending to a port where nothing listens: a box appeared"
