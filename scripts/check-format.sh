#!/usr/bin/env bash
# Fails, naming each place, where a C++ source of the repository differs from the layout of the
# committed .clang-format. Formats nothing: `clang-format -i FILE` does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
[ "${#sources[@]}" -gt 0 ] || { echo "FAIL: no C++ sources found under $root" >&2; exit 1; }
clang-format --dry-run -Werror "${sources[@]}"
