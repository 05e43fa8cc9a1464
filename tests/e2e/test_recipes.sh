#!/usr/bin/env bash
# One option set of docs/recipes.md (E2E_RECIPE, a name of bench/recipes.py, where the sets are
# kept), broadcast by the program from a click on its tray icon, and watched in turn by each
# receiver a user would watch with: VLC with the README's network cache, ffmpeg with ffplay's
# low-delay flags, GStreamer, mpv, and a receiver that takes each datagram alone as set-top boxes
# do. Each one joins the running stream and must decode pictures; the last must lose nothing.
source "$(dirname "$0")/harness.sh"
e2e_enter_namespaces
e2e_require cvlc ffmpeg gst-launch-1.0 mpv unshare
RECIPES="$(dirname "$E2E_SCRIPT")/../../bench/recipes.py"
DATAGRAM_RECEIVER="${E2E_BUILD_DIR:-$(dirname "$E2E_BUILT_EXE")}/tests/e2e/datagram_receiver"
[ -x "$DATAGRAM_RECEIVER" ] || e2e_fail "no built datagram_receiver at $DATAGRAM_RECEIVER"
e2e_begin
e2e_start_x
e2e_start_tray

mapfile -t lines < <(/usr/bin/python3 "$RECIPES" lines "$E2E_RECIPE") ||
    e2e_fail "no option set named '$E2E_RECIPE'"
url=$(/usr/bin/python3 "$RECIPES" url "$E2E_RECIPE")
rate=$(printf '%s\n' "${lines[@]}" | sed -n 's/^:screen-fps=//p')
# Seconds each receiver watches, and the pictures it must decode in them: two seconds' worth,
# so that one that joins, waits for a key picture and then keeps up passes.
WATCH_SECONDS=5
PICTURES=$((2 * rate))
e2e_log "recipe '$E2E_RECIPE' at $rate pictures a second, received at $url"
printf '%s\r\n' "${lines[@]}" >"$E2E_APP_DIR/cfg.ini"

e2e_start_program
e2e_wait_icon
e2e_click_icon 1
e2e_expect_picture 2 "the click that starts '$E2E_RECIPE'"
e2e_expect_flowing "the broadcast of '$E2E_RECIPE'"

# The pictures a decoder's last progress line counts.
decoded_by_ffmpeg() { tr '\r' '\n' <"$1" | sed -n 's/^frame= *\([0-9]*\).*/\1/p' | tail -n 1; }

# cvlc refuses root: it runs as nobody, in a user namespace of its own inside the test's. Its
# remote-control interface reports what it decoded and showed once it has watched.
receive_vlc() {
    local home="$E2E_TMP/vlc-home" log="$E2E_TMP/vlc.log"
    mkdir -p "$home"
    { sleep "$WATCH_SECONDS"; echo stats; sleep 1; echo quit; } |
        HOME="$home" timeout $((WATCH_SECONDS + 15)) unshare --user --map-user=65534 \
            --map-group=65534 cvlc -I rc --rc-fake-tty --vout=dummy --no-audio \
            --network-caching=100 "$url" >"$log" 2>&1
    local decoded shown
    decoded=$(sed -n 's/.*video decoded *: *\([0-9]*\).*/\1/p' "$log")
    shown=$(sed -n 's/.*frames displayed *: *\([0-9]*\).*/\1/p' "$log")
    e2e_log "VLC: ${decoded:-no} pictures decoded, ${shown:-no} shown"
    [ "${decoded:-0}" -ge "$PICTURES" ] && [ "${shown:-0}" -ge "$rate" ] ||
        e2e_fail "VLC decoded ${decoded:-no} and showed ${shown:-no} pictures of '$E2E_RECIPE'" \
            "in ${WATCH_SECONDS}s, expected at least $PICTURES and $rate"
}

receive_ffmpeg() {
    local log="$E2E_TMP/ffmpeg.log"
    timeout $((WATCH_SECONDS + 15)) ffmpeg -nostdin -hide_banner -flags low_delay -probesize 32 \
        -analyzeduration 0 -i "$url" -frames:v "$PICTURES" -f null - >"$log" 2>&1 ||
        e2e_fail "ffmpeg did not decode $PICTURES pictures of '$E2E_RECIPE'"
    e2e_log "ffmpeg: $(decoded_by_ffmpeg "$log") pictures decoded"
}

# The pipeline ends once the pictures have passed the decoder.
receive_gstreamer() {
    local source="udp://${url#udp://@}"
    [ "${url#udp://@:}" != "$url" ] && source="udp://0.0.0.0:${url#udp://@:}"
    timeout $((WATCH_SECONDS + 15)) gst-launch-1.0 -q udpsrc uri="$source" ! tsdemux ! \
        decodebin ! identity eos-after="$PICTURES" ! fakesink >"$E2E_TMP/gstreamer.log" 2>&1 ||
        e2e_fail "GStreamer did not decode $PICTURES pictures of '$E2E_RECIPE'"
    e2e_log "GStreamer: $PICTURES pictures decoded"
}

# mpv names its video output once decoded pictures reach it, and ends after the pictures asked.
receive_mpv() {
    local log="$E2E_TMP/mpv.log"
    HOME="$E2E_TMP" timeout $((WATCH_SECONDS + 15)) mpv --no-config --vo=null --ao=null \
        --frames="$PICTURES" "$url" >"$log" 2>&1 ||
        e2e_fail "mpv did not decode $PICTURES pictures of '$E2E_RECIPE'"
    grep -q "VO: \[null\]" "$log" || e2e_fail "mpv showed no picture of '$E2E_RECIPE'"
    e2e_log "mpv: $PICTURES pictures decoded"
}

# What it takes goes on to a decoder, as a set-top box's would.
receive_datagrams() {
    local log="$E2E_TMP/datagram_receiver.log" decoder_log="$E2E_TMP/datagram_decoder.log"
    "$DATAGRAM_RECEIVER" "$E2E_PORT" "$E2E_GROUP" "$WATCH_SECONDS" --forward 2>"$log" |
        ffmpeg -nostdin -hide_banner -f mpegts -i pipe:0 -f null - >"$decoder_log" 2>&1
    local tally decoded
    tally=$(grep '^datagrams=' "$log")
    decoded=$(decoded_by_ffmpeg "$decoder_log")
    e2e_log "per-datagram receiver: $tally; ${decoded:-no} pictures decoded"
    [[ $tally == *" lost_percent=0.00 continuity_errors=0 "* ]] ||
        e2e_fail "a receiver that takes each datagram alone lost part of '$E2E_RECIPE': $tally"
    [ "${decoded:-0}" -ge "$PICTURES" ] ||
        e2e_fail "the per-datagram receiver's decoder got ${decoded:-no} pictures, expected" \
            "at least $PICTURES"
}

# One after another: the system hands a datagram sent to an address to one listener only.
for receiver in vlc ffmpeg gstreamer mpv datagrams; do
    "receive_$receiver"
done

e2e_running "$E2E_PID" || e2e_fail "the program ended during the broadcast"
e2e_expect_picture_still 2 "after every receiver had watched"
