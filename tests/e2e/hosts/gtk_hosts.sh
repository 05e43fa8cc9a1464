# GTK tray hosts that show the icon as a StatusNotifierItem: sourced after harness.sh.
#
#   xfce     xfce4-panel 4.18 with only its systray plugin (whose own watcher registers it as the
#            host), a strip at the top of the screen, under openbox.
#   snitray  gtk-sni-tray-standalone with status-notifier-watcher: a 24 px bar across the top
#            (black, as nothing composites here) with its icons at the right end; no window
#            manager needed.
#
# Neither gives its icons X windows of their own, so the icon is found by looking for the
# program's pictures on the host's panel, and only while the watcher lists an item of the
# program ($E2E_PID): these hosts must get the icon over D-Bus. Both draw the icon's menu
# themselves (GTK menus, from what the program exports over com.canonical.dbusmenu), driven by
# keyboard like any GTK menu.
#
# Each host gets a session bus of its own, and HOME and the XDG folders under $E2E_TMP, so that
# nothing of the machine's desktop settings leaks in and nothing is written outside the test.

# ---------------------------------------------------------------------------------------------
# Shared by both hosts

# Prints the viewable top-level windows of class CLASS (children of the root or of a window
# manager's frame): override-redirect ones (menus) when the second argument is "popup", the
# others otherwise.
e2e_gtk_hosts_windows() {
    local class=$1 want=${2:-} window
    for window in $(e2e_window_tree -root | awk -v class="(\"$class\" " \
        '/^     0x/ || /^        0x/ { if (index($0, class)) print $1 }'); do
        e2e_viewable "$window" || continue
        if e2e_override_redirect "$window"; then
            [ "$want" = popup ] && echo "$window"
        else
            [ "$want" = popup ] || echo "$window"
        fi
    done
    return 0
}

# An open menu of the host: a viewable override-redirect menu window of its process's class.
e2e_gtk_hosts_menu() {
    local window
    for window in $(e2e_gtk_hosts_windows "$1" popup); do
        [[ $(xprop -id "$window" -notype _NET_WM_WINDOW_TYPE 2>/dev/null) == *MENU* ]] &&
            echo "$window" && return 0
    done
    return 1
}

# Prints "X Y WIDTH HEIGHT" of the program's icon on the host's panel (a top-level window of
# class CLASS), searched for at the SIZES given, or fails while the program has no item there.
e2e_gtk_hosts_icon() {
    local class=$1 panel geometry
    shift
    e2e_sni_item >/dev/null || return 1
    panel=$(e2e_gtk_hosts_windows "$class" | head -n 1)
    [ -n "$panel" ] || return 1
    geometry=$(e2e_window_geometry "$panel") || return 1
    # shellcheck disable=SC2086
    e2e_find_icon ${geometry% * *} "$@"
}

# A user opens the icon's menu with a right click on it.
e2e_gtk_hosts_open_menu() {
    local id=$1 class=$2 x y width height
    read -r x y width height < <("e2e_host_icon_$id") || e2e_fail "no tray icon to open the menu of"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 3 ||
        e2e_fail "cannot right click the icon"
    e2e_poll 20 e2e_gtk_hosts_menu "$class" >/dev/null || e2e_fail "the host's menu did not open"
}

# A GTK menu opened by the mouse has no item selected: Down selects the first one; separators are
# skipped.
e2e_gtk_hosts_choose() {
    local class=$1 item=$2 keys=(Down) i
    e2e_gtk_hosts_menu "$class" >/dev/null || e2e_fail "no menu of the host is open"
    for ((i = 0; i < item; i++)); do keys+=(Down); done
    xdotool key --delay 60 "${keys[@]}" Return || e2e_fail "cannot press keys in the menu"
    e2e_poll 20 eval '! e2e_gtk_hosts_menu '"$class"' >/dev/null' ||
        e2e_fail "the host's menu stayed open after choosing item $item"
}

# ---------------------------------------------------------------------------------------------
# xfce: xfce4-panel with its systray plugin

# One panel with one plugin, so that the panel asks nothing at its first start.
e2e_gtk_hosts_xfce_config() {
    local folder="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    mkdir -p "$folder"
    cat >"$folder/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOF
}

# The panel is drawn once the systray plugin (a wrapper process of its own) is embedded in it.
e2e_gtk_hosts_xfce_drawn() {
    local panel
    panel=$(e2e_gtk_hosts_windows xfce4-panel | head -n 1)
    [ -n "$panel" ] && e2e_window_tree -id "$panel" | grep -q '("wrapper-2.0" '
}

e2e_host_start_xfce() {
    e2e_require xfce4-panel
    e2e_start_desktop_session
    e2e_gtk_hosts_xfce_config
    # The panel waits for a window manager, and without one the program's window covers it.
    e2e_wm_running || e2e_start_wm
    xfce4-panel >>"$E2E_TMP/xfce4-panel.log" 2>&1 &
    e2e_track $!
    e2e_poll 60 e2e_sni_host_registered ||
        e2e_fail "xfce4-panel's systray registered no StatusNotifierHost"
    e2e_poll 30 e2e_gtk_hosts_xfce_drawn || e2e_fail "xfce4-panel did not draw its systray"
}

# The panel is 28 px high; its systray draws 16 px pictures unscaled.
e2e_host_icon_xfce() { e2e_gtk_hosts_icon xfce4-panel 16 22 24 20; }
e2e_host_open_menu_xfce() { e2e_gtk_hosts_open_menu xfce wrapper-2.0; }
e2e_host_choose_xfce() { e2e_gtk_hosts_choose wrapper-2.0 "$1"; }
# The systray plugin runs in its own process, whose windows are of the class wrapper-2.0.
e2e_host_menu_open_xfce() { e2e_gtk_hosts_menu wrapper-2.0 >/dev/null; }

# ---------------------------------------------------------------------------------------------
# snitray: gtk-sni-tray-standalone with status-notifier-watcher

e2e_gtk_hosts_snitray_drawn() { [ -n "$(e2e_gtk_hosts_windows gtk-sni-tray-standalone)" ]; }

e2e_host_start_snitray() {
    e2e_require status-notifier-watcher gtk-sni-tray-standalone
    e2e_start_desktop_session
    e2e_gtk_hosts_start_watcher
    e2e_gtk_hosts_start_snitray_bar
}

# The watcher's process id in E2E_SNI_WATCHER_PID.
e2e_gtk_hosts_start_watcher() {
    status-notifier-watcher >>"$E2E_TMP/sni-watcher.log" 2>&1 &
    E2E_SNI_WATCHER_PID=$!
    e2e_track "$E2E_SNI_WATCHER_PID"
    e2e_poll 30 e2e_bus_has org.kde.StatusNotifierWatcher ||
        e2e_fail "status-notifier-watcher did not take its name on the bus"
}

# The bar's process id in E2E_SNI_TRAY_PID. Without a watcher yet, it waits for one.
e2e_gtk_hosts_start_snitray_bar() {
    gtk-sni-tray-standalone --top --end --size 24 >>"$E2E_TMP/sni-tray.log" 2>&1 &
    E2E_SNI_TRAY_PID=$!
    e2e_track "$E2E_SNI_TRAY_PID"
    e2e_bus_has org.kde.StatusNotifierWatcher || return 0
    e2e_poll 60 e2e_sni_host_registered ||
        e2e_fail "gtk-sni-tray-standalone did not register as a StatusNotifierHost"
    e2e_poll 30 e2e_gtk_hosts_snitray_drawn ||
        e2e_fail "gtk-sni-tray-standalone did not show its bar"
}

# Ends the host's watcher or bar (WHAT: watcher, bar), as a crash or a restart of the desktop
# would.
e2e_gtk_hosts_stop_snitray() {
    local pid
    case $1 in
        watcher) pid=$E2E_SNI_WATCHER_PID ;;
        bar) pid=$E2E_SNI_TRAY_PID ;;
    esac
    kill -KILL "$pid" 2>/dev/null
    e2e_poll 30 eval '! e2e_running '"$pid" || e2e_fail "the $1 of gtk-sni-tray did not end"
    wait "$pid" 2>/dev/null
    return 0
}

e2e_host_stop_snitray() {
    e2e_gtk_hosts_stop_snitray bar
    e2e_gtk_hosts_stop_snitray watcher
}

# The bar is 24 px high and scales the 16 px pictures to fill it.
e2e_host_icon_snitray() { e2e_gtk_hosts_icon gtk-sni-tray-standalone 24 22 16 20; }
e2e_host_open_menu_snitray() { e2e_gtk_hosts_open_menu snitray gtk-sni-tray-standalone; }
e2e_host_choose_snitray() { e2e_gtk_hosts_choose gtk-sni-tray-standalone "$1"; }
e2e_host_menu_open_snitray() { e2e_gtk_hosts_menu gtk-sni-tray-standalone >/dev/null; }
