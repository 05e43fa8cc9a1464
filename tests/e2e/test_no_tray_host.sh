#!/usr/bin/env bash
# Started where no tray host runs, the program says so once in a plain box and keeps waiting; a
# tray host that starts later shows the icon, which takes clicks while the box is still open;
# SIGTERM still ends the program with exit code 0.
source "$(dirname "$0")/harness.sh"
e2e_open_x

e2e_start_program
e2e_wait_box "$E2E_PID" "no tray host"
box=$E2E_BOX
# For whoever wants to read what it says.
shots="${E2E_ARTIFACTS:-$E2E_TMP/artifacts}"
mkdir -p "$shots"
timeout 10 import -window "$box" "$shots/no-tray-host-box.png" 2>/dev/null
[ "$(e2e_windows_of "$E2E_PID" | wc -l)" -eq 1 ] || e2e_fail "more than the one box is shown"
# The box must stay, and no other come, while no tray host comes: three seconds of that.
sleep 3
[ "$(e2e_windows_named "$E2E_PID" "$E2E_TITLE")" = "$box" ] ||
    e2e_fail "the box did not stay, alone, while no tray host came"

e2e_start_tray
e2e_wait_icon 60
e2e_expect_picture 0 "tray host started after the program"
e2e_click_icon 1
e2e_expect_picture 2 "left click while the box is open"
e2e_expect_flowing "left click while the box is open"
e2e_viewable "$box" || e2e_fail "the box went away by itself"

kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 "SIGTERM while the box is open"
