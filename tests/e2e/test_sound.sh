#!/usr/bin/env bash
# The desktop's sound, with the default lines and the two lines of the sound recipe, in the part
# E2E_PART names:
#   x11      without a sound server a left click broadcasts the picture alone and a warning box
#            says that the broadcast runs without sound; with a headless PipeWire started then (its
#            pulse server, a null sink as the default output, a 440 Hz tone playing into it) the
#            next click broadcasts the tone: the receiver decodes it at its frequency and level,
#            and no box opens;
#   wayland  the same sound with the picture of a Wayland desktop (sway) shared through the
#            ScreenCast portal, on the desktop's own PipeWire.
source "$(dirname "$0")/harness.sh"
if [ "$E2E_PART" = wayland ]; then
    e2e_sway_enter_namespaces
    e2e_sway_begin
else
    e2e_enter_namespaces
    e2e_begin
fi
e2e_require xclip openbox pipewire wireplumber pipewire-pulse pactl paplay sox ffmpeg
e2e_start_x
e2e_start_tray

sound_line=':input-slave=pulse://@DEFAULT_MONITOR@'
printf '%s\r\n' ':screen-fps=6' ':screen-caching=100' \
    'sout=#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,high-priority,acodec=mpga}:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:5000}' \
    ':clock-synchro=0' "$sound_line" >"$E2E_APP_DIR/cfg.ini"
# The sound server is found through the runtime folder alone.
unset PULSE_SERVER PIPEWIRE_REMOTE


# Prints the codec types of the streams in the recording, one a line.
stream_types() {
    ffprobe -v error -show_entries stream=codec_type -of default=nw=1:nk=1 "$E2E_TMP/received" \
        2>>"$E2E_TMP/ffprobe.log"
}

# The sound server of a desktop session, in the runtime folder the program was given: PipeWire's
# pulse server, with a null sink as the default output and the tone playing into it.
start_sound_server() {
    pipewire-pulse >>"$E2E_TMP/pipewire-pulse.log" 2>&1 &
    e2e_track $!
    e2e_poll 30 eval 'pactl info >/dev/null 2>&1' || e2e_fail "pipewire-pulse does not answer"
    pactl load-module module-null-sink sink_name=desk >/dev/null || e2e_fail "no null sink"
    e2e_poll 30 eval 'pactl set-default-sink desk 2>/dev/null' || e2e_fail "the null sink is not the default"
    # 0.3 of full scale: -13.5 dBFS RMS. In stereo, as the sink: PipeWire plays a mono file 3 dB
    # louder into each channel.
    sox -q -n -r 48000 -c 2 "$E2E_TMP/tone.wav" synth 60 sine 440 vol 0.3 || e2e_fail "sox made no tone"
    paplay "$E2E_TMP/tone.wav" >>"$E2E_TMP/paplay.log" 2>&1 &
    e2e_track $!
    e2e_poll 30 eval 'pactl list short sink-inputs | grep -q .' || e2e_fail "the tone does not play"
}

if [ "$E2E_PART" = wayland ]; then
    e2e_sway_start
    start_sound_server
    e2e_start_program
    e2e_wait_icon
else
    e2e_start_wm
    e2e_start_program
    e2e_wait_icon
    e2e_click_icon 1
    e2e_wait_box "$E2E_PID" "a start without a sound server"
    text=$(e2e_box_text)
    e2e_log "without a sound server: $text"
    [[ $text == *"The broadcast runs without sound"*"pulse://@DEFAULT_MONITOR@"* ]] ||
        e2e_fail "without a sound server, the box says '$text'"
    e2e_expect_picture 2 "a start without a sound server, its box open"
    e2e_receive 4
    types=$(stream_types | sort -u | xargs)
    [ "$types" = video ] ||
        e2e_fail "without a sound server the receiver got '$types', not the picture alone"
    e2e_press_return_in "$E2E_BOX"
    e2e_wait_no_box "the warning"
    e2e_click_icon 1
    e2e_expect_picture 1 "stop"
    e2e_expect_quiet "stop"

    # As the Wayland desktop's, on a session bus of its own (WirePlumber ends without one).
    e2e_start_desktop_session
    e2e_sway_start_pipewire
    start_sound_server
fi

e2e_click_icon 1
e2e_expect_picture 2 "a start with the sound server"
e2e_expect_flowing "a start with the sound server"
e2e_receive 6
types=$(stream_types | sort -u | xargs)
[ "$types" = "audio video" ] || e2e_fail "with the sound server the receiver got '$types'"
tone=$(ffmpeg -nostdin -v error -i "$E2E_TMP/received" -map 0:a:0 -af 'pan=mono|c0=c0' \
    -ar 48000 -f f32le - 2>>"$E2E_TMP/ffmpeg.log" | /usr/bin/python3 "$(dirname "$E2E_SCRIPT")/tone_of.py" 2) ||
    e2e_fail "the receiver decoded too little sound"
e2e_log "the receiver hears: $tone (Hz, dBFS)"
read -r hertz level <<<"$tone"
awk -v f="$hertz" -v l="$level" 'BEGIN { exit !(f > 435 && f < 445 && l > -15 && l < -12) }' ||
    e2e_fail "the receiver hears $hertz Hz at $level dBFS, not the tone of 440 Hz at -13.5 dBFS"
e2e_expect_no_box "while the sound is broadcast"
if [ "$E2E_PART" = wayland ]; then
    e2e_expect_picture_colours "the sound with the Wayland desktop" 1 1 "$E2E_SWAY_BACKGROUND"
fi
