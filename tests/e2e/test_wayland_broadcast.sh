#!/usr/bin/env bash
# In a Wayland session whose desktop shares its screen through the ScreenCast portal (sway with
# xdg-desktop-portal-wlr, which shares without asking), a left click shows the pause picture and
# broadcasts the Wayland desktop with the default option lines: receivers get MPEG-2 at 720x576
# showing the desktop's background, then a Wayland window as it opens. No box warns that only X11
# windows are seen. The desktop's restore token is kept in the state folder, and a second start
# broadcasts again.
#
# The program itself runs on X (Xvfb with trayer), as a Wayland session's XWayland would give it,
# so that its icon is read as in the other tests; the picture comes from sway through the portal.
source "$(dirname "$0")/harness.sh"
e2e_sway_enter_namespaces
e2e_sway_begin
e2e_start_x
e2e_start_tray
e2e_sway_start

background=("$E2E_SWAY_BACKGROUND" "$E2E_SWAY_BACKGROUND" "$E2E_SWAY_BACKGROUND"
    "$E2E_SWAY_BACKGROUND")
window=("#c03020" "#20c040" "#e0e020" "#a040c0")
token="$XDG_STATE_HOME/bfdeskcast/screencast-token"

e2e_start_program
e2e_wait_icon
e2e_expect_picture 0 "at start-up"

e2e_click_icon 1
e2e_expect_picture 2 "first click"
e2e_expect_default_stream "first click"
e2e_expect_picture_colours "first click" 2 2 "${background[@]}"

e2e_sway_show_window 10 10 "${window[0]}" "${window[@]}"
e2e_expect_picture_colours "a Wayland window opened" 2 2 "${window[@]}"
e2e_no_box || e2e_fail "a box appeared in a Wayland session whose desktop shares the screen"
[ -s "$token" ] || e2e_fail "no restore token in $token"
e2e_log "restore token: $(cat "$token")"

e2e_click_icon 1
e2e_expect_picture 1 "second click"
e2e_expect_quiet "second click"

e2e_click_icon 1
e2e_expect_picture 2 "third click"
e2e_expect_picture_colours "third click" 2 2 "${window[@]}"
[ -s "$token" ] || e2e_fail "the restore token went at the second start"
e2e_click_icon 1
e2e_expect_picture 1 "fourth click"
e2e_expect_quiet "fourth click"
e2e_no_box || e2e_fail "a box appeared"
e2e_running "$E2E_PID" || e2e_fail "the program ended on its own"
