#!/usr/bin/env bash
# Runs every test program of the test build once whole, all its cases in one
# process, as many programs at a time as there are cores. ctest runs each case
# in a process of its own, which hides a case that depends on the state an
# earlier case of the same program left behind. Builds first, as
# scripts/test.sh does; prints each program that fails and exits 1 if any did.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
. scripts/lib/test-build.sh
configure_test_build
build_test_build
logs=$(mktemp -d)
run_whole() {
  local folder=$1 environment=$2 program=$3
  if ! (cd "$folder" && env $environment "$program" --gtest_also_run_disabled_tests >"$logs/$(basename "$program").log" 2>&1); then
    echo "failed run whole: $program (log: $logs/$(basename "$program").log)"
    return 1
  fi
}
export -f run_whole
export logs
python3 scripts/lib/test_binaries.py "$test_build_dir" |
  tr '\t' '\n' | xargs -d '\n' -n3 -P"$(nproc)" bash -c 'run_whole "$0" "$1" "$2"'
echo "every test program passed run whole"
