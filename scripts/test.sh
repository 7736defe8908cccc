#!/usr/bin/env bash
# Builds everything and runs every test.
#   scripts/test.sh            the normal build, in build/
#   scripts/test.sh --sanitize the same tests under AddressSanitizer and UBSan, in build-sanitize/
# The sanitizer build's end-to-end paper table prints a sample of each
# model's papers; DORVAX_E2E_PAPERS=all in the environment prints them all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DDORVAX_SANITIZE=ON -DDORVAX_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
ninja -C "$dir"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
