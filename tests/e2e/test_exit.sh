#!/usr/bin/env bash
# "Exit" in the tray menu and SIGTERM end the program with exit code 0, before any broadcast and
# during one; a running broadcast stops and the icon leaves the tray. A failed start-up step ends
# it with 1 after the "Application Error" box.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_start_tray

expect_gone() {
    e2e_poll 30 eval '[ "$(e2e_icon_count)" -eq 0 ]' || e2e_fail "$1: the icon stayed in the tray"
}

start_broadcast() {
    e2e_start_program
    e2e_wait_icon
    e2e_click_icon 1
    e2e_expect_picture 2 "$1"
    e2e_expect_flowing "$1"
}

e2e_start_program
e2e_wait_icon
e2e_choose_in_tray_menu e
e2e_expect_exit "$E2E_PID" 0 "Exit before any broadcast"
expect_gone "Exit before any broadcast"

start_broadcast "broadcast before Exit"
e2e_choose_in_tray_menu e
e2e_expect_exit "$E2E_PID" 0 "Exit during a broadcast"
expect_gone "Exit during a broadcast"

# SIGTERM while the start-up still loads a large cfg.ini (its icon already shows): the program
# ends in order, with 0.
line=':screen-caching=100'
head -c 15000000 < <(yes "$line" | sed 's/$/\r/') >"$E2E_APP_DIR/cfg.ini"
e2e_start_program
e2e_wait_icon
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 "SIGTERM during start-up"
expect_gone "SIGTERM during start-up"
rm "$E2E_APP_DIR/cfg.ini"

start_broadcast "broadcast before SIGTERM"
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 "SIGTERM during a broadcast"
expect_gone "SIGTERM during a broadcast"

# The sanitizers' own runtime reads /proc, which the cases below hide from the program: they run in
# the plain build.
[ -n "${E2E_SANITIZED:-}" ] && exit 0

# A start-up step that fails (here finding the program's own path, with /proc out of its sight)
# shows the "Application Error" box with the reason and ends the program with exit code 1; a
# SIGTERM while that box is open ends it with 0.
start_failing() {
    (cd "$E2E_TMP/cwd" &&
        exec unshare --mount sh -c 'mount -t tmpfs none /proc && exec "$0"' "$E2E_EXE") \
        >>"$E2E_TMP/program.log" 2>&1 &
    E2E_PID=$!
    e2e_track "$E2E_PID"
    e2e_poll 30 e2e_window_named "$E2E_PID" "Application Error" >/dev/null ||
        e2e_fail "failed start-up step: no box captioned 'Application Error' appeared"
}
start_failing
e2e_press_return_in "$(e2e_window_named "$E2E_PID" "Application Error")"
e2e_expect_exit "$E2E_PID" 1 "failed start-up step"
start_failing
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 "SIGTERM while the Application Error box is open"
