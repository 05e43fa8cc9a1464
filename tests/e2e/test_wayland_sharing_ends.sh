#!/usr/bin/env bash
# When the desktop stops sharing the screen during a broadcast, the icon goes back to the play
# picture, a box says so, and nothing more is sent; once the desktop shares again, the next click
# broadcasts. The sharing ends as its portal backend (xdg-desktop-portal-wlr) goes away, and as
# PipeWire does. The desktop is sway with xdg-desktop-portal.
#
# The program itself runs on X (Xvfb with trayer and openbox), as a Wayland session's XWayland
# would give it, so that its icon and boxes are read as in the other tests.
source "$(dirname "$0")/harness.sh"
e2e_sway_enter_namespaces
e2e_sway_begin
e2e_require xclip
e2e_start_x
e2e_start_tray
e2e_start_wm
e2e_sway_start

e2e_start_program
e2e_wait_icon

for gone in xdg-desktop-portal-wlr PipeWire; do
    e2e_click_icon 1
    e2e_expect_picture 2 "click before $gone goes"
    e2e_expect_picture_colours "click before $gone goes" 1 1 "$E2E_SWAY_BACKGROUND"

    if [ "$gone" = PipeWire ]; then
        e2e_stop_pid "$E2E_PIPEWIRE_PID"
    else
        e2e_stop_pid "$E2E_XDPW_PID"
    fi
    e2e_wait_box "$E2E_PID" "$gone gone"
    text=$(e2e_box_text)
    e2e_log "$gone gone: $text"
    [ "$text" = "The broadcast has stopped: the desktop stopped sharing the screen." ] ||
        e2e_fail "$gone gone: the box says '$text'"
    e2e_expect_picture 1 "$gone gone"
    e2e_expect_quiet "$gone gone"
    e2e_press_return_in "$E2E_BOX"
    e2e_wait_no_box "$gone gone"

    # The desktop shares again: what went is started anew, with what depends on it.
    if [ "$gone" = PipeWire ]; then
        e2e_stop_pid "$E2E_XDPW_PID"
        e2e_stop_pid "$E2E_WIREPLUMBER_PID"
        e2e_sway_start_pipewire
    fi
    e2e_sway_start_wlr_backend
done

e2e_click_icon 1
e2e_expect_picture 2 "click once the desktop shares again"
e2e_expect_picture_colours "click once the desktop shares again" 1 1 "$E2E_SWAY_BACKGROUND"
e2e_no_box || e2e_fail "a box appeared at the new start"
