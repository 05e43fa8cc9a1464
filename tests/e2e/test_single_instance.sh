#!/usr/bin/env bash
# A second start on the same display is refused with a message box and leaves the first instance
# alone, and SIGTERM ends it while its box is open; a start on another display, and a start after
# the first has ended, are accepted.
source "$(dirname "$0")/harness.sh"
e2e_enter_namespaces
e2e_begin
e2e_start_x
e2e_start_tray

e2e_start_program
first=$E2E_PID
e2e_wait_icon
e2e_expect_picture 0 "first instance"

e2e_start_program
second=$E2E_PID
e2e_wait_box "$second" "second instance"
mkdir -p "${E2E_ARTIFACTS:-$E2E_TMP}"
import -window root "${E2E_ARTIFACTS:-$E2E_TMP}/refusal.png" 2>/dev/null
[ "$(e2e_icon_count)" -eq 1 ] || e2e_fail "the refused instance docked an icon of its own"
e2e_press_return_in "$E2E_BOX"
e2e_expect_exit "$second" 0 "refused instance"

# A logout does not wait for the user to close the refusal.
e2e_start_program
e2e_wait_box "$E2E_PID" "instance refused again"
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 "SIGTERM while the refusal is shown"

e2e_running "$first" || e2e_fail "the first instance ended when the second was refused"
e2e_expect_picture 0 "first instance after the refusal"
[ "$(e2e_icon_count)" -eq 1 ] || e2e_fail "the tray holds $(e2e_icon_count) icons, expected 1"
[ -z "$(e2e_windows_of "$first")" ] || e2e_fail "the first instance showed a window"

# The marker belongs to one display: another display is another session.
home=$DISPLAY
e2e_new_display
export DISPLAY=$E2E_NEW_DISPLAY
e2e_start_tray
e2e_start_program
other=$E2E_PID
e2e_wait_icon
e2e_expect_picture 0 "instance on a second display"
kill -TERM "$other"
e2e_expect_exit "$other" 0 "instance on a second display"
export DISPLAY=$home

kill -TERM "$first"
e2e_expect_exit "$first" 0 "first instance"
e2e_poll 30 eval '[ "$(e2e_icon_count)" -eq 0 ]' || e2e_fail "the icon stayed after the end"

e2e_start_program
e2e_wait_icon
e2e_expect_picture 0 "start after the first instance ended"
[ -z "$(e2e_windows_of "$E2E_PID")" ] || e2e_fail "a start after the end showed a window"
