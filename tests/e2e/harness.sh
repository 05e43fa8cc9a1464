# Shared by every end-to-end test: sourced as `source harness.sh EXECUTABLE RES_FOLDER`.
#
# Each test runs the real program on a display of its own (Xvfb), docked into a real tray host
# (trayer), inside a network namespace of its own where the multicast group 225.10.10.5 is routed
# over loopback, so the default option lines can be used unchanged and nothing leaves the machine.
# The receiver is ffprobe (what arrives) and socat (whether anything arrives at all).
#
# What the user sees of the tray icon is read from the screen: the icon's window is cut out of a
# screenshot and compared with the three pictures in res/.
#
# Every wait polls against a deadline; a watchdog ends the whole test if it hangs anyway. A missing
# tool fails the test: the project's install script provides all of them.
#
# A test on X starts with `e2e_open_x` (namespaces, temporary folder, display); the option lines
# the program uses without cfg.ini come from `e2e_read_defaults`, which asks the build; that the
# program shows no box is `e2e_no_box` (a look), `e2e_expect_no_box` or `e2e_wait_no_box`.
#
# Tray hosts by name: a test that runs on more than trayer sets E2E_HOST to a host id (trayer,
# xfce, snitray, gnome, kde) and calls `e2e_host WHAT ...`, which calls the function
# e2e_host_WHAT_$E2E_HOST: start, icon, open_menu, choose, menu_open (and stop, where a test takes
# the host away). A new host is a file in hosts/ defining them for its id; trayer's are in this
# file, under "Tray hosts by name", which says what each must do.

set -uo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 EXECUTABLE RES_FOLDER" >&2
    exit 2
fi
E2E_BUILT_EXE=$(readlink -f "$1")
E2E_RES=$(readlink -f "$2")
E2E_SCRIPT=$(readlink -f "$0")
E2E_NAME=$(basename "$E2E_SCRIPT" .sh)
# Copied under this name, so message boxes must be captioned "Bfdeskcast".
E2E_APP_NAME=BFDeskcast
E2E_TITLE=Bfdeskcast
E2E_GROUP=225.10.10.5
E2E_PORT=5000
E2E_WATCHDOG_SECONDS=${E2E_WATCHDOG_SECONDS:-200}

# ---------------------------------------------------------------------------------------------
# Reporting

e2e_log() { echo "[$(date +%T)] $*" >&2; }

e2e_fail() {
    set +x
    echo "FAIL: $*" >&2
    e2e_keep_evidence
    exit 1
}

# A screenshot and the program's output, for whoever reads a failure.
e2e_keep_evidence() {
    [ -n "${E2E_TMP:-}" ] || return 0
    local folder="${E2E_ARTIFACTS:-$E2E_TMP/artifacts}"
    mkdir -p "$folder"
    if [ -n "${DISPLAY:-}" ]; then
        timeout 10 import -window root "$folder/screen.png" 2>/dev/null &&
            echo "screenshot: $folder/screen.png" >&2
    fi
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        timeout 10 grim "$folder/wayland-screen.png" 2>/dev/null &&
            echo "screenshot of the Wayland desktop: $folder/wayland-screen.png" >&2
    fi
    local log
    for log in "$E2E_TMP"/*.log; do
        [ -s "$log" ] || continue
        cp "$log" "$folder/"
        echo "--- tail of $(basename "$log")" >&2
        tail -n 25 "$log" >&2
    done
}

e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || e2e_fail "required tool '$tool' is not installed"
    done
}

# ---------------------------------------------------------------------------------------------
# Namespaces, temporary folder, watchdog and cleanup

# Re-runs the calling test inside namespaces of its own: a network namespace where loopback
# carries the multicast group, a mount namespace for what a test hides, and a PID namespace in
# which the test shell is the first process, so that no process of the test outlives it.
e2e_enter_namespaces() {
    if [ -z "${E2E_IN_NAMESPACE:-}" ]; then
        e2e_require unshare ip
        E2E_IN_NAMESPACE=1 exec unshare --user --map-root-user --net --mount --pid --fork \
            --kill-child --mount-proc bash "$E2E_SCRIPT" "$E2E_BUILT_EXE" "$E2E_RES"
        e2e_fail "cannot enter namespaces of its own"
    fi
    ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo ||
        e2e_fail "cannot route multicast over loopback in the private namespace"
}

E2E_PIDS=()
E2E_SANITIZER_REPORT='^==[0-9]+==ERROR: |^SUMMARY: [A-Za-z]+Sanitizer|: runtime error: '

e2e_own_child() { [ "$(ps -o ppid= -p "$1" 2>/dev/null | tr -d " ")" = "$$" ]; }

e2e_track() { E2E_PIDS+=("$1"); }

# Ends a process this shell started; an id that has since gone to some other process is left alone.
e2e_stop_pid() {
    local pid=$1 i
    e2e_own_child "$pid" || return 0
    kill -TERM "$pid" 2>/dev/null
    for i in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

e2e_cleanup() {
    local status=$?
    trap - EXIT TERM INT
    [ -n "${E2E_WATCHDOG_PID:-}" ] && kill "$E2E_WATCHDOG_PID" 2>/dev/null
    local i
    # Last started first: the program goes before its tray host and its display.
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        e2e_stop_pid "${E2E_PIDS[i]}"
    done
    wait 2>/dev/null
    # A sanitizer build reports into the program's output, also when the test ended it.
    if [ -n "${E2E_TMP:-}" ] && grep -qsE "$E2E_SANITIZER_REPORT" "$E2E_TMP"/program*.log; then
        echo "FAIL: the program made a sanitizer report:" >&2
        grep -hE -A 30 "$E2E_SANITIZER_REPORT" "$E2E_TMP"/program*.log >&2
        [ "$status" -eq 0 ] && e2e_keep_evidence
        status=1
    fi
    [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
    if [ "$status" -eq 0 ]; then echo "PASS: $E2E_NAME" >&2; fi
    exit "$status"
}

e2e_on_watchdog() { e2e_fail "watchdog: the test did not end within ${E2E_WATCHDOG_SECONDS}s"; }

# Sets up the temporary folder with the program copied into it, a private runtime folder (as a
# desktop session gives one), cleanup on exit and the watchdog.
e2e_begin() {
    e2e_require Xvfb trayer xdotool xwininfo xprop import convert identify ffprobe socat \
        timeout ps
    /usr/bin/python3 -c 'import numpy, Xlib' 2>/dev/null ||
        e2e_fail "the tray pictures are read with python3-numpy and python3-xlib; one is missing"
    [ -x "$E2E_BUILT_EXE" ] || e2e_fail "no built program at $E2E_BUILT_EXE"
    local k
    for k in 0 1 2; do
        [ -r "$E2E_RES/tray$k.png" ] || e2e_fail "no tray picture $E2E_RES/tray$k.png"
    done
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/bfdeskcast-e2e.XXXXXX") || e2e_fail "no temporary folder"
    # A trace of every step, shown in part when the test fails.
    exec {BASH_XTRACEFD}>"$E2E_TMP/trace.log"
    PS4='+ ${SECONDS}s '
    set -x
    trap e2e_cleanup EXIT
    trap e2e_on_watchdog TERM
    trap 'e2e_fail "interrupted"' INT
    [ -n "${E2E_ARTIFACTS:-}" ] && rm -rf "$E2E_ARTIFACTS"
    E2E_APP_DIR="$E2E_TMP/app"
    E2E_EXE="$E2E_APP_DIR/$E2E_APP_NAME"
    mkdir -p "$E2E_APP_DIR" "$E2E_TMP/cwd"
    cp "$E2E_BUILT_EXE" "$E2E_EXE" || e2e_fail "cannot copy the program"
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # No desktop session here: keep Qt on plain X11 and off any accessibility or session bus.
    unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XDG_SESSION_TYPE SESSION_MANAGER
    export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$E2E_WATCHDOG_SECONDS" &
        sleeper=$!
        wait "$sleeper"
        kill -TERM $$
        sleep 20 &
        sleeper=$!
        wait "$sleeper"
        # The test shell is stuck in a command that does not end. As the first process of its PID
        # namespace it survives this, and can fail and clean up.
        if [ $$ -eq 1 ]; then
            echo "watchdog: ending every process of the test" >&2
            kill -KILL -1
        fi
    ) &
    E2E_WATCHDOG_PID=$!
}

# The usual start of a test on X: namespaces of its own, the temporary folder, and a display.
e2e_open_x() {
    e2e_enter_namespaces
    e2e_begin
    e2e_start_x
}

# The option lines the program uses without an option file, into the array E2E_DEFAULTS (without
# their CR LF): printed by the build's default_option_lines, from the program's own list.
e2e_read_defaults() {
    [ -x "${E2E_DEFAULT_OPTION_LINES:-}" ] ||
        e2e_fail "E2E_DEFAULT_OPTION_LINES does not name the built default_option_lines"
    mapfile -t E2E_DEFAULTS < <("$E2E_DEFAULT_OPTION_LINES" | tr -d '\r')
    [ "${#E2E_DEFAULTS[@]}" -gt 0 ] || e2e_fail "default_option_lines printed no line"
}

# Polls a command until it succeeds; returns 1 once the deadline (seconds) has passed.
e2e_poll() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    while true; do
        "$@" && return 0
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.2
    done
}

# ---------------------------------------------------------------------------------------------
# Display, tray host and window manager

e2e_display_number() { head -n 1 "$1" 2>/dev/null | grep -E '^[0-9]+$'; }

# Starts an X server on a free display; its name, e.g. ":3", in E2E_NEW_DISPLAY. With "tcp" it
# listens on TCP too, which only the test's own network namespace can reach.
e2e_new_display() {
    local file listen=(-nolisten tcp)
    [ "${1:-}" = tcp ] && listen=(-listen tcp)
    file=$(mktemp "$E2E_TMP/display.XXXXXX")
    # -noreset: a server that resets as its last client leaves refuses the next one meanwhile.
    Xvfb -displayfd 3 -screen 0 1024x768x24 "${listen[@]}" -noreset 3>"$file" \
        >>"$E2E_TMP/xvfb.log" 2>&1 &
    e2e_track $!
    e2e_poll 30 e2e_display_number "$file" >/dev/null || e2e_fail "Xvfb did not start"
    E2E_NEW_DISPLAY=":$(e2e_display_number "$file")"
    e2e_poll 30 env DISPLAY="$E2E_NEW_DISPLAY" xwininfo -root >/dev/null 2>&1 ||
        e2e_fail "Xvfb on $E2E_NEW_DISPLAY does not answer"
}

e2e_start_x() {
    e2e_new_display
    export DISPLAY=$E2E_NEW_DISPLAY
    e2e_log "display $DISPLAY"
}

# Prints the window tree below a window (-root, or -id WINDOW), whole or not at all. xwininfo ends
# at the first window that closes while it reads the tree (BadWindow) and leaves the lines it had
# read: a tree without windows that are there, which would pass for a menu closed or an icon
# gone. So the tree is read again; one that stays unreadable is that of a window that has gone.
e2e_window_tree() {
    local tree i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        tree=$(xwininfo "$@" -tree 2>/dev/null) && {
            printf '%s\n' "$tree"
            return 0
        }
    done
    return 1
}

e2e_tray_panel() {
    local panel
    panel=$(e2e_window_tree -root |
        awk '/\("panel" "trayer"\)/ && !found { print $1; found = 1 }')
    [ -n "$panel" ] && echo "$panel"
}

# The tray host as a strip at the top right of the screen; its process id in E2E_TRAYER_PID.
e2e_start_tray() {
    trayer --edge top --align right --widthtype request --height 24 --transparent false \
        --SetDockType true --SetPartialStrut false >>"$E2E_TMP/trayer.log" 2>&1 &
    E2E_TRAYER_PID=$!
    e2e_track "$E2E_TRAYER_PID"
    e2e_poll 30 e2e_tray_panel >/dev/null || e2e_fail "trayer did not show its panel"
}

e2e_wm_running() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    [[ $check == *"window id"* ]]
}

e2e_start_wm() {
    e2e_require openbox
    openbox --sm-disable >>"$E2E_TMP/openbox.log" 2>&1 &
    e2e_track $!
    e2e_poll 30 e2e_wm_running || e2e_fail "openbox did not start"
}

# ---------------------------------------------------------------------------------------------
# The program

# Starts the copied program from an unrelated current folder; its process id in E2E_PID.
e2e_start_program() {
    (cd "$E2E_TMP/cwd" && exec "$E2E_EXE") >>"$E2E_TMP/program.log" 2>&1 &
    E2E_PID=$!
    e2e_track "$E2E_PID"
}

e2e_running() { kill -0 "$1" 2>/dev/null; }

# Waits for a process started by this shell to end and checks its exit code.
e2e_expect_exit() {
    local pid=$1 expected=$2 what=$3
    e2e_poll 30 eval '! e2e_running '"$pid" || e2e_fail "$what: the program did not end"
    wait "$pid"
    local code=$?
    [ "$code" -eq "$expected" ] || e2e_fail "$what: exit code $code, expected $expected"
}

# ---------------------------------------------------------------------------------------------
# The tray icon

# Prints "WINDOW WIDTH HEIGHT X Y" of the window docked into the tray host's panel (absolute
# position), or fails when nothing is docked.
e2e_icon() {
    local panel
    panel=$(e2e_tray_panel) || return 1
    local line
    line=$(e2e_window_tree -id "$panel" | grep -E '^ +0x[0-9a-f]+ "[^"]*": \(')
    line=${line%%$'\n'*}
    local pattern='^ +(0x[0-9a-f]+) .* ([0-9]+)x([0-9]+)[+-][0-9]+[+-][0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+)'
    [[ $line =~ $pattern ]] || return 1
    echo "${BASH_REMATCH[*]:1}"
}

e2e_icon_count() {
    local panel
    panel=$(e2e_tray_panel) || { echo 0; return; }
    e2e_window_tree -id "$panel" | grep -cE '^ +0x[0-9a-f]+ "[^"]*": \('
}

# Docked, and where trayer has put it: the panel grows as an icon docks, and moves the icon once
# more, later on a busy machine.
e2e_wait_icon() {
    e2e_poll "${1:-30}" e2e_icon_settled || e2e_fail "the tray icon did not dock"
}

e2e_icon_settled() {
    local before after
    before=$(e2e_icon) || return 1
    sleep 0.3
    after=$(e2e_icon) && [ "$after" = "$before" ]
}

# Prints which tray picture the icon in trayer shows (0, 1 or 2), "none" without an icon,
# "unknown" when what it shows is none of them: the 16-pixel picture in the middle of the icon's
# window, over the background that window shows.
e2e_icon_picture() {
    local box
    box=$(e2e_host_icon_trayer) || { echo none; return; }
    # shellcheck disable=SC2086
    e2e_tray_picture which $box || echo none
}

e2e_picture_is() { [ "$(e2e_icon_picture)" = "$1" ]; }

e2e_expect_picture() {
    local expected=$1 what=$2
    e2e_poll 30 e2e_picture_is "$expected" ||
        e2e_fail "$what: the icon shows picture '$(e2e_icon_picture)', expected $expected"
}

# For a state that must hold still: one look, no waiting.
e2e_expect_picture_still() {
    local shown
    shown=$(e2e_icon_picture)
    [ "$shown" = "$1" ] || e2e_fail "$2: the icon shows picture '$shown', expected $1"
}

# Clicks the icon: BUTTON (1 left, 3 right) and COUNT clicks (2 for a double click).
e2e_click_icon() {
    local button=$1 count=${2:-1}
    local window width height x y
    read -r window width height x y < <(e2e_icon) || e2e_fail "no tray icon to click"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) ||
        e2e_fail "cannot move the pointer"
    xdotool click --repeat "$count" --delay 120 "$button" || e2e_fail "cannot click"
    # Off the icon, so that its tooltip never covers it.
    [ "$button" = 1 ] && xdotool mousemove 500 600
    return 0
}

# Left clicks on the icon in one stream through XTest: COUNT clicks, each followed by a pause
# drawn from the milliseconds given. They alternate between the icon's two halves, far enough
# apart that Qt never takes two of them for a double click. A third of them send press and
# release in one batch, so that they arrive together; the others hold the button up to 40 ms.
e2e_click_storm() {
    local count=$1
    shift
    local gaps=("$@") window width height x y i
    read -r window width height x y < <(e2e_icon) || e2e_fail "no tray icon to click"
    local spots=($((x + width / 2 - 5)) $((x + width / 2 + 5))) middle=$((y + height / 2))
    for ((i = 0; i < count; i++)); do
        if ((i % 3 == 0)); then
            echo "click 1 ${spots[i % 2]} $middle"
        else
            printf '%s\n' "move ${spots[i % 2]} $middle" "press 1" "sleep $((RANDOM % 40))" \
                "release 1"
        fi
        echo "sleep ${gaps[RANDOM % ${#gaps[@]}]}"
    done | /usr/bin/python3 "$(dirname "$E2E_SCRIPT")/xtest_clicks.py" >"$E2E_TMP/clicker.out" \
        2>>"$E2E_TMP/clicker.log" || e2e_fail "the XTest clicker failed"
    local made
    made=$(grep -cE '^(click|release) 1 ' "$E2E_TMP/clicker.out")
    [ "$made" -eq "$count" ] || e2e_fail "the clicker made $made clicks, not $count"
}

# Presses BUTTON on the icon and holds it until e2e_release_button.
e2e_press_on_icon() {
    local window width height x y
    read -r window width height x y < <(e2e_icon) || e2e_fail "no tray icon to press"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) mousedown "$1" ||
        e2e_fail "cannot press button $1"
}

e2e_release_button() { xdotool mouseup "$1" || e2e_fail "cannot release button $1"; }

# ---------------------------------------------------------------------------------------------
# Windows of a process

# Prints a window's _NET_WM_NAME, exactly (xdotool's name search ignores case).
e2e_window_name() {
    xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}

e2e_window_pid() { xprop -id "$1" -notype _NET_WM_PID 2>/dev/null | sed -n 's/^_NET_WM_PID = //p'; }

e2e_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

e2e_override_redirect() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }

# Prints the viewable top-level windows of process PID: the windows of the program's class that
# are children of the root or of a window manager's frame (the tray icon lies deeper).
e2e_windows_of() {
    local pid=$1 window
    for window in $(e2e_window_tree -root | awk -v class="(\"$E2E_APP_NAME\" " \
        '/^     0x/ || /^        0x/ { if (index($0, class)) print $1 }'); do
        [ "$(e2e_window_pid "$window")" = "$pid" ] && e2e_viewable "$window" && echo "$window"
    done
    return 0
}

# Prints the viewable top-level windows of process PID that carry the name NAME exactly.
e2e_windows_named() {
    local pid=$1 name=$2 window
    for window in $(e2e_windows_of "$pid"); do
        [ "$(e2e_window_name "$window")" = "$name" ] && echo "$window"
    done
    return 0
}

e2e_window_named() {
    local windows
    windows=$(e2e_windows_named "$1" "$2")
    [ -n "$windows" ] && echo "${windows%%$'\n'*}"
}

# Waits for the message box of process PID; its window in E2E_BOX.
e2e_wait_box() {
    local pid=$1 what=$2
    e2e_poll 30 e2e_window_named "$pid" "$E2E_TITLE" >/dev/null ||
        e2e_fail "$what: no window captioned '$E2E_TITLE' appeared"
    E2E_BOX=$(e2e_window_named "$pid" "$E2E_TITLE")
}

# Succeeds when the program PID (E2E_PID by default) shows no box.
e2e_no_box() { [ -z "$(e2e_window_named "${1:-$E2E_PID}" "$E2E_TITLE")" ]; }

e2e_expect_no_box() { e2e_no_box || e2e_fail "$1: a box is open"; }

e2e_wait_no_box() { e2e_poll 30 e2e_no_box || e2e_fail "$1: the box did not close"; }

# The text of the box E2E_BOX, as a user copies it: selected with the mouse from its start past its
# end, then Ctrl+C. Needs xclip. With an X authority file, the clipboard is read over a connection
# made with it: a program on an untrusted X connection can hand its clipboard to untrusted ones only.
e2e_box_text() {
    local x y width height
    read -r x y width height _ _ < <(e2e_window_geometry "$E2E_BOX") || return 1
    xdotool mousemove $((x + 62)) $((y + 16)) sleep 0.2 mousedown 1 sleep 0.2 \
        mousemove $((x + 150)) $((y + 40)) sleep 0.2 \
        mousemove $((x + width - 8)) $((y + height - 48)) sleep 0.2 mouseup 1 sleep 0.3 \
        key ctrl+c || e2e_fail "cannot select the box's text"
    env ${1:+XAUTHORITY="$1"} timeout 10 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null
}

# Prints "X Y WIDTH HEIGHT OFFSET_X OFFSET_Y" of a window: its absolute position and size, and its
# offset in its parent (the window manager's frame, whose title bar lies above the window).
e2e_window_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /Relative upper-left X/ { rx = $2 } /Relative upper-left Y/ { ry = $2 }
        /Width/ { w = $2 } /Height/ { h = $2 }
        END { if (w != "") print x + 0, y + 0, w + 0, h + 0, rx + 0, ry + 0 }' | grep .
}

# Presses Return in a window, as a user would after bringing it to the front.
e2e_press_return_in() {
    local window=$1
    xdotool mousemove --window "$window" 20 10
    xdotool windowactivate --sync "$window" 2>/dev/null ||
        xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key Return || e2e_fail "cannot press Return"
}

# A menu that is open: a viewable override-redirect window of process PID that is no tooltip
# (the tray icon itself is not a top-level window).
e2e_popup_menu() {
    local pid=$1 window type
    for window in $(e2e_windows_of "$pid"); do
        e2e_override_redirect "$window" || continue
        type=$(xprop -id "$window" -notype _NET_WM_WINDOW_TYPE 2>/dev/null)
        [[ $type == *TOOLTIP* ]] && continue
        echo "$window"
        return 0
    done
    return 1
}

e2e_open_tray_menu() {
    e2e_click_icon 3
    e2e_poll 20 e2e_popup_menu "$E2E_PID" >/dev/null || e2e_fail "the tray menu did not open"
}

e2e_close_tray_menu() {
    xdotool key Escape
    e2e_poll 20 eval '! e2e_popup_menu '"$E2E_PID"' >/dev/null' ||
        e2e_fail "the tray menu stayed open"
}

# Chooses an item of the tray menu by its access key: c (Configure) or e (Exit).
e2e_choose_in_tray_menu() {
    e2e_open_tray_menu
    xdotool key "$1" || e2e_fail "cannot press $1"
}

# ---------------------------------------------------------------------------------------------
# The receiver

E2E_UDP_URL="udp://$E2E_GROUP:$E2E_PORT?localaddr=127.0.0.1&timeout=10000000"

# Prints "codec width height rate" of the first video stream arriving at the group.
e2e_probe_once() {
    timeout 40 ffprobe -v error -probesize 1000000 -analyzeduration 2000000 \
        -show_entries stream=codec_type,codec_name,width,height,r_frame_rate \
        -of compact=p=0:nk=0 -i "$E2E_UDP_URL" 2>>"$E2E_TMP/ffprobe.log" |
        awk -F'|' '/codec_type=video/ && !found {
            for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
            print v["codec_name"], v["width"], v["height"], v["r_frame_rate"]; found = 1 }' | grep .
}

e2e_probe_stream() {
    local end=$((SECONDS + 90)) found
    while [ "$SECONDS" -lt "$end" ]; do
        found=$(e2e_probe_once) && { echo "$found"; return 0; }
        sleep 0.5
    done
    return 1
}

# Counts the bytes that arrive at the group within SECONDS, into E2E_BYTES. A receiver that
# could not listen fails the test rather than passing for silence.
e2e_receive() {
    local file="$E2E_TMP/received"
    : >"$file"
    timeout "$1" socat -u \
        "UDP4-RECV:$E2E_PORT,ip-add-membership=$E2E_GROUP:127.0.0.1,reuseaddr" \
        "OPEN:$file,creat,trunc" 2>>"$E2E_TMP/socat.log"
    local status=$?
    # 124: still listening when the time was up, as it should be.
    [ "$status" -eq 124 ] || e2e_fail "the receiver (socat) ended with status $status"
    E2E_BYTES=$(stat -c %s "$file")
}

e2e_flowing_now() { e2e_receive 2 && [ "$E2E_BYTES" -gt 0 ]; }
e2e_quiet_now() { e2e_receive 2 && [ "$E2E_BYTES" -eq 0 ]; }

e2e_expect_flowing() {
    e2e_poll 60 e2e_flowing_now || e2e_fail "$1: nothing arrives at $E2E_GROUP:$E2E_PORT"
}

# Allows the sender time to settle, then requires a further stretch of silence.
e2e_expect_quiet() {
    e2e_poll 30 e2e_quiet_now || e2e_fail "$1: datagrams keep arriving at $E2E_GROUP:$E2E_PORT"
    e2e_receive 3
    [ "$E2E_BYTES" -eq 0 ] || e2e_fail "$1: $E2E_BYTES bytes arrived after the stream had stopped"
}

e2e_expect_default_stream() {
    local found
    found=$(e2e_probe_stream) || e2e_fail "$1: ffprobe found no video stream at the group"
    e2e_log "received: $found"
    [ "$found" = "mpeg2video 720 576 25/1" ] ||
        e2e_fail "$1: received '$found', expected 'mpeg2video 720 576 25/1'"
}

# ---------------------------------------------------------------------------------------------
# Tray hosts by name
#
# The desktops' matrix runs the same steps on every tray host through one set of functions per
# host id ID: e2e_host_start_ID starts the host and waits until it shows icons; e2e_host_icon_ID
# prints "X Y WIDTH HEIGHT" of the icon's picture as the host draws it; e2e_host_open_menu_ID
# opens the icon's menu as a user of that desktop does; e2e_host_choose_ID N activates item N of
# the open menu (separators not counted); e2e_host_menu_open_ID tells whether it is open. trayer's
# are here; the desktops' hosts are in hosts/. E2E_HOST names the host of the test.

# A desktop session of the test's own, for hosts that speak D-Bus and for the program started
# after it: HOME and the XDG folders under the test's folder, so that nothing of the machine's
# desktop settings leaks in and nothing is written outside the test, and a session bus whose
# services, started on demand, see them too.
e2e_start_desktop_session() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && return 0
    e2e_require dbus-daemon gdbus
    export HOME="$E2E_TMP/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" \
        XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
    local file="$E2E_TMP/session-bus.address"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$file" \
        >>"$E2E_TMP/dbus.log" 2>&1 &
    e2e_track $!
    e2e_poll 30 grep -qs . "$file" || e2e_fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$file")
}

# Succeeds once a host has registered with the bus's StatusNotifierWatcher.
e2e_sni_host_registered() {
    [ "$(e2e_bus_call org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
        IsStatusNotifierHostRegistered)" = "(<true>,)" ]
}

e2e_host_start_trayer() { e2e_start_tray; }

e2e_host_stop_trayer() {
    kill -TERM "$E2E_TRAYER_PID"
    e2e_poll 30 eval '! e2e_running "$E2E_TRAYER_PID"' || e2e_fail "trayer did not end"
    e2e_poll 30 eval '! e2e_tray_panel >/dev/null' || e2e_fail "trayer's panel did not go away"
}

e2e_host_icon_trayer() {
    local window width height x y
    read -r window width height x y < <(e2e_icon) || return 1
    echo "$((x + (width - 16) / 2)) $((y + (height - 16) / 2)) 16 16"
}

e2e_host_open_menu_trayer() { e2e_open_tray_menu; }

# The program's own menu opens with no item active: the first Down selects the first item.
e2e_host_choose_trayer() {
    local keys=() i
    for ((i = 0; i <= $1; i++)); do keys+=(Down); done
    xdotool key --delay 80 "${keys[@]}" Return || e2e_fail "cannot choose item $1 of the menu"
}

e2e_host_menu_open_trayer() { e2e_popup_menu "$E2E_PID" >/dev/null; }

for e2e_host_file in "$(dirname "${BASH_SOURCE[0]}")"/hosts/*.sh; do
    # shellcheck source=/dev/null
    source "$e2e_host_file"
done
unset e2e_host_file

# Calls the function WHAT of the test's host: e2e_host icon, e2e_host choose 2, ...
e2e_host() {
    local what=$1
    shift
    "e2e_host_${what}_$E2E_HOST" "$@"
}

e2e_tray_picture() {
    local command=$1
    shift
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/tray_picture.py" "$command" "$1" "$2" "$3" \
        "$4" "$E2E_RES" "$E2E_TMP/pictures" "${@:5}" 2>>"$E2E_TMP/tray_picture.log"
}

# Prints "X Y SIZE SIZE" of a tray picture that a host draws inside its own window, searched for
# in the part of the screen X Y WIDTH HEIGHT at each SIZE given.
e2e_find_icon() {
    local x=$1 y=$2 width=$3 height=$4
    shift 4
    e2e_tray_picture find "$x" "$y" "$width" "$height" "$@"
}

# Shown, and still shown a second later: a host may drop an icon it has just drawn and draw it
# again when the program registers it anew.
e2e_host_wait_icon() {
    e2e_poll "${1:-60}" e2e_host_icon_stays || e2e_fail "no icon on $E2E_HOST"
}

e2e_host_icon_stays() {
    e2e_host icon >/dev/null || return 1
    sleep 1
    e2e_host icon >/dev/null
}

# Clicks the icon on the test's host: BUTTON (1 left, 3 right) and COUNT clicks.
e2e_host_click() {
    local button=$1 count=${2:-1} x y width height
    read -r x y width height < <(e2e_host icon) || e2e_fail "no icon on $E2E_HOST to click"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) \
        click --repeat "$count" --delay 120 "$button" || e2e_fail "cannot click the icon"
    # Off the icon, so that no tooltip covers it.
    [ "$button" = 1 ] && xdotool mousemove 500 500
    return 0
}

# A double click on the icon: two left clicks 120 ms apart, or as the host's own function makes
# one where the host decides itself what a double click is.
e2e_host_double_click() {
    if declare -F "e2e_host_double_click_$E2E_HOST" >/dev/null; then
        e2e_host double_click
    else
        e2e_host_click 1 2
    fi
}

# Prints which tray picture (0, 1 or 2) the host draws, "none" without an icon, "unknown" when it
# is none of them.
e2e_host_picture() {
    local box
    box=$(e2e_host icon) || { echo none; return; }
    # shellcheck disable=SC2086
    e2e_tray_picture which $box || echo none
}

e2e_host_picture_is() { [ "$(e2e_host_picture)" = "$1" ]; }

e2e_host_expect_picture() {
    e2e_poll 30 e2e_host_picture_is "$1" ||
        e2e_fail "$2: $E2E_HOST shows picture '$(e2e_host_picture)', expected $1"
}

# ---------------------------------------------------------------------------------------------
# The icon's item on D-Bus (StatusNotifierItem), where the hosts of the desktops read it

e2e_bus_call() {
    local destination=$1 path=$2 method=$3
    shift 3
    timeout 10 gdbus call --session --dest "$destination" --object-path "$path" \
        --method "$method" -- "$@" 2>>"$E2E_TMP/gdbus.log"
}

e2e_bus_has() {
    [ "$(e2e_bus_call org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "$1")" = "(true,)" ]
}

# Prints the bus name of the program's item: of the items the watcher lists, the one whose
# connection belongs to the program's process (a host may register items of its own).
e2e_sni_item() {
    local entry name pid
    for entry in $(e2e_bus_call org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
        RegisteredStatusNotifierItems | grep -oE "'[^']+'" | tr -d "'"); do
        # Watchers list an item as "NAME", "NAME/PATH" or (GNOME's) "NAME@PATH".
        name=${entry%%[/@]*}
        pid=$(e2e_bus_call org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "$name" |
            sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
        [ "$pid" = "$E2E_PID" ] && { echo "$name"; return 0; }
    done
    return 1
}

e2e_sni_property() {
    local item
    item=$(e2e_sni_item) || return 1
    e2e_bus_call "$item" /StatusNotifierItem org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierItem "$1"
}

# A click on the icon, as a host that draws it passes it on.
e2e_sni_activate() {
    local item
    item=$(e2e_sni_item) || e2e_fail "the program has no item to activate"
    e2e_bus_call "$item" /StatusNotifierItem org.kde.StatusNotifierItem.Activate 0 0 >/dev/null ||
        e2e_fail "cannot activate the program's item"
}

# The tooltip's title: the hint.
e2e_sni_hint() {
    e2e_sni_property ToolTip | sed -n "s/^(<('[^']*', @\?a(iiay) \[[^]]*\], '\([^']*\)'.*/\1/p"
}

# The labels of the exported menu, one a line, a separator as an empty line.
e2e_sni_menu_labels() {
    local item path
    item=$(e2e_sni_item) || return 1
    path=$(e2e_sni_property Menu | sed -n "s/^(<objectpath '\([^']*\)'>,)$/\1/p")
    [ -n "$path" ] || return 1
    e2e_bus_call "$item" "$path" com.canonical.dbusmenu.GetLayout 0 -1 "['label', 'type']" |
        grep -oE "<\([0-9]+, \{[^}]*\}" |
        sed -E "/'type': <'separator'>/s/.*//; s/.*'label': <'([^']*)'>.*/\1/"
}

# The hint and the menu's toggle both say what the next click does.
e2e_sni_expect_toggle_texts() {
    local expected=$1 what=$2 hint first
    e2e_poll 10 eval '[ "$(e2e_sni_hint)" = "$expected" ]' ||
        e2e_fail "$what: the hint is '$(e2e_sni_hint)', expected '$expected'"
    first=$(e2e_sni_menu_labels | head -n 1)
    [ "$first" = "${3:-$expected}" ] ||
        e2e_fail "$what: the menu's first item is '$first', expected '${3:-$expected}'"
}
