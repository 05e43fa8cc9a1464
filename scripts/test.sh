#!/usr/bin/env bash
# Installs what the tests need, builds the Linux program and the Windows executable, and runs
# every test: the Linux suite natively, the Windows suite under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh" test

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure)

cmake -S "$root" -B "$root/build-win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-win" -j"$jobs"
(cd "$root/build-win" && ctest --output-on-failure)
