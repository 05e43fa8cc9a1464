#!/usr/bin/env bash
# Installs what the tests need, builds the Linux program and the Windows executable, and runs
# every test: the Linux suite natively (also on a sanitizer build), a fuzz run, and the Windows
# suite under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh" test

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure)

# The same program and tests again with AddressSanitizer and UndefinedBehaviorSanitizer: any
# report fails the test that meets it. The benchmarks run in the plain build only.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DBFDESKCAST_SANITIZERS=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
(cd "$root/build-asan" && ctest --output-on-failure --label-exclude bench)

# The option file's decoder and the option list under libFuzzer, for a minute.
cmake -S "$root/tests/fuzz" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS=60 \
    >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs"
(cd "$root/build-fuzz" && ctest --output-on-failure)

cmake -S "$root" -B "$root/build-win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-win" -j"$jobs"
(cd "$root/build-win" && ctest --output-on-failure)
