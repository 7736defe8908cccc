#!/usr/bin/env bash
# Prints the wall time of each stage of .ci/run on a clean clone of this
# checkout's HEAD: the dependencies check, configure, build, tests and fuzz.
# The compiler cache is used as CI uses it; --cold empties a private cache
# first to show a first run.
#   scripts/ci-time.sh [--cold] [FUZZ_SECONDS]
# Pin it to cores to see a smaller machine: taskset -c 0,1 scripts/ci-time.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cold_cache=
if [ "${1:-}" = "--cold" ]; then
  shift
  cold_cache=$(mktemp -d)
  export CCACHE_DIR="$cold_cache"
fi
fuzz_seconds="${1:-180}"
clone=$(mktemp -d)
# Only the private cache of a cold run goes; a cache named by CCACHE_DIR stays.
trap 'rm -rf "$clone" ${cold_cache:+"$cold_cache"}' EXIT
git clone -q . "$clone"
cd "$clone"
. scripts/lib/test-build.sh
times=()
stage() {
  local name=$1 start
  shift
  start=$(date +%s)
  "$@" >"$clone/$name.log" 2>&1 || { tail -n 40 "$clone/$name.log" >&2; echo "ci-time: $name failed" >&2; exit 1; }
  times+=("$(printf '%-10s %5d s' "$name" $(( $(date +%s) - start )))")
}
total_start=$(date +%s)
stage deps scripts/deps.sh
stage configure configure_test_build
stage build build_test_build
stage tests run_tests
stage fuzz scripts/fuzz.sh "$fuzz_seconds"
printf '%s\n' "${times[@]}"
printf '%-10s %5d s (on %s cores)\n' total $(( $(date +%s) - total_start )) "$(nproc)"
