#!/usr/bin/env bash
# On a Wayland desktop without X (sway without XWayland, its bar's tray as the tray host), the
# program starts without DISPLAY, on Qt's Wayland platform: its icon shows in the bar as a
# StatusNotifierItem, a click (the item's Activate, as the bar passes it on) broadcasts the
# desktop through the ScreenCast portal and the next stops it. A second start is refused with a
# box of its own while the first goes on broadcasting; SIGTERM ends either with 0.
source "$(dirname "$0")/harness.sh"
e2e_sway_enter_namespaces
e2e_sway_begin
E2E_HOST=swaybar
e2e_host_start_swaybar
unset DISPLAY QT_QPA_PLATFORM

e2e_start_program
first=$E2E_PID
e2e_host_wait_icon
e2e_host_expect_picture 0 "at start-up"
e2e_sni_expect_toggle_texts "BFDeskcast" "at start-up" "Play BFDeskcast"

e2e_sni_activate
e2e_host_expect_picture 2 "first click"
e2e_sni_expect_toggle_texts "Stop BFDeskcast" "first click"
e2e_expect_default_stream "first click"
e2e_expect_picture_colours "first click" 1 1 "$E2E_SWAY_BACKGROUND"

e2e_start_program
second=$E2E_PID
E2E_PID=$first
e2e_poll 30 e2e_sway_window_named "$second" "$E2E_TITLE" >/dev/null ||
    e2e_fail "the second start showed no window titled '$E2E_TITLE'"
items=$(e2e_bus_call org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
    RegisteredStatusNotifierItems)
[ "$(grep -oE "'[^']+'" <<<"$items" | wc -l)" -eq 1 ] ||
    e2e_fail "the refused start registered an icon too: $items"
kill -TERM "$second"
e2e_expect_exit "$second" 0 "SIGTERM while the refusal is shown"
e2e_running "$first" || e2e_fail "the first instance ended when the second was refused"
e2e_host_expect_picture 2 "after the refusal"
e2e_expect_flowing "after the refusal"

e2e_sni_activate
e2e_host_expect_picture 1 "second click"
e2e_sni_expect_toggle_texts "Play BFDeskcast" "second click"
e2e_expect_quiet "second click"

kill -TERM "$first"
e2e_expect_exit "$first" 0 "SIGTERM"
