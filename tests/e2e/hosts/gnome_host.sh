# GNOME Shell 43 on X11 with the AppIndicator extension (gnome-shell,
# gnome-shell-extension-appindicator), host id "gnome": sourced after harness.sh.
#
# The extension is the StatusNotifierWatcher and draws the icon in the top bar (black, 32 px high),
# at 16 px, left of the system menu at the right end. The icon has no X window, so it is found by
# looking for the program's pictures on the bar. The extension also owns the XEmbed tray
# selection and docks such icons into the same bar, so only an icon whose item the watcher lists
# counts. Its menu is the shell's own, drawn from what the program exports over dbusmenu, again
# without a window; while it is open the shell holds the keyboard grab, and it is driven by
# keyboard. A single left click opens that menu (so does a right one); only a double click
# activates the item, and the extension decides what a double click is.
#
# The shell runs as root here with no logind, no gnome-session and no gnome-settings-daemon; it
# logs harmless complaints about each, and may crash when it is ended at the end of the test.

E2E_GNOME_EXTENSION=ubuntu-appindicators@ubuntu.com

# Fails at once when the shell has ended, or its start-up threw (without a system bus, say).
e2e_gnome_alive() {
    e2e_running "$E2E_GNOME_PID" || e2e_fail "GNOME Shell ended (see gnome-shell.log)"
    ! grep -q "Execution of main.js threw" "$E2E_TMP/gnome-shell.log" ||
        e2e_fail "GNOME Shell failed to start (see gnome-shell.log)"
}

# Logged once the start-up animation, which ends in the overview, is over.
e2e_gnome_started() {
    e2e_gnome_alive && grep -q "GNOME Shell started at" "$E2E_TMP/gnome-shell.log"
}

e2e_gnome_overview_active() {
    [ "$(e2e_bus_call org.gnome.Shell /org/gnome/Shell org.freedesktop.DBus.Properties.Get \
        org.gnome.Shell OverviewActive)" = "(<true>,)" ]
}

# The shell starts in the overview; a user leaves it with Escape. One pressed while the shell is
# still busy is lost, so it is pressed again until the overview has gone.
e2e_gnome_leave_overview() {
    e2e_gnome_overview_active || return 0
    xdotool key Escape
    e2e_poll 3 eval '! e2e_gnome_overview_active'
}

# Outside the overview the bar is opaque black; its top two rows hold no button or icon.
e2e_gnome_bar_drawn() {
    local top
    top=$(import -window root -crop 1024x2+0+0 -format '%[max]' info: 2>/dev/null) &&
        [ "$top" = 0 ]
}

# GNOME Shell's system bus, and the session bus it goes with. Without a system bus the shell's
# start-up throws (its power and user menus); the machine's would give it logind, accounts and
# more: a bus of the test's own, where nothing answers. The session bus may have started first
# (the program before its host): its services need it too.
e2e_gnome_system_bus() {
    local file="$E2E_TMP/gnome-system-bus.address"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$file" \
        >>"$E2E_TMP/gnome-system-bus.log" 2>&1 &
    e2e_track $!
    e2e_poll 30 grep -q . "$file" 2>/dev/null || e2e_fail "the shell's system bus did not start"
    export DBUS_SYSTEM_BUS_ADDRESS
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$file")
    e2e_start_desktop_session
    e2e_bus_call org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.UpdateActivationEnvironment \
        "{'DBUS_SYSTEM_BUS_ADDRESS': '$DBUS_SYSTEM_BUS_ADDRESS'}" >/dev/null ||
        e2e_fail "cannot give the session bus's services the shell's system bus"
}

e2e_host_start_gnome() {
    e2e_require gnome-shell gsettings
    [ -d "/usr/share/gnome-shell/extensions/$E2E_GNOME_EXTENSION" ] ||
        e2e_fail "the AppIndicator extension ($E2E_GNOME_EXTENSION) is not installed"
    # The shell takes the session for a logind one wherever /run/systemd/seats exists: hidden
    # (in the test's own mount namespace only), it never asks logind.
    [ -n "${E2E_IN_NAMESPACE:-}" ] || e2e_fail "gnome runs only inside the test's namespaces"
    if [ -d /run/systemd ]; then
        mount -t tmpfs tmpfs /run/systemd || e2e_fail "cannot hide /run/systemd"
    fi
    e2e_gnome_system_bus
    gsettings set org.gnome.shell enabled-extensions "['$E2E_GNOME_EXTENSION']" ||
        e2e_fail "cannot enable the AppIndicator extension"
    gsettings set org.gnome.shell disable-user-extensions false || e2e_fail "cannot set gsettings"
    # Banners ("Screen Lock disabled", "Logged in as a privileged user") would cover the screen.
    gsettings set org.gnome.desktop.notifications show-banners false ||
        e2e_fail "cannot turn GNOME's banners off"
    local started=$SECONDS
    gnome-shell --x11 --replace --sm-disable >>"$E2E_TMP/gnome-shell.log" 2>&1 &
    E2E_GNOME_PID=$!
    e2e_track "$E2E_GNOME_PID"
    e2e_poll 180 e2e_gnome_started || e2e_fail "GNOME Shell did not finish starting"
    e2e_poll 60 e2e_sni_host_registered || e2e_fail "the AppIndicator watcher did not come"
    e2e_poll 120 e2e_gnome_leave_overview || e2e_fail "GNOME Shell stayed in the overview"
    e2e_poll 60 e2e_gnome_bar_drawn || e2e_fail "GNOME Shell did not draw its top bar"
    e2e_log "gnome: ready after $((SECONDS - started))s"
}

# The right half of the bar, where the extension puts its icons.
e2e_host_icon_gnome() {
    e2e_sni_item >/dev/null || return 1
    e2e_find_icon 512 0 512 32 16
}

# The shell holds the keyboard grab while its menu is open: a grab of the test's fails then.
e2e_host_menu_open_gnome() {
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../own_display.py" keyboard-grabbed
}

# A left click opens the menu: at once while the extension has not yet seen the item take an
# activation, afterwards once the double-click time has passed without a second click.
e2e_host_open_menu_gnome() {
    local x y width height
    read -r x y width height < <(e2e_host_icon_gnome) || e2e_fail "no icon on gnome to click"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1 || e2e_fail "cannot click"
    e2e_poll 20 e2e_host_menu_open_gnome || e2e_fail "the icon's menu did not open on gnome"
}

# The menu has the key focus with no item selected: the first Down selects the first item.
e2e_host_choose_gnome() {
    local keys=() i
    for ((i = 0; i <= $1; i++)); do keys+=(Down); done
    xdotool key --delay 80 "${keys[@]}" Return || e2e_fail "cannot choose item $1 of the menu"
}

# A double click, as the extension takes it. Measured on this shell: two clicks 120 ms apart make
# one Activate of the item if each press comes well before its release (12 ms is enough, 1 ms is
# not) and the second within the double-click time; otherwise the extension takes two single
# clicks, which open its menu or close it again. So the clicks go through the XTest clicker, which
# waits for the server's answer after each event: the presses are held, and the clicks apart, at
# least as long as asked, in the server's time, however busy the machine. What the extension
# makes of them under load is still its own: its decision is read from the bus, as the Activate
# calls the shell makes, and a double click that made none is made again, once the menu it may
# have opened is closed.
e2e_host_double_click_gnome() {
    local monitor="$E2E_TMP/gnome-activations.log" before try x y width height
    if [ ! -e "$monitor" ]; then
        e2e_require dbus-monitor
        dbus-monitor --session \
            "type='method_call',interface='org.kde.StatusNotifierItem',member='Activate'" \
            >"$monitor" 2>&1 &
        e2e_track $!
        e2e_poll 10 grep -q "member=NameLost" "$monitor" ||
            e2e_fail "dbus-monitor did not start watching the bus"
    fi
    for try in 1 2 3 4 5; do
        before=$(grep -c "member=Activate" "$monitor")
        read -r x y width height < <(e2e_host_icon_gnome) || e2e_fail "no icon on gnome to click"
        printf '%s\n' "move $((x + width / 2)) $((y + height / 2))" "press 1" "sleep 50" \
            "release 1" "sleep 120" "press 1" "sleep 50" "release 1" "move 500 500" |
            /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../xtest_clicks.py" >/dev/null \
                2>>"$E2E_TMP/clicker.log" || e2e_fail "the XTest clicker failed"
        e2e_poll 5 eval '[ "$(grep -c "member=Activate" "$monitor")" -gt "$before" ]' && return 0
        e2e_log "gnome took double click $try for two single clicks"
        if e2e_host_menu_open_gnome; then
            xdotool key Escape
            e2e_poll 10 eval '! e2e_host_menu_open_gnome' || e2e_fail "gnome's menu stayed open"
        fi
    done
    e2e_fail "gnome took five double clicks for single clicks"
}
