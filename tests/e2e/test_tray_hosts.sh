#!/usr/bin/env bash
# The tray icon on the tray host E2E_HOST, as a user of that desktop meets it: the icon shows
# whichever comes first, the host or the program (E2E_HOST_LATE=1: the host starts a few seconds
# after the program); clicks start and stop the broadcast, a double click toggles once; the hint,
# the picture and the menu's toggle stay in step; the menu's Configure shows the window and Exit
# ends the program with 0. A menu closed by a click elsewhere takes no later click with it.
source "$(dirname "$0")/harness.sh"
e2e_open_x

# host    | icon served by    | a left click on the icon
# trayer  | XEmbed            | toggles
# xfce    | StatusNotifierItem | toggles
# snitray | StatusNotifierItem | toggles
# gnome   | StatusNotifierItem | opens the menu; a double click toggles
# kde     | StatusNotifierItem | toggles
case "${E2E_HOST:-}" in
    trayer) protocol=xembed click=toggles ;;
    xfce | snitray | kde) protocol=sni click=toggles ;;
    gnome) protocol=sni click=menu ;;
    *) e2e_fail "no tray host named '${E2E_HOST:-}'" ;;
esac
# D-Bus hosts show the toggle first, then a separator; separators are not counted.
if [ "$protocol" = sni ]; then toggle_item=0 configure_item=1 exit_item=2; else
    configure_item=0 exit_item=1
fi

if [ "${E2E_HOST_LATE:-}" = 1 ]; then
    [ "$protocol" = sni ] && e2e_start_desktop_session
    e2e_start_program
    # The host must come well after the program has looked for one; nothing shows that look.
    sleep 3
    e2e_host start
else
    e2e_host start
    e2e_start_program
fi
e2e_host_wait_icon 90
e2e_host_expect_picture 0 "at start-up"
[ "$protocol" = sni ] && e2e_sni_expect_toggle_texts "BFDeskcast" "at start-up" "Play BFDeskcast"

# A user's single click: on the icon, or where the host opens the menu instead, its first item.
toggle() {
    if [ "$click" = toggles ]; then
        e2e_host_click 1
    else
        e2e_host open_menu
        e2e_host choose "$toggle_item"
    fi
}

expect_broadcasting() {
    e2e_host_expect_picture 2 "$1"
    [ "$protocol" = sni ] && e2e_sni_expect_toggle_texts "Stop BFDeskcast" "$1"
    e2e_expect_flowing "$1"
}

expect_stopped() {
    e2e_host_expect_picture 1 "$1"
    [ "$protocol" = sni ] && e2e_sni_expect_toggle_texts "Play BFDeskcast" "$1"
    e2e_expect_quiet "$1"
}

toggle
e2e_host_expect_picture 2 "first click"
e2e_expect_default_stream "first click"
expect_broadcasting "first click"
toggle
expect_stopped "second click"

e2e_host_double_click
expect_broadcasting "double click after a stop"
e2e_host_double_click
expect_stopped "double click during the broadcast"

if [ "$click" = toggles ]; then
    # The click that closes the menu is pressed under the menu's grab and released elsewhere: on
    # the desktop, where the host tells an empty spot.
    spot="500 400"
    declare -F "e2e_host_desktop_point_$E2E_HOST" >/dev/null && spot=$(e2e_host desktop_point)
    e2e_host open_menu
    # shellcheck disable=SC2086
    xdotool mousemove $spot click 1
    e2e_poll 20 eval '! e2e_host menu_open' || e2e_fail "a click elsewhere left the menu open"
    e2e_host_click 1
    expect_broadcasting "click after a menu closed by a click elsewhere"
    e2e_host_click 1
    expect_stopped "second click after a menu closed by a click elsewhere"
fi

e2e_host open_menu
e2e_host choose "$configure_item"
e2e_poll 30 e2e_window_named "$E2E_PID" BFDeskcast >/dev/null ||
    e2e_fail "Configure in the menu showed no window"

e2e_host open_menu
e2e_host choose "$exit_item"
e2e_expect_exit "$E2E_PID" 0 "Exit in the menu"
