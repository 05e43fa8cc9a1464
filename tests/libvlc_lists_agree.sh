#!/usr/bin/env bash
# Checks that the stand-ins for libvlc define every function the program binds, and nothing it
# does not: the list in src/stream/LibVlcApi.h against the recording double and the Wine bridge's
# source and exports, which are written by hand.
#   libvlc_lists_agree.sh SOURCE_ROOT
set -uo pipefail
root=${1:?usage: $0 SOURCE_ROOT}

# The sorted function names that PATTERN's first group picks out of FILE.
names() {
    sed -nE "s/$2/\\1/p" "$root/$1" | sort -u
}

bound=$(grep -oE 'X\(libvlc_[a-z_]+\)' "$root/src/stream/LibVlcApi.h" | sed -E 's/X\((.*)\)/\1/' | sort -u)
[ -n "$bound" ] || { echo "FAIL: no bound functions found in src/stream/LibVlcApi.h" >&2; exit 1; }
status=0
check() {
    local found
    found=$(names "$1" "$2")
    if [ "$found" = "$bound" ]; then
        echo "$1: the $(wc -l <<<"$found") bound functions"
        return
    fi
    echo "FAIL: $1 differs from the functions LibVlcApi.h binds (< missing, > extra):" >&2
    diff <(echo "$bound") <(echo "$found") | grep '^[<>]' >&2
    status=1
}
check tests/doubles/RecordingLibVlc.cpp '^RECORDING_LIBVLC_EXPORT .*[^a-z_](libvlc_[a-z_]+)\(.*'
check tests/win32/bridge/libvlc.c '^.*CDECL bridge_(libvlc_[a-z_]+)\(.*'
check tests/win32/bridge/libvlc.exports '^@ cdecl (libvlc_[a-z_]+)\(.*'
exit "$status"
