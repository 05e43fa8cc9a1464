#!/usr/bin/env bash
# A second start on the same X server is refused with a message box and leaves the first instance
# alone, whatever name reaches the server (another screen, the socket's path, a leading zero, TCP),
# and SIGTERM ends it while its box is open; a start on another X server, and a start after the
# first has ended, are accepted.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_require xclip
e2e_start_tray

# The first paragraph of the box's text, as a user selects it with a triple click; the refusal has
# no icon, so its text begins near the box's top left corner.
box_text() {
    local x y
    read -r x y _ < <(e2e_window_geometry "$E2E_BOX") || return 1
    xdotool mousemove $((x + 40)) $((y + 16)) click --repeat 3 --delay 80 1 sleep 0.3 ||
        e2e_fail "cannot select the box's text"
    timeout 10 xclip -o -selection primary -t UTF8_STRING 2>/dev/null
}

# A start that reaches the display under NAME is refused with the one-instance box, docks no icon
# of its own and ends with 0 once the box is closed. With SCREENSHOT, the screen with the box is
# kept under that name.
expect_refused() {
    local name=$1 screenshot=${2:-} pid text
    DISPLAY=$name e2e_start_program
    pid=$E2E_PID
    e2e_wait_box "$pid" "start on $name"
    if [ -n "$screenshot" ]; then
        mkdir -p "${E2E_ARTIFACTS:-$E2E_TMP}"
        import -window root "${E2E_ARTIFACTS:-$E2E_TMP}/$screenshot" 2>/dev/null
    fi
    text=$(box_text)
    [ "$text" = "Allow only one instance of a program at one time!" ] ||
        e2e_fail "start on $name: the box says '$text'"
    [ "$(e2e_icon_count)" -eq 1 ] || e2e_fail "start on $name: the refused instance docked an icon"
    e2e_press_return_in "$E2E_BOX"
    e2e_expect_exit "$pid" 0 "start on $name"
}

e2e_start_program
first=$E2E_PID
e2e_wait_icon
e2e_expect_picture 0 "first instance"

expect_refused "$DISPLAY" refusal.png

# A logout does not wait for the user to close the refusal.
e2e_start_program
e2e_wait_box "$E2E_PID" "instance refused again"
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 "SIGTERM while the refusal is shown"

# Other names of the same server.
number=${DISPLAY#:}
for name in "$DISPLAY.0" "unix:$number" "unix/:$number" ":0$number"; do
    expect_refused "$name"
done

e2e_running "$first" || e2e_fail "the first instance ended when the second was refused"
e2e_expect_picture 0 "first instance after the refusal"
[ "$(e2e_icon_count)" -eq 1 ] || e2e_fail "the tray holds $(e2e_icon_count) icons, expected 1"
[ -z "$(e2e_windows_of "$first")" ] || e2e_fail "the first instance showed a window"

# Another X server is another session; its TCP names are names of that server.
home=$DISPLAY
e2e_new_display tcp
tcp_display=$E2E_NEW_DISPLAY
e2e_poll 30 env DISPLAY="localhost$tcp_display" xwininfo -root >/dev/null 2>&1 ||
    e2e_fail "Xvfb on $tcp_display does not answer on TCP"
export DISPLAY=$tcp_display
e2e_start_tray
e2e_start_program
other=$E2E_PID
e2e_wait_icon
e2e_expect_picture 0 "instance on a second display"
for name in "localhost$tcp_display" "127.0.0.1$tcp_display"; do
    expect_refused "$name"
done
kill -TERM "$other"
e2e_expect_exit "$other" 0 "instance on a second display"
export DISPLAY=$home

kill -TERM "$first"
e2e_expect_exit "$first" 0 "first instance"
e2e_poll 30 eval '[ "$(e2e_icon_count)" -eq 0 ]' || e2e_fail "the icon stayed after the end"

e2e_start_program
e2e_wait_icon
e2e_expect_picture 0 "start after the first instance ended"
[ -z "$(e2e_windows_of "$E2E_PID")" ] || e2e_fail "a start after the end showed a window"
