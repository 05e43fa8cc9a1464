#!/usr/bin/env bash
# The screen lines of cfg.ini hold for a Wayland desktop shared through the ScreenCast portal (sway
# with xdg-desktop-portal-wlr): `:screen-fps=N` gives receivers N pictures a second on a still
# screen, which the desktop sends no new frames of, as on a screen that keeps changing; and
# `:screen-left/top/width/height` broadcast only that part of the monitor.
#
# The program itself runs on X (Xvfb with trayer), as a Wayland session's XWayland would give it,
# so that its icon is read as in the other tests; the picture comes from sway through the portal.
source "$(dirname "$0")/harness.sh"
e2e_sway_enter_namespaces
e2e_sway_begin
e2e_start_x
e2e_start_tray
e2e_sway_start

e2e_read_defaults
sout=${E2E_DEFAULTS[2]}
fps=10
# Top left, top right, bottom left, bottom right.
colours=("#c03020" "#20c040" "#e0e020" "#a040c0")

# Starts the program with cfg.ini holding LINES and the default stream output, and a broadcast.
broadcast_with() {
    printf '%s\r\n' "$@" "$sout" >"$E2E_APP_DIR/cfg.ini"
    e2e_start_program
    e2e_wait_icon
    e2e_click_icon 1
    e2e_expect_picture 2 "start with $*"
    e2e_expect_flowing "start with $*"
}

expect_rate() {
    local what=$1 rate
    rate=$(e2e_pictures_per_second 8)
    e2e_log "$what: $rate pictures a second"
    awk -v rate="$rate" -v fps="$fps" \
        'BEGIN { exit !(rate >= fps * 0.85 && rate <= fps * 1.15) }' ||
        e2e_fail "$what: $rate pictures a second arrive, expected $fps"
}

broadcast_with ":screen-fps=$fps"
e2e_expect_picture_colours "still screen" 1 1 "$E2E_SWAY_BACKGROUND"
expect_rate "still screen"
e2e_sway_show_window 10 10 "${colours[0]}" --every 40 "${colours[@]}"
expect_rate "a screen that changes 25 times a second"
e2e_stop_pid "$E2E_WINDOW_PID"
e2e_stop_pid "$E2E_PID"

# The area around the point where the window's four colours meet, off the screen's centre.
e2e_sway_show_window 10 10 "${colours[0]}" --corner 320,180 "${colours[@]}"
broadcast_with ":screen-fps=$fps" ":screen-left=160" ":screen-top=90" ":screen-width=320" \
    ":screen-height=180"
e2e_expect_picture_colours "area 320x180 at 160,90" 2 2 "${colours[@]}"
