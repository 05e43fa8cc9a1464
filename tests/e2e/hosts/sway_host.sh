# A Wayland desktop for the tests of the capture through the ScreenCast portal: sourced after
# harness.sh.
#
# sway 1.7 on its headless output HEADLESS-1 (1280x720, software rendering, no XWayland) with a
# background of one known colour, PipeWire with WirePlumber, and xdg-desktop-portal with the
# wlroots backend set to share HEADLESS-1 without asking, or with a stand-in backend that refuses.
# All of it runs on the test's own session bus and runtime folder, inside the test's namespaces.
#
# sway refuses to run as root, and the program must be the same user as the desktop it captures
# (the session bus and PipeWire are per user), so the whole test runs as one unprivileged user:
# enter with e2e_sway_enter_namespaces and begin with e2e_sway_begin.

E2E_SWAY_OUTPUT=HEADLESS-1
E2E_SWAY_WIDTH=1280
E2E_SWAY_HEIGHT=720
E2E_SWAY_BACKGROUND="#204080"
# When the tests are started as root they run as nobody.
E2E_SWAY_ROOT_DROPS_TO=65534

# Like e2e_enter_namespaces, then the test runs again as an unprivileged user, still the first
# process of its PID namespace. Started as root: namespaces without a user namespace, then
# nobody. Started as a user: the harness's user namespace with that user as root, then a user
# namespace inside it in which the user is itself again.
e2e_sway_enter_namespaces() {
    local again=(bash "$E2E_SCRIPT" "$E2E_BUILT_EXE" "$E2E_RES")
    case "${E2E_IN_NAMESPACE:-}" in
    "")
        e2e_require unshare ip setpriv
        local user=(--user --map-root-user)
        [ "$(id -u)" -eq 0 ] && user=()
        E2E_IN_NAMESPACE=set-up E2E_SWAY_USER="$(id -u):$(id -g)" exec unshare "${user[@]}" \
            --net --mount --pid --fork --kill-child --mount-proc "${again[@]}"
        e2e_fail "cannot enter namespaces of its own"
        ;;
    set-up)
        ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo ||
            e2e_fail "cannot route multicast over loopback in the private namespace"
        local uid=${E2E_SWAY_USER%:*} gid=${E2E_SWAY_USER#*:}
        [ "$uid" -eq 0 ] && uid=$E2E_SWAY_ROOT_DROPS_TO gid=$E2E_SWAY_ROOT_DROPS_TO
        # The test's user may write in the artifacts' folder, but not remove it.
        if [ -n "${E2E_ARTIFACTS:-}" ]; then
            rm -rf "$E2E_ARTIFACTS" && mkdir -p "$E2E_ARTIFACTS" &&
                chown "$uid:$gid" "$E2E_ARTIFACTS" || e2e_fail "cannot make $E2E_ARTIFACTS"
        fi
        if [ "${E2E_SWAY_USER%:*}" -eq 0 ]; then
            E2E_IN_NAMESPACE=dropped exec setpriv --reuid="$uid" --regid="$gid" --clear-groups \
                --inh-caps=-all --bounding-set=-all "${again[@]}"
        else
            E2E_IN_NAMESPACE=dropped exec unshare --user --map-user="$uid" --map-group="$gid" \
                "${again[@]}"
        fi
        e2e_fail "cannot run as an unprivileged user"
        ;;
    esac
    [ "$(id -u)" -ne 0 ] || e2e_fail "the test still runs as root"
}

# Where the Wayland tests' own programs were built (tests/e2e/wayland in the build folder).
e2e_sway_part() {
    local part="${E2E_BUILD_DIR:-$(dirname "$E2E_BUILT_EXE")}/tests/e2e/wayland/$1"
    [ -e "$part" ] || e2e_fail "the test's $1 is not built: no $part"
    echo "$part"
}

# e2e_begin, as the unprivileged user, with the tools of the Wayland desktop.
e2e_sway_begin() {
    # The artifacts' folder was emptied before the drop; e2e_begin would try to remove it.
    E2E_ARTIFACTS='' e2e_begin
    e2e_require sway swaymsg swaybg grim pipewire wireplumber pw-cli dbus-daemon gdbus ffmpeg
    local program
    for program in xdg-desktop-portal xdg-desktop-portal-wlr; do
        [ -x "/usr/libexec/$program" ] || e2e_fail "required program $program is not installed"
    done
    E2E_SWAY_STARTED=$SECONDS
}

# Starts sway on the test's session bus (started here if there is none yet); CONFIG_LINES are
# added to its configuration. Exports WAYLAND_DISPLAY, SWAYSOCK and what tells the program that
# it runs in a Wayland session of sway.
e2e_sway_start_compositor() {
    e2e_start_desktop_session
    local config="$E2E_TMP/sway.conf" line
    {
        echo "output $E2E_SWAY_OUTPUT resolution ${E2E_SWAY_WIDTH}x$E2E_SWAY_HEIGHT" \
            "position 0 0 bg $E2E_SWAY_BACKGROUND solid_color"
        echo "default_border none"
        echo "default_floating_border none"
        echo "floating_minimum_size 1 x 1"
        echo "xwayland disable"
        for line in "$@"; do echo "$line"; done
    } >"$config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$config" >>"$E2E_TMP/sway.log" 2>&1 &
    E2E_SWAY_PID=$!
    e2e_track "$E2E_SWAY_PID"
    e2e_poll 30 e2e_sway_socket >/dev/null || e2e_fail "sway made no Wayland socket"
    export WAYLAND_DISPLAY SWAYSOCK="$XDG_RUNTIME_DIR/sway-ipc.$(id -u).$E2E_SWAY_PID.sock"
    WAYLAND_DISPLAY=$(e2e_sway_socket)
    e2e_poll 30 e2e_sway_output_active || e2e_fail "sway shows no $E2E_SWAY_OUTPUT"
    export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
}

e2e_sway_socket() {
    local socket
    for socket in "$XDG_RUNTIME_DIR"/wayland-[0-9]*; do
        [[ $socket == *.lock ]] || [ ! -S "$socket" ] || { basename "$socket"; return 0; }
    done
    return 1
}

e2e_sway_output_active() {
    swaymsg -t get_outputs 2>/dev/null | grep -q "\"name\": \"$E2E_SWAY_OUTPUT\""
}

# PipeWire, and WirePlumber to connect the streams.
e2e_sway_start_pipewire() {
    pipewire >>"$E2E_TMP/pipewire.log" 2>&1 &
    E2E_PIPEWIRE_PID=$!
    e2e_track "$E2E_PIPEWIRE_PID"
    e2e_poll 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" || e2e_fail "PipeWire made no socket"
    wireplumber >>"$E2E_TMP/wireplumber.log" 2>&1 &
    E2E_WIREPLUMBER_PID=$!
    e2e_track "$E2E_WIREPLUMBER_PID"
    e2e_poll 30 e2e_sway_pipewire_client WirePlumber || e2e_fail "WirePlumber did not connect"
}

e2e_sway_pipewire_client() {
    timeout 5 pw-cli list-objects Client 2>/dev/null | grep -q "application.name = \"$1\""
}

# The portal's wlroots backend, sharing HEADLESS-1 without asking. On a machine without a GPU it
# needs the shim preloaded (see wayland/xdpw_shm_shim.cpp).
e2e_sway_start_wlr_backend() {
    local config="$E2E_TMP/xdpw.conf" shim=""
    printf '%s\n' "[screencast]" "chooser_type=none" "output_name=$E2E_SWAY_OUTPUT" >"$config"
    [ -e /dev/dri ] || shim=$(e2e_sway_part xdpw_shm_shim.so)
    LD_PRELOAD=$shim /usr/libexec/xdg-desktop-portal-wlr -r -c "$config" \
        >>"$E2E_TMP/xdpw.log" 2>&1 &
    E2E_XDPW_PID=$!
    e2e_track "$E2E_XDPW_PID"
    e2e_poll 30 e2e_bus_has org.freedesktop.impl.portal.desktop.wlr ||
        e2e_fail "xdg-desktop-portal-wlr did not take its name on the bus"
}

# The stand-in backend (wayland/portal_standin.cpp) with its arguments: the answers to
# SelectSources and Start, and "held" for a Start answered at e2e_sway_release_standin. A
# stand-in already running is ended first. The portal's frontend finds only this backend.
e2e_sway_start_standin() {
    [ -n "${E2E_STANDIN_PID:-}" ] && e2e_stop_pid "$E2E_STANDIN_PID"
    export XDG_DESKTOP_PORTAL_DIR="$E2E_TMP/portals"
    mkdir -p "$XDG_DESKTOP_PORTAL_DIR"
    printf '%s\n' "[portal]" "DBusName=org.freedesktop.impl.portal.desktop.standin" \
        "Interfaces=org.freedesktop.impl.portal.ScreenCast;" "UseIn=sway" \
        >"$XDG_DESKTOP_PORTAL_DIR/standin.portal"
    "$(e2e_sway_part portal_standin)" "$@" >>"$E2E_TMP/standin.log" 2>&1 &
    E2E_STANDIN_PID=$!
    e2e_track "$E2E_STANDIN_PID"
    e2e_poll 30 e2e_bus_has org.freedesktop.impl.portal.desktop.standin ||
        e2e_fail "the stand-in portal did not take its name on the bus"
}

e2e_sway_release_standin() { kill -USR1 "$E2E_STANDIN_PID" || e2e_fail "no stand-in portal"; }

# The portal's frontend, after its backend: a backend that the frontend had to start itself would
# get the bus's environment.
e2e_sway_start_portal() {
    /usr/libexec/xdg-desktop-portal -r -v >>"$E2E_TMP/portal.log" 2>&1 &
    e2e_track $!
    e2e_poll 30 e2e_bus_has org.freedesktop.portal.Desktop ||
        e2e_fail "xdg-desktop-portal did not take its name on the bus"
    e2e_log "Wayland desktop ready in $((SECONDS - E2E_SWAY_STARTED)) s"
}

# The whole desktop, sharing the screen when asked.
e2e_sway_start() {
    e2e_sway_start_compositor "$@"
    e2e_sway_start_damage
    e2e_sway_start_pipewire
    e2e_sway_start_wlr_backend
    e2e_sway_start_portal
}

# xdg-desktop-portal-wlr sends a frame only once something on the screen has changed: a capture
# whose first frame came before its stream could take it waits for the next, which a still test
# desktop never gives. So a dot of the background's colour in the bottom right corner draws itself
# again and again (see wayland/colour_window.cpp), which changes no colour on the screen. The
# test's full-screen windows hide it, and draw themselves again in the same way.
e2e_sway_start_damage() {
    QT_QPA_PLATFORM=wayland "$(e2e_sway_part colour_window)" --size 1x1 "$E2E_SWAY_BACKGROUND" \
        >>"$E2E_TMP/damage-dot.log" 2>&1 &
    local pid=$!
    e2e_track "$pid"
    e2e_poll 30 e2e_sway_window_named "$pid" colour_window >/dev/null ||
        e2e_fail "the dot that keeps the screen damaged did not show"
    swaymsg "[pid=$pid] move absolute position $((E2E_SWAY_WIDTH - 1)) $((E2E_SWAY_HEIGHT - 1))" \
        >/dev/null || e2e_fail "cannot move the dot that keeps the screen damaged to its corner"
}

# A full-screen window of the colours given (see wayland/colour_window.cpp), on the Wayland
# desktop; waits until the point X,Y of the screen shows COLOUR.
e2e_sway_show_window() {
    local x=$1 y=$2 colour=$3
    shift 3
    QT_QPA_PLATFORM=wayland "$(e2e_sway_part colour_window)" "$@" \
        >>"$E2E_TMP/colour-window.log" 2>&1 &
    E2E_WINDOW_PID=$!
    e2e_track "$E2E_WINDOW_PID"
    e2e_poll 30 e2e_sway_screen_shows "$x" "$y" "$colour" || e2e_fail \
        "the screen shows $(e2e_sway_screen_at "$x" "$y") at $x,$y, not the window's $colour"
}

# "R G B" of the point X,Y of the Wayland screen.
e2e_sway_screen_at() {
    timeout 10 grim -t ppm -g "$1,$2 1x1" - 2>>"$E2E_TMP/grim.log" | tail -c 3 | od -An -tu1 |
        xargs
}

e2e_sway_screen_shows() { e2e_colours_near "$(e2e_sway_screen_at "$1" "$2")" "$3"; }

# "R G B" of each pixel, row by row, of one key picture of the broadcast scaled to WIDTH x HEIGHT
# by averaging: each pixel the mean colour of its part of the picture.
e2e_picture_colours() {
    local width=$1 height=$2
    timeout 40 ffmpeg -nostdin -v error -probesize 100000 -analyzeduration 500000 \
        -skip_frame nokey -i "$E2E_UDP_URL" -frames:v 1 \
        -vf "format=rgb24,scale=$width:$height:flags=area" -f rawvideo - \
        2>>"$E2E_TMP/ffmpeg.log" | od -An -v -tu1 | xargs -n 3 | grep .
}

# Succeeds when the colours "R G B ..." are those given as #RRGGBB, one for each, within the
# difference that the encoding makes.
e2e_colours_near() {
    local found=($1) expected
    shift
    [ "${#found[@]}" -eq $(($# * 3)) ] || return 1
    local i=0 c channel
    for expected in "$@"; do
        for channel in 1 3 5; do
            c=$((16#${expected:channel:2} - found[i++]))
            [ "${c#-}" -le 24 ] || return 1
        done
    done
}

# Succeeds when a key picture of the broadcast, scaled to WIDTH x HEIGHT, shows the COLOURS
# (#RRGGBB, one for each pixel, row by row); what it shows in E2E_PICTURE.
e2e_picture_shows() {
    local width=$1 height=$2
    shift 2
    E2E_PICTURE=$(e2e_picture_colours "$width" "$height" | xargs)
    e2e_colours_near "$E2E_PICTURE" "$@"
}

e2e_expect_picture_colours() {
    local what=$1
    shift
    e2e_poll 40 e2e_picture_shows "$@" ||
        e2e_fail "$what: the broadcast shows '$E2E_PICTURE' at $1x$2, expected ${*:3}"
    e2e_log "$what: the broadcast shows $E2E_PICTURE"
}

# Pictures per second in the video that arrives at the group within SECONDS.
e2e_pictures_per_second() {
    local seconds=$1
    e2e_receive "$seconds"
    ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 \
        "$E2E_TMP/received" 2>>"$E2E_TMP/ffprobe.log" |
        awk -v seconds="$seconds" '/^([0-9]|N\/A)/ { n++ } END { printf "%.1f\n", n / seconds }'
}

# Prints the id of the Wayland window of process PID titled NAME, as sway lists it.
e2e_sway_window_named() {
    swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def nodes(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from nodes(child)
for node in nodes(json.load(sys.stdin)):
    if node.get("pid") == int(sys.argv[1]) and node.get("name") == sys.argv[2]:
        print(node["id"])
        break
else:
    sys.exit(1)' "$1" "$2"
}

# ---------------------------------------------------------------------------------------------
# swaybar: sway's own bar as the tray host of a desktop without X. Its tray draws the
# StatusNotifierItems' icons (16 px, at the right end of a bar at the top), and it is the bus's
# StatusNotifierWatcher too. The headless desktop has no pointer: the test clicks with the item's
# Activate over D-Bus, as the bar passes a click on.

e2e_host_start_swaybar() {
    e2e_sway_start "bar {" "position top" "workspace_buttons no" "tray_output *" "}"
    e2e_poll 30 e2e_sni_host_registered || e2e_fail "swaybar registered no StatusNotifierHost"
}

e2e_host_icon_swaybar() {
    e2e_sni_item >/dev/null || return 1
    e2e_find_icon 0 0 "$E2E_SWAY_WIDTH" 40 16
}
