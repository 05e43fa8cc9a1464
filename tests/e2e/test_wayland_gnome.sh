#!/usr/bin/env bash
# In a GNOME 43 Wayland session, a left click asks GNOME's portal, whose "Screen Share" dialog
# appears; a user who picks the monitor and presses Share (here through the accessibility bus, as
# with a screen reader) gets a broadcast of the GNOME desktop: MPEG-2 at 720x576. The desktop's
# restore token is kept, and the next start broadcasts again without the dialog.
#
# GNOME Shell runs headless (a virtual monitor, software rendering) with PipeWire, WirePlumber,
# xdg-desktop-portal and its GNOME backend, all on the test's own session bus, as one
# unprivileged user. The shell needs a system bus (one of the test's own, where nothing answers)
# and must not find systemd's seats, which are hidden in the test's mount namespace. The program
# itself runs on X (Xvfb with trayer), as a Wayland session's XWayland would give it.
E2E_WATCHDOG_SECONDS=${E2E_WATCHDOG_SECONDS:-240}
source "$(dirname "$0")/harness.sh"
if [ "${E2E_IN_NAMESPACE:-}" = set-up ] && [ -d /run/systemd ]; then
    mount -t tmpfs tmpfs /run/systemd || e2e_fail "cannot hide /run/systemd"
fi
e2e_sway_enter_namespaces
E2E_ARTIFACTS='' e2e_begin
e2e_require gnome-shell gsettings pipewire wireplumber dbus-daemon gdbus ffprobe
for program in xdg-desktop-portal xdg-desktop-portal-gnome at-spi-bus-launcher; do
    [ -x "/usr/libexec/$program" ] || e2e_fail "required program $program is not installed"
done
dialog="$(dirname "$E2E_SCRIPT")/portal_dialog.py"
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    e2e_fail "the dialog is read with python3-gi and gir1.2-atspi-2.0; one is missing"
started=$SECONDS

e2e_start_x
e2e_start_tray
e2e_gnome_system_bus

# Accessibility on, as for a screen reader; banners off (they would cover the dialog in a
# screenshot).
if ! gsettings set org.gnome.desktop.interface toolkit-accessibility true ||
    ! gsettings set org.gnome.desktop.notifications show-banners false; then
    e2e_fail "cannot set GNOME's settings"
fi

# PipeWire; WirePlumber's Bluetooth part would watch logind's seats, which are hidden.
mkdir -p "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
echo 'bluez_monitor.properties["with-logind"] = false' \
    >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/60-no-logind.lua"
pipewire >>"$E2E_TMP/pipewire.log" 2>&1 &
e2e_track $!
e2e_poll 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" || e2e_fail "PipeWire made no socket"
wireplumber >>"$E2E_TMP/wireplumber.log" 2>&1 &
e2e_track $!

# The shell and the portal's backend may crash when they are ended at the end of the test: no
# core files left behind.
ulimit -c 0
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome
gnome-shell --headless --wayland --no-x11 --wayland-display gnome-e2e \
    --virtual-monitor 1280x720 >>"$E2E_TMP/gnome-shell.log" 2>&1 &
shell=$!
e2e_track "$shell"
e2e_poll 120 e2e_bus_has org.gnome.Mutter.ScreenCast || e2e_fail "GNOME Shell did not start"
export WAYLAND_DISPLAY=gnome-e2e
/usr/libexec/xdg-desktop-portal-gnome -r >>"$E2E_TMP/xdpg.log" 2>&1 &
e2e_track $!
e2e_poll 60 e2e_bus_has org.freedesktop.impl.portal.desktop.gnome ||
    e2e_fail "xdg-desktop-portal-gnome did not take its name on the bus"
/usr/libexec/xdg-desktop-portal -r -v >>"$E2E_TMP/portal.log" 2>&1 &
e2e_track $!
e2e_poll 60 e2e_bus_has org.freedesktop.portal.Desktop ||
    e2e_fail "xdg-desktop-portal did not take its name on the bus"
e2e_log "GNOME desktop ready in $((SECONDS - started)) s"

# Something of known colours to broadcast: a full-screen window, outside the overview where the
# shell starts.
window=("#c03020" "#20c040" "#e0e020" "#a040c0")
QT_QPA_PLATFORM=wayland "$(e2e_sway_part colour_window)" "${window[@]}" \
    >>"$E2E_TMP/colour-window.log" 2>&1 &
e2e_track $!
overview_active() {
    [ "$(e2e_bus_call org.gnome.Shell /org/gnome/Shell org.freedesktop.DBus.Properties.Get \
        org.gnome.Shell OverviewActive)" = "(<true>,)" ]
}
leave_overview() {
    overview_active || return 0
    e2e_bus_call org.gnome.Shell /org/gnome/Shell org.freedesktop.DBus.Properties.Set \
        org.gnome.Shell OverviewActive "<false>" >/dev/null
    ! overview_active
}
e2e_poll 30 leave_overview || e2e_fail "GNOME Shell stayed in the overview"

token="$XDG_STATE_HOME/bfdeskcast/screencast-token"
e2e_start_program
e2e_wait_icon
e2e_expect_picture 0 "at start-up"

e2e_click_icon 1
clicked=$SECONDS
e2e_expect_picture 2 "first click"
e2e_poll 60 /usr/bin/python3 "$dialog" present ||
    { /usr/bin/python3 "$dialog" dump >"$E2E_TMP/accessible-tree.log" 2>&1
      e2e_fail "first click: GNOME showed no Screen Share dialog"; }
e2e_log "first click: the dialog came after $((SECONDS - clicked)) s"
e2e_poll 30 /usr/bin/python3 "$dialog" accept 2>>"$E2E_TMP/dialog.log" ||
    { /usr/bin/python3 "$dialog" dump >"$E2E_TMP/accessible-tree.log" 2>&1
      e2e_fail "first click: cannot share the monitor in the dialog"; }
e2e_expect_default_stream "first click"
e2e_log "first click: broadcasting $((SECONDS - clicked)) s after the click"
e2e_expect_picture_colours "first click" 2 2 "${window[@]}"
[ -s "$token" ] || e2e_fail "no restore token in $token"
e2e_log "restore token: $(cat "$token")"

e2e_click_icon 1
e2e_expect_picture 1 "second click"
e2e_expect_quiet "second click"

# The dialog, or else the broadcast, without anyone answering.
asked_or_flowing() { /usr/bin/python3 "$dialog" present || e2e_flowing_now; }
e2e_click_icon 1
clicked=$SECONDS
e2e_expect_picture 2 "third click"
e2e_poll 60 asked_or_flowing || e2e_fail "third click: neither a dialog nor a broadcast came"
! /usr/bin/python3 "$dialog" present || e2e_fail "third click: GNOME asked again"
e2e_expect_default_stream "third click"
e2e_log "third click: broadcasting $((SECONDS - clicked)) s after the click, without a dialog"
e2e_expect_picture_colours "third click" 2 2 "${window[@]}"
e2e_click_icon 1
e2e_expect_picture 1 "fourth click"
e2e_expect_quiet "fourth click"
e2e_running "$E2E_PID" || e2e_fail "the program ended on its own"
e2e_running "$shell" || e2e_fail "GNOME Shell ended"
e2e_log "done after $((SECONDS - started)) s"
