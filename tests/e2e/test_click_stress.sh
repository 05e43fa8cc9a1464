#!/usr/bin/env bash
# Every click on the tray icon acts exactly once, also when both cores are busy and a press and
# its release reach the program together: a few hundred left clicks sent through XTest from one
# process, counted by the recording libvlc double as starts and stops; then right clicks, each of
# which must open the menu.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_require stress-ng /usr/bin/python3
e2e_start_tray

double="${E2E_BUILD_DIR:-}/tests/doubles/recording/libvlc.so.5"
[ -r "$double" ] || e2e_fail "no recording libvlc double at $double"
cp "$double" "$E2E_APP_DIR/" || e2e_fail "cannot place the libvlc double"
export RECORDING_LIBVLC_LOG="$E2E_TMP/calls.log"
calls() { grep -cx "$1" "$RECORDING_LIBVLC_LOG" 2>/dev/null; }

e2e_start_program
e2e_wait_icon
e2e_expect_picture 0 "at start-up"

stress-ng --cpu 4 --timeout "$((E2E_WATCHDOG_SECONDS - 20))" >>"$E2E_TMP/stress.log" 2>&1 &
stress_pid=$!
e2e_track "$stress_pid"

clicks=300
e2e_click_storm "$clicks" 0 10 25 50 100 150

starts_expected=$(((clicks + 1) / 2)) stops_expected=$((clicks / 2))
all_counted() {
    [ "$(calls libvlc_media_player_play)" -ge "$starts_expected" ] &&
        [ "$(calls libvlc_media_player_stop)" -ge "$stops_expected" ]
}
e2e_poll 120 all_counted || true
starts=$(calls libvlc_media_player_play) stops=$(calls libvlc_media_player_stop)
e2e_log "$clicks clicks: $starts starts, $stops stops"
[ "$starts" -eq "$starts_expected" ] && [ "$stops" -eq "$stops_expected" ] ||
    e2e_fail "expected $starts_expected starts and $stops_expected stops"
e2e_expect_picture 1 "after $clicks clicks"

# A right click opens the menu even when it follows the last one on the same spot within the
# double-click time, here after the menu was closed with Escape in between.
e2e_stop_pid "$stress_pid"
for seconds in 0.25 0.15; do
    read -r _ width height x y < <(e2e_icon) || e2e_fail "no tray icon"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) \
        click 3 sleep "$seconds" key Escape click 3 || e2e_fail "cannot click"
    e2e_poll 30 e2e_popup_menu "$E2E_PID" >/dev/null ||
        e2e_fail "a right click ${seconds}s after the one before did not open the menu"
    e2e_close_tray_menu
    # Past the double-click time, so that the next round's first click stands alone.
    sleep 1
done
e2e_expect_picture 1 "after the right clicks"
e2e_running "$E2E_PID" || e2e_fail "the program ended on its own"
