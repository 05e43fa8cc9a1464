#!/usr/bin/env bash
# The configuration window under a real window manager: "Configure" shows it once with the loaded
# option list; minimising hides it and "Configure" brings it back as it was (edits, place,
# maximised state); File > Save writes Windows-1252 with CR LF; the close box ends the program and
# its broadcast without saving. A start with a hundred long option lines warns in a box that
# lies on the 1024 x 768 screen, and a second such start replaces that box.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_require xclip
e2e_start_wm
e2e_start_tray

cfg="$E2E_APP_DIR/cfg.ini"
shots="${E2E_ARTIFACTS:-$E2E_TMP/artifacts}"
mkdir -p "$shots"
# The default lines with a Windows-1252 comment among them (with a no-break space, which the
# editor must not turn into a blank), the lines ending in CR LF, LF and a lone CR: the editor
# holds every break as CR LF, and a save writes them so.
e2e_read_defaults
fps=${E2E_DEFAULTS[0]} caching=${E2E_DEFAULTS[1]} sout=${E2E_DEFAULTS[2]}
printf '%s\r\n// caf\xe9\xa0comment\n%s\r%s\r\n' "$fps" "$caching" "$sout" >"$cfg"
loaded=$(printf '%s\r\n' "$fps" $'// caf\xe9\xa0comment' "$caching" "$sout" | od -An -tx1)

bytes_of() { od -An -tx1 "$1"; }

window_of_program() { e2e_window_named "$E2E_PID" BFDeskcast; }

configure() {
    e2e_choose_in_tray_menu c
    e2e_poll 30 window_of_program >/dev/null || e2e_fail "$1: the window did not show"
    window=$(window_of_program)
    local shown
    shown=$(e2e_windows_named "$E2E_PID" BFDeskcast | wc -l)
    [ "$shown" -eq 1 ] || e2e_fail "$1: $shown windows titled BFDeskcast"
    e2e_poll 30 active_is "$window" || e2e_fail "$1: the window is not the active one"
}

active_is() { [[ $(xprop -root -notype _NET_ACTIVE_WINDOW) == *"$1"* ]]; }

managed() { [[ $(xprop -root -notype _NET_CLIENT_LIST) == *"$1"* ]]; }

maximised() {
    local state
    state=$(xprop -id "$1" -notype _NET_WM_STATE 2>/dev/null)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

# Minimising must take the window off the screen and out of the window manager's list (no task
# bar entry), not iconify it.
minimise() {
    xdotool windowminimize "$window" || e2e_fail "$1: cannot minimise"
    e2e_poll 30 eval '! e2e_viewable "$window" && ! managed "$window"' ||
        e2e_fail "$1: the window was not hidden"
}

save_with_keyboard() {
    xdotool key alt+f || e2e_fail "cannot open the File menu"
    e2e_poll 20 e2e_popup_menu "$E2E_PID" >/dev/null || e2e_fail "the File menu did not open"
    xdotool key s || e2e_fail "cannot choose Save"
}

expect_file() {
    local expected=$1 what=$2
    e2e_poll 30 eval '[ "$(bytes_of "$cfg")" = "$expected" ]' ||
        e2e_fail "$what: cfg.ini holds$(bytes_of "$cfg"), expected$expected"
}

# The menu bar lies inside the X window, above the editor; the editor's frame has one colour at
# its top and bottom rows, which the menu bar does not show.
editor_height() {
    local shot="$E2E_TMP/window.png" height frame row
    import -window "$window" "$shot" 2>/dev/null || return 1
    height=$(identify -format %h "$shot")
    frame=$(convert "$shot" -format "%[pixel:p{400,$((height - 1))}]" info:)
    for ((row = 0; row < height; row++)); do
        if [ "$(convert "$shot" -format "%[pixel:p{400,$row}]" info:)" = "$frame" ]; then
            echo $((height - row))
            return 0
        fi
    done
    return 1
}

e2e_start_program
e2e_wait_icon

configure "first Configure"
import -window root "$shots/window.png" 2>/dev/null
read -r x y width height _ _ < <(e2e_window_geometry "$window")
[ "$width" -eq 807 ] || e2e_fail "the window is $width pixels wide, expected 807"
client=$(editor_height) || e2e_fail "cannot find the editor in the window"
[ "$client" -eq 234 ] || e2e_fail "the area below the menu bar is $client pixels high, expected 234"
first_window=$window
configure "second Configure"
[ "$window" = "$first_window" ] || e2e_fail "the second Configure showed another window"

# Saving at once writes back the list as loaded.
save_with_keyboard
expect_file "$loaded" "File > Save of the loaded list"

# An edit that is not saved survives minimising; the keys go to the editor, which has the focus.
# Shift+Return breaks the line as Return does.
xdotool key ctrl+End && xdotool type '// typed' && xdotool key shift+Return &&
    xdotool type '// shifted' && xdotool key Return && xdotool type '//end' ||
    e2e_fail "cannot type into the editor"
edited=$({
    printf '%s\r\n' "$fps" $'// caf\xe9\xa0comment' "$caching" "$sout" \
        '// typed' '// shifted'
    printf '//end'
} | od -An -tx1)
minimise "minimise after an edit"
configure "Configure after minimising"
read -r x2 y2 _ _ _ _ < <(e2e_window_geometry "$window")
[ "$x2 $y2" = "$x $y" ] || e2e_fail "the window came back at $x2,$y2, not at $x,$y"
save_with_keyboard
expect_file "$edited" "File > Save after minimising"

# Maximise by a double click on the title bar, minimise, and Configure gives it back maximised.
read -r x y width height offset_x offset_y < <(e2e_window_geometry "$window")
xdotool mousemove $((x + width / 2)) $((y - offset_y / 2)) click --repeat 2 --delay 100 1
e2e_poll 30 maximised "$window" || e2e_fail "the window did not maximise"
minimise "minimise while maximised"
configure "Configure after minimising the maximised window"
e2e_poll 30 maximised "$window" || e2e_fail "the window came back not maximised"

minimise "minimise before the tray menu picture"
e2e_open_tray_menu
import -window root "$shots/tray-menu.png" 2>/dev/null
e2e_close_tray_menu

# The close box during a broadcast: the program ends at once, nothing is saved.
e2e_click_icon 1
e2e_expect_picture 2 "left click before closing"
e2e_expect_flowing "left click before closing"
configure "Configure before closing"
xdotool type ':not-saved' || e2e_fail "cannot type into the editor"
xdotool key alt+F4 || e2e_fail "cannot press Alt+F4"
e2e_expect_exit "$E2E_PID" 0 "close box during a broadcast"
expect_file "$edited" "after closing with an unsaved edit"

# Pasted into the editor, unsaved: the default lines and COUNT option lines of 5,000 characters.
paste_long_lines() {
    local count=$1
    {
        printf '%s\n' "${E2E_DEFAULTS[@]}"
        for _ in $(seq "$count"); do printf ':meta-title=%04988d\n' 0; done
    } >"$E2E_TMP/long.txt"
    xclip -selection clipboard -i "$E2E_TMP/long.txt" || e2e_fail "cannot fill the clipboard"
    configure "Configure to paste $count long lines"
    xdotool key ctrl+a ctrl+v || e2e_fail "cannot paste into the editor"
    minimise "minimise after pasting $count long lines"
}

# The one warning box is on the screen, its frame and its OK button with it, and names the fifth
# long line and the count of the others, MORE.
expect_warning_on_screen() {
    local what=$1 more=$2 boxes x y width height offset_x offset_y text
    e2e_wait_box "$E2E_PID" "$what"
    boxes=$(e2e_windows_named "$E2E_PID" "$E2E_TITLE" | wc -l)
    [ "$boxes" -eq 1 ] || e2e_fail "$what: $boxes boxes"
    read -r x y width height offset_x offset_y < <(e2e_window_geometry "$E2E_BOX")
    e2e_log "$what: the box is ${width}x$height at $x,$y"
    import -window root "$shots/$(echo "$what" | tr ' ' '-').png" 2>/dev/null
    [ $((x - offset_x)) -ge 0 ] && [ $((y - offset_y)) -ge 0 ] && [ $((x + width)) -le 1024 ] &&
        [ $((y + height)) -le 768 ] ||
        e2e_fail "$what: the box, ${width}x$height at $x,$y, is not all on the screen"
    text=$(e2e_box_text)
    [[ $text == *"line 8: :meta-title=0000"*"$more" ]] ||
        e2e_fail "$what: the box does not end with line 8 and '$more': '$text'"
}

e2e_start_program
e2e_wait_icon
paste_long_lines 100
e2e_click_icon 1
expect_warning_on_screen "a hundred long lines" "and 95 more lines."
e2e_expect_flowing "a hundred long lines"

# With that box still open, the user stops, pastes one line more and starts again: the box on the
# screen tells of the new start.
e2e_click_icon 1
e2e_expect_picture 1 "stopped with the box open"
paste_long_lines 101
e2e_click_icon 1
e2e_expect_picture 2 "started again with the box open"
expect_warning_on_screen "a hundred and one long lines" "and 96 more lines."
