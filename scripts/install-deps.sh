#!/usr/bin/env bash
# Installs the Debian packages BFDeskcast needs: "run" for building, packaging and running the
# program, "test" for everything the test suite uses as well (Xvfb, the tray hosts of the common
# desktops, a Wayland desktop, the receiver, Wine).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

run_packages=(
    cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins qt6-wayland libx11-dev libvlc-dev
    libgtest-dev libpipewire-0.3-dev libspa-0.2-dev libvlc5 vlc-plugin-base vlc-plugin-access-extra
    dpkg-dev scdoc
)
test_packages=(
    "${run_packages[@]}"
    xvfb xauth trayer openbox xdotool wmctrl x11-utils xclip imagemagick ffmpeg socat iproute2 procps
    python3 python3-xlib python3-numpy dbus-daemon dbus-bin libglib2.0-bin
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 wine64-tools
    libwine-dev
    desktop-file-utils appstream lintian python3-debian
    clang libclang-rt-dev clang-format stress-ng
    pipewire-pulse pulseaudio-utils sox x11-xserver-utils lighttpd chromium
)
# Wayland desktops without a GPU: sway on its headless output, PipeWire, and the ScreenCast portal
# with its wlroots backend; GNOME's backend, whose dialog the tests answer through the
# accessibility bus.
wayland_packages=(
    sway swaybg grim pipewire pipewire-bin wireplumber xdg-desktop-portal xdg-desktop-portal-wlr
    xdg-desktop-portal-gnome python3-gi gir1.2-atspi-2.0 at-spi2-core
)
# The players that the recipes' tests receive with, as their users would: VLC, GStreamer, mpv.
receiver_packages=(
    vlc-bin gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    gstreamer1.0-plugins-bad gstreamer1.0-libav mpv
)
# The desktops' own tray hosts, without what their full desktops would recommend: xfce4-panel,
# gtk-sni-tray with its watcher, GNOME Shell with the AppIndicator extension, KDE Plasma's shell.
host_packages=(
    xfce4-panel haskell-gtk-sni-tray-utils haskell-status-notifier-item-utils
    gnome-shell gnome-shell-extension-appindicator plasma-workspace plasma-desktop kded5
)

case "${1:-run}" in
    run) packages=("${run_packages[@]}") hosts=() ;;
    test) packages=("${test_packages[@]}") hosts=("${host_packages[@]}" "${wayland_packages[@]}" "${receiver_packages[@]}") ;;
    *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            echo "$package"
    done
}
mapfile -t missing_packages < <(missing "${packages[@]}")
mapfile -t missing_hosts < <(missing "${hosts[@]}")
# The browser test's HLS player comes from the npm registry; any npm will do (Node.js's own
# builds carry one and stand in for Debian's package).
web="$root/tests/e2e/web"
need_npm=0
[ "${1:-run}" = test ] && ! command -v npm >/dev/null && need_npm=1

if [ ${#missing_packages[@]} -gt 0 ] || [ ${#missing_hosts[@]} -gt 0 ] || [ $need_npm -eq 1 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    install=($sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq)
    $sudo apt-get update -qq
    [ ${#missing_packages[@]} -eq 0 ] || "${install[@]}" "${missing_packages[@]}"
    [ ${#missing_hosts[@]} -eq 0 ] || "${install[@]}" --no-install-recommends "${missing_hosts[@]}"
    [ $need_npm -eq 0 ] || "${install[@]}" npm
fi
if [ "${1:-run}" = test ] && [ ! -e "$web/node_modules/hls.js/package.json" ]; then
    npm ci --prefix "$web" --no-audit --no-fund --loglevel=error
fi
