#!/usr/bin/env bash
# Installs the Debian packages BFDeskcast needs: "run" for building, packaging and running the
# program, "test" for everything the test suite uses as well (Xvfb, a tray host, the receiver,
# Wine).
set -euo pipefail

run_packages=(
    cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins libvlc-dev libgtest-dev
    libvlc5 vlc-plugin-base vlc-plugin-access-extra dpkg-dev
)
test_packages=(
    "${run_packages[@]}"
    xvfb xauth trayer openbox xdotool wmctrl x11-utils xclip imagemagick ffmpeg socat iproute2 procps
    python3 python3-xlib libx11-dev
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64
    desktop-file-utils appstream
    clang libclang-rt-dev stress-ng
)

case "${1:-run}" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${test_packages[@]}") ;;
    *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
