# KDE Plasma 5.27 as the tray host (id kde): plasmashell's panel at the bottom of the screen, its
# system tray drawing the icon, under openbox (no KWin). kded5 provides the StatusNotifierWatcher.
# Everything runs in a session bus and a HOME of the test's own.

# Sourced after harness.sh: a missing tool fails when the host starts.

E2E_KDE_ACTIVITY=6d1b9c4e-2f0a-4c57-9e38-0b7a51c3d2e1

# Plasma's default layout, written before plasmashell first starts so that the tray lists the
# program's item (its Id is the application name) as always shown, never in the expander's popup.
# The panel has a spacer in place of the pager and the task manager: the task manager shows the
# program's window icon, the same logo as the tray picture, where the screenshot search could
# find it.
e2e_kde_write_config() {
    local config=$XDG_CONFIG_HOME updates
    mkdir -p "$config" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$HOME/Desktop"
    printf '[activities]\n%s=Default\n\n[main]\ncurrentActivity=%s\n' \
        "$E2E_KDE_ACTIVITY" "$E2E_KDE_ACTIVITY" >"$config/kactivitymanagerdrc"
    # The shell's update scripts are for layouts of older versions: marked done.
    updates=$(printf '%s,' /usr/share/plasma/shells/org.kde.plasma.desktop/contents/updates/*.js)
    printf '[PlasmaViews][Panel 2][Defaults]\nthickness=44\n\n[Updates]\nperformed=%s\n' \
        "${updates%,}" >"$config/plasmashellrc"
    cat >"$config/plasma-org.kde.plasma.desktop-appletsrc" <<EOF
[ActionPlugins][0]
RightButton;NoModifier=org.kde.contextmenu
wheel:Vertical;NoModifier=org.kde.switchdesktop

[ActionPlugins][1]
RightButton;NoModifier=org.kde.contextmenu

[Containments][1]
activityId=$E2E_KDE_ACTIVITY
formfactor=0
immutability=1
lastScreen=0
location=0
plugin=org.kde.plasma.folder
wallpaperplugin=org.kde.image

[Containments][2]
activityId=
formfactor=2
immutability=1
lastScreen=0
location=4
plugin=org.kde.panel
wallpaperplugin=org.kde.image

[Containments][2][Applets][3]
immutability=1
plugin=org.kde.plasma.kickoff

[Containments][2][Applets][4]
immutability=1
plugin=org.kde.plasma.panelspacer

[Containments][2][Applets][6]
immutability=1
plugin=org.kde.plasma.marginsseparator

[Containments][2][Applets][7]
immutability=1
plugin=org.kde.plasma.systemtray

[Containments][2][Applets][7][Configuration]
SystrayContainmentId=8

[Containments][2][Applets][14]
immutability=1
plugin=org.kde.plasma.digitalclock

[Containments][2][Applets][15]
immutability=1
plugin=org.kde.plasma.showdesktop

[Containments][2][General]
AppletOrder=3;4;6;7;14;15

[Containments][8]
activityId=
formfactor=2
immutability=1
lastScreen=0
location=4
plugin=org.kde.plasma.private.systemtray
wallpaperplugin=org.kde.image

[Containments][8][General]
extraItems=org.kde.plasma.battery,org.kde.plasma.keyboardlayout,org.kde.plasma.manage-inputmethod,org.kde.plasma.mediacontroller,org.kde.plasma.devicenotifier,org.kde.plasma.clipboard,org.kde.plasma.notifications
knownItems=org.kde.plasma.battery,org.kde.plasma.keyboardlayout,org.kde.plasma.manage-inputmethod,org.kde.plasma.mediacontroller,org.kde.plasma.devicenotifier,org.kde.plasma.clipboard,org.kde.plasma.notifications
shownItems=$E2E_APP_NAME,$(basename "$E2E_BUILT_EXE")
EOF
}

e2e_kde_has_watcher() {
    [ "$(e2e_bus_call org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher)" = "(true,)" ]
}

# Prints the viewable windows of plasmashell whose _NET_WM_WINDOW_TYPE contains TYPE.
e2e_kde_windows() {
    local window
    for window in $(e2e_window_tree -root |
        awk '/\("plasmashell" "plasmashell"\)/ { print $1 }'); do
        [[ $(xprop -id "$window" -notype _NET_WM_WINDOW_TYPE 2>/dev/null) == *"$1"* ]] &&
            e2e_viewable "$window" && echo "$window"
    done
    return 0
}

# Prints "X Y WIDTH HEIGHT" of the panel.
e2e_kde_panel() {
    local panel
    panel=$(e2e_kde_windows _NET_WM_WINDOW_TYPE_DOCK | head -n 1)
    [ -n "$panel" ] || return 1
    e2e_window_geometry "$panel" | awk '{ print $1, $2, $3, $4 }'
}

# The panel is drawn once it shows more than its background and a few edges (text, icons).
e2e_kde_panel_drawn() {
    local x y width height colours
    read -r x y width height < <(e2e_kde_panel) || return 1
    colours=$(timeout 10 import -window root -crop "${width}x${height}+$x+$y" +repage \
        -format '%k' info: 2>/dev/null) || return 1
    [ "${colours:-0}" -gt 64 ]
}

e2e_host_start_kde() {
    e2e_require kded5 plasmashell openbox
    e2e_wm_running || e2e_start_wm
    e2e_start_desktop_session
    export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
    e2e_kde_write_config
    local started=$SECONDS
    kded5 >>"$E2E_TMP/kded5.log" 2>&1 &
    e2e_track $!
    e2e_poll 60 e2e_kde_has_watcher || e2e_fail "kded5 provided no StatusNotifierWatcher"
    local watcher=$SECONDS
    # --no-respawn: a crash fails the test instead of restarting the shell behind its back.
    plasmashell --no-respawn >>"$E2E_TMP/plasmashell.log" 2>&1 &
    E2E_KDE_PID=$!
    e2e_track "$E2E_KDE_PID"
    e2e_poll 180 e2e_sni_host_registered ||
        e2e_fail "plasmashell registered no StatusNotifierHost"
    local host=$SECONDS
    e2e_poll 180 e2e_kde_panel_drawn || e2e_fail "plasmashell drew no panel"
    e2e_log "kde: watcher after $((watcher - started))s, tray host $((host - started))s," \
        "panel drawn $((SECONDS - started))s"
}

# Plasma draws the icon in its panel's own window (no window of the icon), smoothly scaled to
# 22 px; it draws it brighter while the pointer is on it, so the pointer is moved off after use.
e2e_host_icon_kde() {
    local x y width height
    read -r x y width height < <(e2e_kde_panel) || return 1
    e2e_find_icon "$x" "$y" "$width" "$height" 22 24 16
}

e2e_host_menu_open_kde() { [ -n "$(e2e_kde_windows _NET_WM_WINDOW_TYPE_POPUP_MENU)" ]; }

# A right click on the icon: plasmashell builds the menu from the exported one and shows it.
e2e_host_open_menu_kde() {
    local x y width height
    read -r x y width height < <(e2e_host_icon_kde) || e2e_fail "no icon on kde to open the menu of"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 3 ||
        e2e_fail "cannot right click the icon"
    e2e_poll 30 e2e_host_menu_open_kde || e2e_fail "plasmashell opened no menu for the icon"
}

# The menu opens with no item active: the first Down selects the first item.
e2e_host_choose_kde() {
    local keys=() i
    for ((i = 0; i <= $1; i++)); do keys+=(Down); done
    xdotool key --delay 80 "${keys[@]}" Return || e2e_fail "cannot choose item $1 of the menu"
    # Off the icon, which Plasma draws brighter while the pointer is on it.
    xdotool mousemove 500 500
}

# An empty spot of the desktop (the folder view of an empty Desktop folder), away from the panel
# and from where openbox puts the program's window (the middle).
e2e_host_desktop_point_kde() {
    local desktop x y width height rest
    desktop=$(e2e_kde_windows _NET_WM_WINDOW_TYPE_DESKTOP | head -n 1)
    [ -n "$desktop" ] || return 1
    read -r x y width height rest < <(e2e_window_geometry "$desktop") || return 1
    echo "$((x + width * 3 / 4)) $((y + height / 6))"
}
