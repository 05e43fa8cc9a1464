#!/usr/bin/env bash
# Without a loadable libvlc a left click shows an error box and changes nothing else; the program
# runs on, looks for the library again at the next click and broadcasts once it can be loaded.
source "$(dirname "$0")/harness.sh"
e2e_enter_namespaces
e2e_begin

# In this test's own mount namespace every libvlc.so.5 that the loader could find is made empty.
mapfile -t libraries < <(ldconfig -p | awk '$1 == "libvlc.so.5" { print $NF }' |
    xargs -r readlink -f | sort -u)
[ "${#libraries[@]}" -gt 0 ] || e2e_fail "libvlc.so.5 is not installed"
for library in "${libraries[@]}"; do
    mount --bind /dev/null "$library" || e2e_fail "cannot hide $library"
done

e2e_start_x
e2e_start_tray
e2e_start_program
e2e_wait_icon

for attempt in first second; do
    e2e_click_icon 1
    e2e_wait_box "$E2E_PID" "$attempt click without libvlc"
    mkdir -p "${E2E_ARTIFACTS:-$E2E_TMP}"
    import -window root "${E2E_ARTIFACTS:-$E2E_TMP}/error-$attempt.png" 2>/dev/null
    e2e_press_return_in "$E2E_BOX"
    e2e_wait_no_box "$attempt click without libvlc"
    e2e_running "$E2E_PID" || e2e_fail "$attempt click without libvlc: the program ended"
    e2e_expect_picture_still 0 "$attempt click without libvlc"
done

for library in "${libraries[@]}"; do
    umount "$library" || e2e_fail "cannot give $library back"
done
e2e_click_icon 1
e2e_expect_picture 2 "click once libvlc is back"
e2e_expect_flowing "click once libvlc is back"
