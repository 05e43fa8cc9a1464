#!/usr/bin/env bash
# When the tray host goes away and comes back, the icon docks again with the picture it had, the
# broadcast goes on meanwhile, and the returned icon still stops it. A tray host that goes away
# early is no missing notification area: nothing says so.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_start_tray

e2e_start_program
started=$SECONDS
e2e_wait_icon
e2e_click_icon 1
e2e_expect_picture 2 "left click"
e2e_expect_flowing "left click"

e2e_host_stop_trayer
e2e_running "$E2E_PID" || e2e_fail "the program ended with its tray host"
e2e_expect_flowing "without a tray host"
# Past the few seconds after which a missing notification area is reported.
while [ "$SECONDS" -lt $((started + 8)) ]; do sleep 0.2; done
e2e_no_box ||
    e2e_fail "a box came up although the icon had docked before the tray host went away"

e2e_start_tray
e2e_wait_icon 60
e2e_expect_picture 2 "after the tray host came back"

e2e_click_icon 1
e2e_expect_picture 1 "left click on the returned icon"
e2e_expect_quiet "left click on the returned icon"
