#!/usr/bin/env bash
# Left clicks on the tray icon start and stop the broadcast of the screen with the default option
# lines; a double click toggles once; a right click only opens the menu.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_start_tray

# No cfg.ini beside the program: the default lines apply.
e2e_start_program
e2e_wait_icon
e2e_expect_picture 0 "at start-up"

e2e_open_tray_menu
e2e_close_tray_menu
e2e_expect_picture 0 "right click before any broadcast"
e2e_expect_quiet "right click before any broadcast"

# A click happens on the release of the button, not on its press.
e2e_press_on_icon 1
# Nothing may happen while the button is held: a second of it.
sleep 1
e2e_expect_picture_still 0 "left button held down"
e2e_release_button 1
xdotool mousemove 500 600
e2e_expect_picture 2 "first left click"
e2e_expect_default_stream "first left click"

e2e_press_on_icon 3
# No menu may open while the button is held: a second of it.
sleep 1
e2e_popup_menu "$E2E_PID" >/dev/null && e2e_fail "the tray menu opened before the right button was released"
e2e_release_button 3
e2e_poll 20 e2e_popup_menu "$E2E_PID" >/dev/null || e2e_fail "the tray menu did not open on release"
e2e_close_tray_menu
e2e_expect_picture 2 "right click during the broadcast"
e2e_expect_flowing "right click during the broadcast"

e2e_click_icon 1
e2e_expect_picture 1 "second left click"
e2e_expect_quiet "second left click"

e2e_click_icon 1 2
e2e_expect_picture 2 "double click after a stop"
e2e_expect_flowing "double click after a stop"

# Toggling twice would stop and at once start again, ending on the pause picture with a stream.
e2e_click_icon 1 2
e2e_expect_picture 1 "double click during the broadcast"
e2e_expect_quiet "double click during the broadcast"
e2e_expect_picture_still 1 "a while after the double click"

e2e_running "$E2E_PID" || e2e_fail "the program ended on its own"
