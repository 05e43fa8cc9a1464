#!/usr/bin/env bash
# A storm of left clicks on the sanitizer build with real libvlc and the default lines: a few
# hundred clicks at gaps from none to a second, each a start or a stop. The icon and the stream
# end as the count's parity says, no sanitizer reports anything, and after the last stop the
# program runs on as many threads as after its first.
E2E_WATCHDOG_SECONDS=420
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_require /usr/bin/python3
e2e_start_tray
e2e_start_program
e2e_wait_icon
e2e_expect_picture 0 "at start-up"

threads() { ls "/proc/$E2E_PID/task" | wc -l; }

# libvlc is loaded at the first start and keeps threads of its own: the idle figure is taken
# after one start and stop.
e2e_click_icon 1
e2e_expect_picture 2 "first click"
e2e_expect_flowing "first click"
e2e_click_icon 1
e2e_expect_picture 1 "second click"
e2e_expect_quiet "second click"
idle=$(threads)
e2e_log "idle: $idle threads"

clicks=241
e2e_click_storm "$clicks" 0 0 10 50 100 250 500 1000
e2e_expect_picture 2 "after $clicks more clicks"
e2e_expect_flowing "after $clicks more clicks"
# No late click may turn the icon: two seconds in which it must not change.
sleep 2
e2e_expect_picture_still 2 "a while after the storm"

e2e_click_icon 1
e2e_expect_picture 1 "the last click"
e2e_expect_quiet "the last click"
idle_again() { [ "$(threads)" -eq "$idle" ]; }
e2e_poll 30 idle_again || e2e_fail "$(threads) threads after the last stop, $idle when idle before"

# Ended in order, so that leaks are looked for at the exit.
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 "SIGTERM after the storm"
