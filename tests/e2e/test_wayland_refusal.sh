#!/usr/bin/env bash
# In a Wayland session whose desktop will not share the screen, a left click ends with the play
# picture, one box that says why, and nothing sent: the user refuses at either of the portal's
# questions (SelectSources, Start), the desktop answers with an error, or its screen sharing has
# gone. While the desktop asks, the icon shows the pause picture and the tray answers. The desktop
# is sway with the real xdg-desktop-portal and a stand-in ScreenCast backend that gives the
# answers (wayland/portal_standin.cpp).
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
e2e_sway_start_compositor
e2e_sway_start_pipewire
e2e_sway_start_standin 0 0
e2e_sway_start_portal

refused="The desktop did not allow the screen to be shared, so the broadcast has not started."
failed="The desktop could not share the screen"

e2e_start_program
e2e_wait_icon

# What: the stand-in's arguments ("gone": no backend at all), and the start of the box's text.
for case in "refused at SelectSources|1 0|$refused" \
    "refused at Start after a while|0 1 held|$refused" \
    "Start ended otherwise|0 2|$failed" \
    "Start answered with a D-Bus error|0 error|$failed" \
    "the backend gone|gone|$failed"; do
    IFS='|' read -r what answers expected <<<"$case"
    if [ "$answers" = gone ]; then
        e2e_stop_pid "$E2E_STANDIN_PID"
    else
        # shellcheck disable=SC2086
        e2e_sway_start_standin $answers
    fi
    e2e_click_icon 1
    if [[ $answers == *held ]]; then
        e2e_expect_picture 2 "$what, while the desktop asks"
        e2e_open_tray_menu
        e2e_close_tray_menu
        e2e_no_box ||
            e2e_fail "$what: a box came while the desktop was asking"
        e2e_sway_release_standin
    fi
    e2e_wait_box "$E2E_PID" "$what"
    text=$(e2e_box_text)
    e2e_log "$what: $text"
    [[ $text == "$expected"* ]] || e2e_fail "$what: the box says '$text'"
    e2e_expect_picture 1 "$what"
    e2e_expect_quiet "$what"
    e2e_press_return_in "$E2E_BOX"
    e2e_wait_no_box "$what"
    e2e_expect_picture_still 1 "$what, after the box"
done
e2e_running "$E2E_PID" || e2e_fail "the program ended on its own"
