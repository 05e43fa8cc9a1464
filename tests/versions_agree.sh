#!/usr/bin/env bash
# Checks that every place a release states its version states the project's:
#   versions_agree.sh VERSION PLACE COMMAND [PLACE COMMAND ...]
# Each COMMAND is a shell command that prints the version found in its PLACE; a new place is one
# more pair.
set -uo pipefail
if [ $# -lt 3 ] || [ $(($# % 2)) -eq 0 ]; then
    echo "usage: $0 VERSION PLACE COMMAND [PLACE COMMAND ...]" >&2
    exit 2
fi
expected=$1
shift
[ -n "$expected" ] || { echo "FAIL: no project version to compare with" >&2; exit 1; }
status=0
while [ $# -gt 0 ]; do
    found=$(bash -c "set -o pipefail; $2" 2>&1)
    if [ "$found" = "$expected" ]; then
        echo "$1: $found"
    else
        echo "FAIL: $1 says \"$found\", the project $expected" >&2
        status=1
    fi
    shift 2
done
exit "$status"
