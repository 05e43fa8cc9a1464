#!/usr/bin/env bash
# Without X: on a Wayland desktop without XWayland (sway), with DISPLAY unset, the program starts
# on Qt's Wayland platform. With no notification area it says so in a box and keeps running; once
# a host registers with the StatusNotifierWatcher its icon comes as a StatusNotifierItem. Its name
# on the session bus marks the running instance: a second start shows a box, leaves the first
# alone and ends with 0 once the box is closed, and after a kill -9 the next start runs.
source "$(dirname "$0")/harness.sh"
e2e_sway_enter_namespaces
e2e_sway_begin
e2e_require status-notifier-watcher
e2e_sway_start_compositor
# Qt chooses its platform itself, and there is no X server to find.
unset DISPLAY QT_QPA_PLATFORM

app_id=com.brightfold.BFDeskcast

# The process that owns the program's name on the session bus.
name_owner() {
    e2e_bus_call org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID "$app_id" |
        sed -n 's/^(uint32 \([0-9]*\),)$/\1/p'
}

expect_box() {
    e2e_poll 30 e2e_sway_window_named "$1" "$E2E_TITLE" >/dev/null ||
        e2e_fail "$2: no box captioned '$E2E_TITLE' appeared"
}

# As a user closes a window: sway asks it to close. A box that has only just appeared may miss
# the request on a busy machine, so it is asked again until it has gone.
close_windows_of() {
    local pid=$1 try
    for try in $(seq 20); do
        e2e_sway_window_named "$pid" "$E2E_TITLE" >/dev/null || return 0
        swaymsg "[pid=$pid] kill" >/dev/null || e2e_fail "cannot close the box"
        sleep 1
    done
    e2e_fail "the box of process $pid did not close"
}

e2e_start_program
first=$E2E_PID
e2e_poll 30 eval '[ "$(name_owner)" = "$first" ]' ||
    e2e_fail "the program does not own $app_id on the session bus"
expect_box "$first" "no notification area"
close_windows_of "$first"

# A host that only registers, so that what is checked is the icon's item on the bus; the sway bar
# drawing it is test_wayland_no_display's.
status-notifier-watcher >>"$E2E_TMP/watcher.log" 2>&1 &
e2e_track $!
e2e_poll 30 e2e_bus_has org.kde.StatusNotifierWatcher || e2e_fail "the watcher did not start"
e2e_bus_call org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.kde.StatusNotifierWatcher.RegisterStatusNotifierHost org.kde.StatusNotifierWatcher \
    >/dev/null || e2e_fail "cannot register a host with the watcher"
e2e_poll 30 e2e_sni_item >/dev/null || e2e_fail "the icon did not come as a StatusNotifierItem"
[ "$(e2e_sni_hint)" = BFDeskcast ] || e2e_fail "the icon's hint is '$(e2e_sni_hint)'"
e2e_running "$first" || e2e_fail "the program ended"

e2e_start_program
second=$E2E_PID
expect_box "$second" "second start"
close_windows_of "$second"
e2e_expect_exit "$second" 0 "second start"
E2E_PID=$first
e2e_sni_item >/dev/null || e2e_fail "the first instance lost its icon when the second was refused"
[ "$(name_owner)" = "$first" ] || e2e_fail "the second start took the name"

kill -KILL "$first"
wait "$first" 2>/dev/null
e2e_start_program
e2e_poll 30 e2e_sni_item >/dev/null || e2e_fail "a start after kill -9 of the first got no icon"
[ "$(name_owner)" = "$E2E_PID" ] || e2e_fail "a start after kill -9 of the first does not own the name"
