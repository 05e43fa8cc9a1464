#!/usr/bin/env bash
# Started on an untrusted X connection (the X SECURITY extension's, as "ssh -X" makes one), the
# program sees the notification area but the X server does not let it dock its icon there. A box
# says so, and why; no icon docks; closing the box ends the program with 1, so that the next
# start, on a trusted connection, is not refused as a second instance and docks its icon.
source "$(dirname "$0")/harness.sh"
e2e_enter_namespaces
e2e_begin
e2e_require xauth xclip
e2e_start_x
e2e_start_tray
e2e_start_wm

untrusted="$E2E_TMP/untrusted.xauth"
xauth -f "$untrusted" generate "$DISPLAY" . untrusted timeout 600 >>"$E2E_TMP/xauth.log" 2>&1 ||
    e2e_fail "cannot make an untrusted X authority"
expected='The X server does not let BFDeskcast reach the notification area, so BFDeskcast cannot show its icon there. This happens on an untrusted X connection, such as "ssh -X" or a sandbox gives.

BFDeskcast ends when you close this box. Start it on the desktop itself, or over "ssh -Y".'

XAUTHORITY=$untrusted e2e_start_program
e2e_wait_box "$E2E_PID" "start on an untrusted connection"
text=$(e2e_box_text "$untrusted")
[ "$text" = "$expected" ] || e2e_fail "start on an untrusted connection: the box says '$text'"
[ "$(e2e_icon_count)" -eq 0 ] || e2e_fail "an icon docked from the untrusted connection"
e2e_press_return_in "$E2E_BOX"
e2e_expect_exit "$E2E_PID" 1 "the box closed"

e2e_start_program
e2e_wait_icon
[ -z "$(e2e_window_named "$E2E_PID" "$E2E_TITLE")" ] ||
    e2e_fail "the next start, on a trusted connection, showed a box"
