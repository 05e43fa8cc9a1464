#!/usr/bin/env bash
# A Save that the next start could not read is refused with a box, and cfg.ini stays as it was.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/snitray_broadcast.sh"

# A text just under the limit in characters, whose CR LF breaks take the file past it.
cp "$E2E_APP_DIR/cfg.ini" "$E2E_TMP/cfg.before"
for _ in $(seq 2048); do printf '%0127d\n' 0; done >"$E2E_TMP/long.txt"
xclip -selection clipboard -i "$E2E_TMP/long.txt" || e2e_fail "cannot fill the clipboard"
open_window
xdotool key ctrl+a ctrl+v || e2e_fail "cannot paste into the editor"
# The pasted text comes over the clipboard in pieces, and nothing on the screen tells when the
# last has arrived: a second for it, before the menu.
sleep 1
xdotool key alt+f || e2e_fail "cannot open the File menu"
e2e_poll 20 e2e_popup_menu "$E2E_PID" >/dev/null || e2e_fail "the File menu did not open"
xdotool key s || e2e_fail "cannot choose Save"
e2e_wait_box "$E2E_PID" "saving too much"
text=$(e2e_box_text)
e2e_log "saving too much: $text"
[[ $text == *"too long to save: cfg.ini would hold 264192 bytes, more than the 262144"* ]] ||
    e2e_fail "saving too much: the box says '$text'"
cmp -s "$E2E_TMP/cfg.before" "$E2E_APP_DIR/cfg.ini" || e2e_fail "saving too much changed cfg.ini"
e2e_running "$E2E_PID" || e2e_fail "the program ended"
