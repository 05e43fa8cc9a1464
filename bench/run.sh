#!/usr/bin/env bash
# Builds BFDeskcast and the benchmark's tools (Release, in build-bench/) and runs the benchmark:
#     bench/run.sh [--runs N] [--line-runs N] [--smoke]
# or compares the X11 and the Wayland capture paths instead:
#     bench/run.sh --wayland [--runs N] [--smoke]
# The table goes to standard output and, with results.json and the logs, to build-bench/results/
# (build-bench/results-wayland/ for the comparison).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build-bench" -j"$(nproc)" \
    --target bfdeskcast bare_sender screen_motion wayland_motion bench_receiver vlc_watcher \
    xdpw_shm_shim datagram_receiver
out="$root/build-bench/results"
for argument in "$@"; do
    [ "$argument" != --wayland ] || out="$root/build-bench/results-wayland"
done
exec /usr/bin/python3 "$root/bench/bench.py" --program "$root/build-bench/bfdeskcast" \
    --tools "$root/build-bench/bench" --out "$out" "$@"
