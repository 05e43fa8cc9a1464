#!/usr/bin/env bash
# The icon survives its tray during a broadcast (E2E_CHANGE):
#   watcher_restarts   gtk-sni-tray's StatusNotifierWatcher killed and started again three times:
#                      alone, with its host, and after its host restarted
#   trayer_to_snitray  the XEmbed tray goes and a D-Bus host comes
#   snitray_to_trayer  the D-Bus host and its watcher go and an XEmbed tray comes
# Each time the icon comes back on the host there now with the broadcast's picture, and a click
# there stops the broadcast at the end.
source "$(dirname "$0")/harness.sh"
e2e_open_x
# Both kinds of host share one session bus, started before the program as a desktop's would be.
e2e_start_desktop_session

case "${E2E_CHANGE:-}" in
    watcher_restarts | snitray_to_trayer) E2E_HOST=snitray ;;
    trayer_to_snitray) E2E_HOST=trayer ;;
    *) e2e_fail "no change of tray host named '${E2E_CHANGE:-}'" ;;
esac
e2e_host start
e2e_start_program
e2e_host_wait_icon 60
e2e_host_click 1
e2e_host_expect_picture 2 "first click on $E2E_HOST"
e2e_expect_flowing "first click on $E2E_HOST"

# Waits for the icon on the host there now, with the broadcast's picture, and logs how long that
# took from CHANGED ($SECONDS when the host was back).
expect_icon_back() {
    local changed=$1 what=$2
    e2e_host_wait_icon 60
    e2e_host_expect_picture 2 "$what"
    e2e_log "$what: the icon was back on $E2E_HOST after $((SECONDS - changed)) s"
    e2e_expect_flowing "$what"
}

case "$E2E_CHANGE" in
    watcher_restarts)
        e2e_gtk_hosts_stop_snitray watcher
        e2e_gtk_hosts_start_watcher
        expect_icon_back "$SECONDS" "the watcher restarted alone"

        e2e_host_stop_snitray
        e2e_gtk_hosts_start_watcher
        e2e_gtk_hosts_start_snitray_bar
        expect_icon_back "$SECONDS" "the watcher restarted with its host"

        # gtk-sni-tray's bar ends when it finds no watcher: it restarts first, beside the old one.
        e2e_gtk_hosts_stop_snitray bar
        e2e_gtk_hosts_start_snitray_bar
        e2e_gtk_hosts_stop_snitray watcher
        e2e_gtk_hosts_start_watcher
        expect_icon_back "$SECONDS" "the watcher restarted after its host"
        ;;
    trayer_to_snitray)
        e2e_host stop
        E2E_HOST=snitray
        e2e_host start
        expect_icon_back "$SECONDS" "gtk-sni-tray after trayer"
        ;;
    snitray_to_trayer)
        e2e_host stop
        E2E_HOST=trayer
        e2e_host start
        expect_icon_back "$SECONDS" "trayer after gtk-sni-tray"
        ;;
esac

e2e_no_box ||
    e2e_fail "a box came up although only the tray changed"
e2e_host_click 1
e2e_host_expect_picture 1 "click on $E2E_HOST after the change"
e2e_expect_quiet "click on $E2E_HOST after the change"
