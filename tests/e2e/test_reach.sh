#!/usr/bin/env bash
# The recipes that reach beyond the room's multicast, each started by a click on the tray icon and
# taken by a real receiver on loopback, in the part E2E_PART names:
#   unicast  UDP to one receiver's address: ffmpeg listens on its port;
#   rtsp     RTSP served by libvlc: ffmpeg asks for the stream over RTP on UDP (libvlc's server
#            refuses RTP inside the RTSP connection: "461 Unsupported transport");
#   rist     RIST pushed to the receiver's address: ffmpeg listens;
#   http     the transport stream served by libvlc over HTTP: ffmpeg connects;
#   hls      HLS segments written into a folder that lighttpd serves: ffmpeg plays the playlist;
#   browser  the same in headless Chromium, played by hls.js from a page beside the playlist;
#   srt      SRT, which libvlc's output connects and then sends nothing on: a warning box says so,
#            and the broadcast runs on.
# Each receiver must decode the screen: its pictures show the desktop's colour.
source "$(dirname "$0")/harness.sh"
e2e_open_x
e2e_require xsetroot ffmpeg
e2e_start_tray

colour="#204080"
xsetroot -solid "$colour" || e2e_fail "cannot colour the desktop"
transcode='#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,high-priority,acodec=mpga}'
folder="$E2E_TMP/hls"
web="$(dirname "$E2E_SCRIPT")/web"

# The option lines of the part's recipe.
recipe_lines() {
    case "$E2E_PART" in
    unicast)
        printf '%s\n' ':screen-fps=6' ':screen-caching=100' \
            "sout=$transcode:std{access=udp{ttl=5},mux=ts,dst=127.0.0.1:5000}" ;;
    rtsp)
        printf '%s\n' ':screen-fps=6' ':screen-caching=100' \
            "sout=${transcode/vcodec=mp2v/vcodec=mpgv}:rtp{sdp=rtsp://:8554/desk}" ;;
    rist)
        printf '%s\n' ':screen-fps=6' ':screen-caching=100' \
            "sout=$transcode:std{access=rist,mux=ts,dst=127.0.0.1:8000}" ;;
    http)
        printf '%s\n' ':screen-fps=6' ':screen-caching=100' \
            "sout=$transcode:std{access=http,mux=ts,dst=:8080/desk.ts}" ;;
    hls | browser)
        printf '%s\n' ':screen-fps=12' ':screen-caching=100' \
            "sout=#transcode{vcodec=h264,venc=x264{keyint=12,bframes=0,preset=veryfast,tune=zerolatency},vb=2000,width=1024,height=768,acodec=mp4a,ab=128}:std{access=livehttp{seglen=1,delsegs=true,numsegs=6,index=$folder/desk.m3u8,index-url=http://127.0.0.1:8080/desk-########.ts},mux=ts{use-key-frames},dst=$folder/desk-########.ts}" ;;
    srt)
        printf '%s\n' ':screen-fps=6' ':screen-caching=100' \
            "sout=$transcode:std{access=srt,mux=ts,dst=127.0.0.1:9000}" ;;
    *) e2e_fail "no part '$E2E_PART'" ;;
    esac
}

# ffmpeg decodes a dozen pictures of the stream at the input it is given (options and URL); prints
# "CODEC WIDTHxHEIGHT R G B", the mean colour of the last one.
receive_pictures() {
    local pictures="$E2E_TMP/pictures.rgb" errors="$E2E_TMP/receiver.err"
    rm -f "$pictures"
    # The flags of "Watching the stream": without them ffmpeg reads 5 MB before its first picture.
    timeout 30 ffmpeg -nostdin -hide_banner -probesize 32 -analyzeduration 0 "$@" -map 0:v:0 -frames:v 12 \
        -vf 'scale=1:1:flags=area,format=rgb24' -f rawvideo "$pictures" 2>"$errors"
    cat "$errors" >>"$E2E_TMP/receiver.log"
    [ "$(stat -c %s "$pictures" 2>/dev/null)" = 36 ] || return 1
    local stream
    # The input's stream, not the output's; with so little probing, ffmpeg may not know its size
    # yet, and then it is asked again.
    stream=$(sed '/^Output #0/q' "$errors" | grep -m 1 -oE 'Video: [a-z0-9]+.*, [0-9]+x[0-9]+') ||
        return 1
    echo "$(awk '{ print $2 }' <<<"$stream") ${stream##*, } $(tail -c 3 "$pictures" | od -An -tu1)"
}

# Fails unless what receive_pictures printed is CODEC at SIZE showing the desktop's colour.
expect_screen() {
    local what=$1 got=$2 codec=$3 size=$4
    e2e_log "$what: $got"
    local found=($got)
    [ "${found[0]} ${found[1]}" = "$codec $size" ] ||
        e2e_fail "$what: the receiver got '$got', not $codec at $size"
    e2e_colours_near "${found[*]:2}" "$colour" ||
        e2e_fail "$what: the pictures show ${found[*]:2}, not the desktop's $colour"
}

# A pushed stream: the receiver listens before the click.
expect_pushed() {
    local what=$1 codec=$2 size=$3
    shift 3
    receive_pictures "$@" >"$E2E_TMP/received.txt" &
    local receiver=$!
    sleep 1
    e2e_click_icon 1
    e2e_expect_picture 2 "$what"
    wait "$receiver" || e2e_fail "$what: the receiver decoded no pictures"
    expect_screen "$what" "$(cat "$E2E_TMP/received.txt")" "$codec" "$size"
}

# A served stream: the receiver asks until the sender's server answers.
expect_served() {
    local what=$1 codec=$2 size=$3
    shift 3
    served_input=("$@")
    e2e_poll 40 receive_served || e2e_fail "$what: the receiver decoded no pictures"
    expect_screen "$what" "$served" "$codec" "$size"
}

receive_served() { served=$(receive_pictures "${served_input[@]}"); }

serve_folder() {
    e2e_require lighttpd
    mkdir -p "$folder"
    cat >"$E2E_TMP/lighttpd.conf" <<EOF
server.document-root = "$folder"
server.bind = "127.0.0.1"
server.port = 8080
server.errorlog = "$E2E_TMP/lighttpd.log"
mimetype.assign = (".m3u8" => "application/vnd.apple.mpegurl", ".ts" => "video/mp2t",
                   ".html" => "text/html", ".js" => "text/javascript")
EOF
    lighttpd -D -f "$E2E_TMP/lighttpd.conf" >>"$E2E_TMP/lighttpd.log" 2>&1 &
    e2e_track $!
    e2e_poll 30 eval 'echo >/dev/tcp/127.0.0.1/8080' 2>/dev/null || e2e_fail "lighttpd does not listen"
}

# The last picture headless Chromium reported: "MEDIA_TIME R G B".
browser_picture() { grep -oE 'BFDESKCAST picture [0-9.]+ [0-9]+ [0-9]+ [0-9]+' "$E2E_TMP/chromium.log" | tail -n 1 | cut -d' ' -f3-; }

browser_played() {
    local picture
    picture=($(browser_picture))
    [ "${#picture[@]}" -eq 4 ] && awk -v t="${picture[0]}" 'BEGIN { exit !(t >= 2) }' &&
        e2e_colours_near "${picture[*]:1}" "$colour"
}

recipe_lines | sed 's/$/\r/' >"$E2E_APP_DIR/cfg.ini"
[ "$E2E_PART" = hls ] || [ "$E2E_PART" = browser ] && serve_folder
e2e_start_program
e2e_wait_icon

case "$E2E_PART" in
unicast) expect_pushed "unicast UDP" mpeg2video 720x576 -i 'udp://@:5000' ;;
rist) expect_pushed "RIST" mpeg2video 720x576 -i 'rist://@:8000' ;;
rtsp)
    e2e_click_icon 1
    e2e_expect_picture 2 "RTSP"
    # RTP carries no picture size: ffmpeg must read on to a sequence header (once a group of
    # pictures), which the receiver's short probe may miss on a busy machine.
    expect_served "RTSP" mpeg2video 720x576 -rtsp_transport udp -probesize 1000000 \
        -analyzeduration 2000000 -i rtsp://127.0.0.1:8554/desk
    ;;
http)
    e2e_click_icon 1
    e2e_expect_picture 2 "HTTP"
    expect_served "HTTP" mpeg2video 720x576 -i http://127.0.0.1:8080/desk.ts
    ;;
hls)
    e2e_click_icon 1
    e2e_expect_picture 2 "HLS"
    expect_served "HLS" h264 1024x768 -live_start_index -1 -i http://127.0.0.1:8080/desk.m3u8
    ;;
browser)
    e2e_require chromium
    [ -r "$web/node_modules/hls.js/dist/hls.min.js" ] ||
        e2e_fail "hls.js is not installed in $web (scripts/install-deps.sh test installs it)"
    cp "$web/hls_player.html" "$folder/index.html" && cp "$web/node_modules/hls.js/dist/hls.min.js" "$folder/" ||
        e2e_fail "cannot put the player beside the playlist"
    e2e_click_icon 1
    e2e_expect_picture 2 "HLS in a browser"
    # As a viewer who opens the page once the broadcast runs: hls.js gives up on a playlist that
    # is not there yet.
    e2e_poll 30 grep -qs '\.ts$' "$folder/desk.m3u8" || e2e_fail "HLS in a browser: no playlist"
    # Chromium runs without its sandbox, which needs privileges the test's namespaces lack.
    chromium --headless=new --no-sandbox --disable-gpu --mute-audio --no-first-run \
        --autoplay-policy=no-user-gesture-required --user-data-dir="$E2E_TMP/chromium-profile" \
        --enable-logging=stderr --v=0 http://127.0.0.1:8080/index.html \
        >/dev/null 2>>"$E2E_TMP/chromium.log" &
    e2e_track $!
    e2e_poll 60 browser_played ||
        e2e_fail "HLS in a browser: the page's last picture is '$(browser_picture)', not 2 s of the desktop's $colour"
    e2e_log "HLS in a browser: the page shows $(browser_picture) (media time, colour)"
    ;;
srt)
    e2e_require xclip openbox
    e2e_start_wm
    e2e_click_icon 1
    e2e_wait_box "$E2E_PID" "SRT"
    text=$(e2e_box_text)
    e2e_log "SRT: $text"
    [[ $text == "The broadcast runs, but receivers get nothing over SRT"* ]] ||
        e2e_fail "SRT: the box says '$text'"
    e2e_expect_picture 2 "SRT, its box open"
    e2e_press_return_in "$E2E_BOX"
    ;;
esac

e2e_click_icon 1
e2e_expect_picture 1 "stop"
[ "$E2E_PART" = hls ] || [ "$E2E_PART" = browser ] &&
    { e2e_poll 20 eval '! ls "$folder"/desk-*.ts >/dev/null 2>&1' || e2e_fail "the stop left segments in the folder"; }
e2e_running "$E2E_PID" || e2e_fail "the program ended on its own"
