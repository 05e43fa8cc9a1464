#!/usr/bin/env bash
# Started in a Wayland session (the program alone is told so; Qt stays on X11), the first left
# click warns once, in a warning box, that only X11 windows are captured, and broadcasts at once.
# The box holds nothing up: while it is open a click on the icon stops the broadcast and a right
# click opens the menu. A later start in the same run does not warn again.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_start_tray

XDG_SESSION_TYPE=wayland e2e_start_program
e2e_wait_icon
e2e_click_icon 1
e2e_wait_box "$E2E_PID" "first start in a Wayland session"
box=$E2E_BOX
shots="${E2E_ARTIFACTS:-$E2E_TMP/artifacts}"
mkdir -p "$shots"
timeout 10 import -window "$box" "$shots/wayland-warning.png" 2>/dev/null
e2e_expect_picture 2 "first start in a Wayland session, its box open"
e2e_expect_flowing "first start in a Wayland session, its box open"

e2e_open_tray_menu
e2e_close_tray_menu
e2e_click_icon 1
e2e_expect_picture 1 "click while the box is open"
e2e_expect_quiet "click while the box is open"
e2e_viewable "$box" || e2e_fail "the box went away by itself"

e2e_press_return_in "$box"
e2e_poll 30 e2e_no_box || e2e_fail "the warning did not close"
e2e_click_icon 1
e2e_expect_picture 2 "second start"
e2e_expect_flowing "second start"
e2e_no_box || e2e_fail "the warning came again at the second start"
