#!/usr/bin/env bash
# Installs what BFDeskcast needs, builds it and starts it (it lives in the tray).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
exec "$root/build/bfdeskcast"
