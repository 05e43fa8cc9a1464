#!/usr/bin/env bash
# A StatusNotifier watcher that is slow to answer while the program starts (a desktop shell still
# busy starting) is waited for: the icon is served over D-Bus, with the menu's toggle first,
# although an XEmbed tray is there too and answers at once.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_start_tray
E2E_HOST=snitray
e2e_host start
watcher=$(pgrep -x status-notifier) || e2e_fail "no status-notifier-watcher process"

kill -STOP "$watcher"
e2e_start_program
# Longer than the program waits for one answer.
sleep 3
kill -CONT "$watcher"
e2e_poll 60 e2e_sni_item >/dev/null || e2e_fail "the icon was not served over D-Bus"
e2e_host_wait_icon 60
labels=$(e2e_sni_menu_labels)
[ "${labels%%$'\n'*}" = "Play BFDeskcast" ] || e2e_fail "the menu's first item is not the toggle"
[ "$(e2e_icon_count)" -eq 0 ] || e2e_fail "the icon docked in the XEmbed tray as well"
