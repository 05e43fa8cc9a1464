#!/usr/bin/env bash
# The Linux program's arguments: --help and --version print and end with 0 before anything starts,
# which shows here as working with no display at all (Qt, the instance marker and the tray all
# need one), and beside a running instance without being refused; anything else ends with 2 and
# the usage line on standard error. The option a session manager restarts the program with is
# taken: the program starts and docks.
source "$(dirname "$0")/harness.sh"
e2e_begin

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${E2E_BUILD_DIR:-}/CMakeCache.txt")
[ -n "$version" ] || e2e_fail "no project version in the build folder"
usage='Usage: bfdeskcast [--help | --version]'

refusal() { printf 'bfdeskcast: unknown argument "%s"\n%s' "$1" "$usage"; }

# Runs the program with ARGUMENTS (split at spaces) and expects its exit code, the first line on
# standard output and all of standard error. One that showed a box would wait, and time out.
expect() {
    local arguments=$1 code=$2 first_line=$3 error=$4 status argv
    read -r -a argv <<<"$arguments"
    (cd "$E2E_TMP/cwd" && exec timeout 20 "$E2E_EXE" "${argv[@]}") \
        >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr"
    status=$?
    [ "$status" -eq "$code" ] || e2e_fail "'$arguments' ended with $status, not $code:
$(cat "$E2E_TMP/stderr")"
    [ "$(head -n 1 "$E2E_TMP/stdout")" = "$first_line" ] ||
        e2e_fail "'$arguments' printed: $(cat "$E2E_TMP/stdout")"
    [ "$(cat "$E2E_TMP/stderr")" = "$error" ] ||
        e2e_fail "'$arguments' said on standard error: $(cat "$E2E_TMP/stderr")"
}

unset DISPLAY
expect "--version" 0 "bfdeskcast $version" ""
expect "--help" 0 "$usage" ""
expect "--verbose" 2 "" "$(refusal --verbose)"
expect "--version extra" 2 "" "$(refusal extra)"

e2e_start_x
e2e_start_tray
(cd "$E2E_TMP/cwd" && exec "$E2E_EXE" -session 10a8c3e5f1000176543210000000012340000) \
    >>"$E2E_TMP/program.log" 2>&1 &
E2E_PID=$!
e2e_track "$E2E_PID"
e2e_wait_icon
expect "--version" 0 "bfdeskcast $version" ""
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 "SIGTERM to the program restored by its session"
