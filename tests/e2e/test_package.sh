#!/usr/bin/env bash
# The Debian package: it builds, passes lintian and AppStream's own checks, its licence file is
# complete, and everything in it states the project's version; it names the run-time packages
# the program needs and they resolve;
# unpacked into a folder of its own, its files lie where desktops look for them; the menu entry's
# command starts the installed program, whose icon docks and whose click broadcasts; and the
# installed copy saves cfg.ini in the user's configuration folder and reads it at its next start.
source "$(dirname "$0")/harness.sh"
e2e_enter_namespaces
e2e_begin
e2e_require cpack dpkg-deb apt-get openbox lintian appstreamcli dpkg-parsechangelog
[ -f "${E2E_BUILD_DIR:-}/CPackConfig.cmake" ] || e2e_fail "no build folder with a package set-up"

app_id=com.brightfold.BFDeskcast
(cd "$E2E_TMP" && cpack --config "$E2E_BUILD_DIR/CPackConfig.cmake" -B "$E2E_TMP/deb") \
    >>"$E2E_TMP/cpack.log" 2>&1 || e2e_fail "cpack could not build the package"
deb=$(ls "$E2E_TMP"/deb/bfdeskcast_*_*.deb 2>/dev/null)
[ -f "$deb" ] || e2e_fail "no bfdeskcast_*.deb was built"

depends=$(dpkg-deb -f "$deb" Depends)
e2e_log "Depends: $depends"
for package in libvlc5 vlc-plugin-base vlc-plugin-access-extra qt6-qpa-plugins qt6-wayland \
    libpipewire-0.3-0 libqt6widgets6; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || e2e_fail "the package does not depend on $package"
done
(cd "$E2E_TMP/deb" && apt-get install --simulate "./$(basename "$deb")") >"$E2E_TMP/apt.log" 2>&1 ||
    e2e_fail "apt cannot resolve the package's dependencies"
grep -q '^Inst bfdeskcast ' "$E2E_TMP/apt.log" || e2e_fail "apt would not install the package"

root="$E2E_TMP/root"
dpkg -x "$deb" "$root" || e2e_fail "dpkg cannot unpack the package"
share="$root/usr/share"
entry="$share/applications/$app_id.desktop"
[ -x "$root/usr/bin/bfdeskcast" ] || e2e_fail "no program in /usr/bin"
[ -f "$entry" ] || e2e_fail "no menu entry in /usr/share/applications"
[ -f "$share/metainfo/$app_id.metainfo.xml" ] || e2e_fail "no AppStream file in /usr/share/metainfo"
doc="$share/doc/bfdeskcast"
[ -f "$doc/README.md" ] || e2e_fail "no README in /usr/share/doc/bfdeskcast"

lintian --fail-on error,warning "$deb" >"$E2E_TMP/lintian.log" 2>&1 ||
    e2e_fail "lintian finds faults in the package: $(grep -E '^[EW]: ' "$E2E_TMP/lintian.log")"
appstreamcli validate --no-net --strict "$share/metainfo/$app_id.metainfo.xml" \
    >"$E2E_TMP/appstream.log" 2>&1 || e2e_fail "the packaged AppStream file is not valid"
/usr/bin/python3 "$(dirname "$E2E_SCRIPT")/copyright_complete.py" "$doc/copyright" \
    2>"$E2E_TMP/copyright.log" || e2e_fail "the copyright file: $(cat "$E2E_TMP/copyright.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$E2E_BUILD_DIR/CMakeCache.txt")
bash "$(dirname "$E2E_SCRIPT")/../versions_agree.sh" "$version" \
    "the package" "dpkg-deb -f '$deb' Version" \
    "its changelog" "zcat '$doc/changelog.gz' | dpkg-parsechangelog -l - -S Version" \
    "its manual page" \
    "zcat '$share/man/man1/bfdeskcast.1.gz' | sed -n 's/^\.TH .* \"BFDeskcast \(.*\)\" .*/\1/p'" \
    "its AppStream release" \
    "sed -n 's/.*<release version=\"\([^\"]*\)\".*/\1/p' '$share/metainfo/$app_id.metainfo.xml'" \
    "bfdeskcast --version" "'$root/usr/bin/bfdeskcast' --version | sed -n '1s/^bfdeskcast //p'" \
    >"$E2E_TMP/versions.log" 2>&1 || e2e_fail "the versions disagree: $(cat "$E2E_TMP/versions.log")"

desktop_key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
icon=$(desktop_key Icon)
for size in 16 32 48 64 128; do
    picture="$share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ "$(identify -format %wx%h "$picture" 2>/dev/null)" = "${size}x${size}" ] ||
        e2e_fail "no ${size}x${size} picture of icon '$icon' in the hicolor theme"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$icon.svg" 2>/dev/null ||
    e2e_fail "no scalable picture of icon '$icon' in the hicolor theme"

# The command of the menu entry, its field codes dropped, found on the PATH as a desktop would.
read -r -a command <<<"$(desktop_key Exec | sed 's/ *%[a-zA-Z]//g')"
[ "${#command[@]}" -gt 0 ] || e2e_fail "the menu entry has no command"
export PATH="$root/usr/bin:$PATH"
[ "$(command -v "${command[0]}")" = "$root/usr/bin/bfdeskcast" ] ||
    e2e_fail "the menu entry's command '${command[0]}' is not the installed program"

export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/settings"
mkdir -p "$HOME"
config="$XDG_CONFIG_HOME/bfdeskcast/cfg.ini"
E2E_APP_NAME=bfdeskcast

e2e_start_x
e2e_start_wm
e2e_start_tray

start_from_menu_entry() {
    (cd "$E2E_TMP/cwd" && exec "${command[@]}") >>"$E2E_TMP/program.log" 2>&1 &
    E2E_PID=$!
    e2e_track "$E2E_PID"
}

start_from_menu_entry
e2e_wait_icon
e2e_expect_picture 0 "installed program at start-up"
e2e_click_icon 1
e2e_expect_picture 2 "left click on the installed program's icon"
e2e_expect_flowing "left click on the installed program's icon"
e2e_click_icon 1
e2e_expect_picture 1 "second left click"
e2e_expect_quiet "second left click"

# The options are changed to send to another port and saved from the window.
e2e_choose_in_tray_menu c
e2e_poll 30 e2e_window_named "$E2E_PID" BFDeskcast >/dev/null || e2e_fail "the window did not show"
window=$(e2e_window_named "$E2E_PID" BFDeskcast)
xdotool windowactivate --sync "$window" 2>/dev/null
sout='sout=#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,high-priority,acodec=mpga}'
sout+=':std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:5002}'
xdotool key ctrl+a BackSpace && xdotool type --delay 5 ':screen-fps=6' && xdotool key Return &&
    xdotool type --delay 5 "$sout" || e2e_fail "cannot type into the editor"
xdotool key alt+f || e2e_fail "cannot open the File menu"
e2e_poll 20 e2e_popup_menu "$E2E_PID" >/dev/null || e2e_fail "the File menu did not open"
xdotool key s || e2e_fail "cannot choose Save"
expected=$(printf ':screen-fps=6\r\n%s' "$sout" | od -An -tx1)
e2e_poll 30 eval '[ "$(od -An -tx1 "$config" 2>/dev/null)" = "$expected" ]' ||
    e2e_fail "the save did not write $config:$(od -An -c "$config" 2>&1 | head -5)"
[ "$(stat -c %a "$XDG_CONFIG_HOME/bfdeskcast")" = 700 ] ||
    e2e_fail "the configuration folder is not private to the user"
[ ! -e "$root/usr/bin/cfg.ini" ] || e2e_fail "the installed copy wrote cfg.ini beside itself"

e2e_choose_in_tray_menu e
e2e_expect_exit "$E2E_PID" 0 "Exit"

# The next start reads the saved options: the broadcast goes to the new port.
start_from_menu_entry
e2e_wait_icon
e2e_click_icon 1
e2e_expect_picture 2 "left click after the restart"
E2E_PORT=5002
E2E_UDP_URL="udp://$E2E_GROUP:$E2E_PORT?localaddr=127.0.0.1&timeout=10000000"
e2e_expect_flowing "left click after the restart, at port $E2E_PORT"
[ ! -e "$root/usr/bin/cfg.ini" ] || e2e_fail "the installed copy wrote cfg.ini beside itself"
