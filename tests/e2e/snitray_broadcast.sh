# Shared by the tests of what reaches the network (test_unreceivable_broadcast.sh,
# test_network_outage.sh, test_save_limit.sh), sourced after harness.sh: the program on
# gtk-sni-tray, whose hint is read over D-Bus, started with the default lines in cfg.ini, under
# openbox; and the steps those tests share.
e2e_open_x
e2e_require xclip cmp
E2E_HOST=snitray
e2e_host start
e2e_start_wm

configure_item=1
e2e_read_defaults
defaults=("${E2E_DEFAULTS[@]}")
# The default stream output's transcoding, for lines that send it elsewhere.
stream=${defaults[2]%%:std\{*}
unreachable="Stop BFDeskcast (the network cannot be reached)"

expect_hint() {
    local expected=$1
    e2e_poll 20 eval '[ "$(e2e_sni_hint)" = "$expected" ]' ||
        e2e_fail "$2: the hint is '$(e2e_sni_hint)', expected '$expected'"
}

expect_broadcasting() {
    e2e_host_expect_picture 2 "$1"
    expect_hint "Stop BFDeskcast" "$1"
    e2e_expect_flowing "$1"
    e2e_expect_no_box "$1"
}

# Clicks, and expects the box naming REASON, the play picture and hint, and silence. A second box
# for the same start would come soon after this one closes: expect_broadcasting, after the steps
# that follow, finds it.
expect_refused() {
    local what=$1 reason=$2 clicked text
    e2e_host_click 1
    clicked=$SECONDS
    e2e_wait_box "$E2E_PID" "$what"
    e2e_log "$what: the box came after $((SECONDS - clicked)) s"
    text=$(e2e_box_text)
    e2e_log "$what: $text"
    [[ $text == *"$reason"* ]] || e2e_fail "$what: the box does not name '$reason': '$text'"
    e2e_host_expect_picture 1 "$what"
    expect_hint "Play BFDeskcast" "$what"
    e2e_expect_quiet "$what"
    e2e_press_return_in "$E2E_BOX"
    e2e_wait_no_box "$what"
}

open_window() {
    e2e_host open_menu
    e2e_host choose "$configure_item"
    e2e_poll 30 e2e_window_named "$E2E_PID" BFDeskcast >/dev/null ||
        e2e_fail "the configuration window did not open"
    window=$(e2e_window_named "$E2E_PID" BFDeskcast)
    xdotool windowactivate --sync "$window" 2>/dev/null
}

# The user replaces the option list in the configuration window, unsaved.
type_lines() {
    open_window
    xdotool key ctrl+a Delete || e2e_fail "cannot clear the editor"
    local line
    for line in "$@"; do
        xdotool type --delay 5 "$line" && xdotool key Return || e2e_fail "cannot type '$line'"
    done
    xdotool windowminimize "$window"
}

printf '%s\r\n' "${defaults[@]}" >"$E2E_APP_DIR/cfg.ini"
e2e_start_program
e2e_host_wait_icon 90
