#!/usr/bin/env bash
# A broadcast that libvlc cannot run is reported and never shown as running: with an encoder that
# does not exist, a stream output module that does not exist, or a screen capture that cannot
# open, a left click shows one error box within seconds that names libvlc's reason, the icon goes
# back to the play picture, and once the cause is gone the next click broadcasts.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_require xclip
e2e_start_tray
e2e_start_wm

e2e_read_defaults
capture=$(find /usr/lib -path '*/vlc/plugins/access/libxcb_screen_plugin.so' -print -quit)
[ -n "$capture" ] || e2e_fail "libvlc's screen capture plugin is not installed"

# Clicks, and expects the box naming REASON. A second box for the same failure would come soon
# after the first closes; the caller's next steps give it the time, and expect_no_second_box
# looks for it once they are done.
expect_failure_box() {
    local what=$1 reason=$2
    e2e_click_icon 1
    local clicked=$SECONDS
    e2e_wait_box "$E2E_PID" "$what"
    e2e_log "$what: the box came after $((SECONDS - clicked)) s"
    [ $((SECONDS - clicked)) -le 15 ] || e2e_fail "$what: the box took $((SECONDS - clicked)) s"
    local text
    text=$(e2e_box_text)
    e2e_log "$what: $text"
    [[ $text == *"The broadcast has stopped"* ]] || e2e_fail "$what: the box says '$text'"
    [[ $text == *"$reason"* ]] || e2e_fail "$what: the box does not name '$reason': '$text'"
    e2e_expect_picture 1 "$what"
    mkdir -p "${E2E_ARTIFACTS:-$E2E_TMP}"
    import -window root "${E2E_ARTIFACTS:-$E2E_TMP}/$(echo "$what" | tr ' ' '-').png" 2>/dev/null
    e2e_press_return_in "$E2E_BOX"
    e2e_wait_no_box "$what"
    e2e_expect_picture_still 1 "$what, after the box"
}

expect_no_second_box() { e2e_no_box || e2e_fail "$1: a second box appeared"; }

# Where the next step is another failing click, nothing else fills the time a second box takes to
# come: this waits for a box that must not come, so it waits the whole time.
wait_for_no_second_box() {
    sleep 3
    expect_no_second_box "$1"
}

# Runs the program with cfg.ini holding the default lines and then LAST.
run_with_last_line() {
    printf '%s\r\n' "${E2E_DEFAULTS[@]}" "$1" >"$E2E_APP_DIR/cfg.ini"
    e2e_start_program
    e2e_wait_icon
}

# The last line was wrong: the user deletes it in the configuration window, unsaved. The file
# ends with a line break, so the cursor at the very end stands below that line.
delete_last_line_in_window() {
    e2e_choose_in_tray_menu c
    local window
    e2e_poll 30 e2e_window_named "$E2E_PID" BFDeskcast >/dev/null ||
        e2e_fail "the configuration window did not open"
    window=$(e2e_window_named "$E2E_PID" BFDeskcast)
    xdotool windowactivate --sync "$window" 2>/dev/null
    xdotool key ctrl+End shift+Up Delete || e2e_fail "cannot edit the option list"
}

for case in "unknown encoder|sout=#transcode{vcodec=nosuchcodec}:std{access=udp,mux=ts,dst=127.0.0.1:47001}|cannot find video encoder" \
    "unknown stream output|sout=#nosuchmodule{}|nosuchmodule"; do
    IFS='|' read -r what line reason <<<"$case"
    run_with_last_line "$line"
    expect_failure_box "$what" "$reason"
    delete_last_line_in_window
    e2e_click_icon 1
    e2e_expect_picture 2 "$what, corrected"
    e2e_expect_flowing "$what, corrected"
    expect_no_second_box "$what"
    e2e_stop_pid "$E2E_PID"
done

# libvlc without its screen capture, in this test's own mount namespace. libvlc does not look for
# a plugin again that failed to load, so once it is back the program is started anew.
mount --bind /dev/null "$capture" || e2e_fail "cannot hide $capture"
run_with_last_line "// no change"
expect_failure_box "screen capture missing" "can't be opened"
wait_for_no_second_box "screen capture missing"
e2e_click_icon 1
expect_failure_box "screen capture still missing" "can't be opened"
wait_for_no_second_box "screen capture still missing"
umount "$capture" || e2e_fail "cannot give $capture back"
e2e_stop_pid "$E2E_PID"
e2e_start_program
e2e_wait_icon
e2e_click_icon 1
e2e_expect_picture 2 "screen capture back"
e2e_expect_flowing "screen capture back"

# A healthy broadcast logs errors too (no audio server here); the watch leaves it alone, also
# past the ten seconds after which a broadcast that never plays counts as failed.
end=$((SECONDS + 12))
while [ "$SECONDS" -lt "$end" ]; do
    e2e_no_box || e2e_fail "a box during a healthy broadcast"
    e2e_expect_picture_still 2 "during a healthy broadcast"
    e2e_expect_flowing "during a healthy broadcast"
done
