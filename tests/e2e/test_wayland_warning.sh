#!/usr/bin/env bash
# Started in a Wayland session (the program alone is told so; Qt stays on X11), the first left
# click warns once in the error box that only X11 windows are captured, then broadcasts; a later
# start in the same run does not warn again.
source "$(dirname "$0")/harness.sh"
e2e_enter_namespaces
e2e_begin
e2e_start_x
e2e_start_tray

no_box() { [ -z "$(e2e_window_named "$E2E_PID" "$E2E_TITLE")" ]; }

XDG_SESSION_TYPE=wayland e2e_start_program
e2e_wait_icon
e2e_click_icon 1
e2e_wait_box "$E2E_PID" "first start in a Wayland session"
shots="${E2E_ARTIFACTS:-$E2E_TMP/artifacts}"
mkdir -p "$shots"
timeout 10 import -window "$E2E_BOX" "$shots/wayland-warning.png" 2>/dev/null
e2e_press_return_in "$E2E_BOX"
e2e_poll 30 no_box || e2e_fail "the warning did not close"
e2e_expect_picture 2 "first start in a Wayland session"
e2e_expect_default_stream "first start in a Wayland session"

e2e_click_icon 1
e2e_expect_picture 1 "stop"
e2e_expect_quiet "stop"
e2e_click_icon 1
e2e_expect_picture 2 "second start"
e2e_expect_flowing "second start"
no_box || e2e_fail "the warning came again at the second start"
