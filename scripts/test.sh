#!/usr/bin/env bash
# Installs what the tests need, builds the Linux program and the Windows executable, and runs
# every test: the Linux suite natively (also on a sanitizer build), a fuzz run, and the Windows
# suite under Wine. The benchmark has its own command (bench/run.sh).
#
# The suites run their tests side by side: each end-to-end test has a display and namespaces of
# its own, and mostly waits. The other trees build meanwhile, while the first suite runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
parallel_tests=3
# The C++ sources must be laid out as the committed .clang-format says (BFDESKCAST_CHECK_FORMAT=0
# skips the check, for a change still in progress).
check_format="${BFDESKCAST_CHECK_FORMAT:-1}"
"$root/scripts/install-deps.sh" test

if [ "$check_format" = 1 ]; then
    "$root/scripts/check-format.sh"
fi

# Every tree treats our own code's warnings as errors.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DBFDESKCAST_WERROR=ON >/dev/null
# The same program and tests again with AddressSanitizer and UndefinedBehaviorSanitizer: any
# report fails the test that meets it.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DBFDESKCAST_SANITIZERS=ON -DBFDESKCAST_WERROR=ON >/dev/null
# The option file's decoder and the option list under libFuzzer, for a minute.
cmake -S "$root/tests/fuzz" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS=60 \
    -DBFDESKCAST_WERROR=ON >/dev/null
cmake -S "$root" -B "$root/build-win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBFDESKCAST_WERROR=ON >/dev/null

cmake --build "$root/build" -j"$jobs"
build_log="$root/build/other-builds.log"
(
    cmake --build "$root/build-asan" -j"$jobs" &&
        cmake --build "$root/build-fuzz" -j"$jobs" &&
        cmake --build "$root/build-win" -j"$jobs"
) >"$build_log" 2>&1 &
builds=$!

suite_status=0
(cd "$root/build" && ctest --output-on-failure -j"$parallel_tests" --label-exclude bench) ||
    suite_status=$?
if ! wait "$builds"; then
    cat "$build_log"
    echo "FAILED: building the sanitizer, fuzzing or Windows tree" >&2
    exit 1
fi
[ "$suite_status" -eq 0 ] || exit "$suite_status"

(cd "$root/build-asan" && ctest --output-on-failure -j"$parallel_tests" --label-exclude bench)
(cd "$root/build-fuzz" && ctest --output-on-failure)
(cd "$root/build-win" && ctest --output-on-failure -j"$parallel_tests")
