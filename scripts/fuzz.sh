#!/usr/bin/env bash
# Runs every fuzz target of tests/fuzz/targets.txt from its kept seed corpus
# (tests/fuzz/corpus/<target>/), sharing a bounded total time (seconds of
# fuzzing, default 180) among them, as many at a time as there are cores.
# New inputs land in a scratch folder, so the checkout is left as it was.
#   scripts/fuzz.sh [TARGET] [SECONDS]          bounded run of every target (CI),
#                                               or of the one named
#   scripts/fuzz.sh --merge [TARGET] [SECONDS]  the same, then merges the inputs
#                                               that add coverage into the kept corpora
set -euo pipefail
cd "$(dirname "$0")/.."
merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
mapfile -t targets < <(grep -v '^\s*\(#\|$\)' tests/fuzz/targets.txt)
if [ -n "${1:-}" ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
  printf '%s\n' "${targets[@]}" | grep -qxF -- "$1" || { echo "fuzz: no target $1 in tests/fuzz/targets.txt" >&2; exit 2; }
  targets=("$1")
  shift
fi
total="${1:-180}"
. scripts/lib/test-build.sh
[ -f "$test_build_dir/build.ninja" ] || { scripts/deps.sh; configure_test_build; }
ninja -C "$test_build_dir" "${targets[@]}"
# The total is the fuzzing time of all targets together, run side by side
# on every core: a smaller machine takes longer but fuzzes as much.
jobs=$(nproc)
each=$(( total / ${#targets[@]} ))
[ "$each" -ge 5 ] || each=5
# A crashing input is kept in the build folder, named in the output.
artifacts="$test_build_dir/fuzz-artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for t in "${targets[@]}"; do
  [ -d "tests/fuzz/corpus/$t" ] || { echo "fuzz: $t has no seed corpus in tests/fuzz/corpus/$t" >&2; exit 1; }
done
echo "fuzz: ${#targets[@]} targets for ${each}s each, $jobs at a time"

# One target's run: its verdict and statistics in $scratch/$t.result.
fuzz_one() {
  local t=$1 kept="tests/fuzz/corpus/$1"
  mkdir -p "$scratch/$t"
  if "$test_build_dir/bin/$t" -max_total_time="$each" -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$t-" "$scratch/$t" "$kept" 2>"$scratch/$t.log"; then
    echo "fuzz: $t from $(ls "$kept" | wc -l) seeds:" \
      $(grep -E '^stat::(number_of_executed_units|new_units_added)' "$scratch/$t.log") >"$scratch/$t.result"
  else
    echo "fuzz: $t failed" >"$scratch/$t.result"
    # The sanitizer's report from its first line (what was read or written
    # where, and by whom), then libFuzzer's last words: the input it kept.
    local report
    report=$(grep -n -m1 -E 'ERROR: |runtime error: |deadly signal' "$scratch/$t.log" | cut -d: -f1 || true)
    [ -z "$report" ] || sed -n "${report},$((report + 49))p" "$scratch/$t.log" >>"$scratch/$t.result"
    tail -n 8 "$scratch/$t.log" >>"$scratch/$t.result"
    return 1
  fi
}

running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$(( running - 1 ))
  fi
  fuzz_one "$t" &
  running=$(( running + 1 ))
done
wait || true
failed=0
for t in "${targets[@]}"; do
  if [ ! -f "$scratch/$t.result" ] || grep -q "^fuzz: $t failed" "$scratch/$t.result"; then
    cat "$scratch/$t.result" >&2 2>/dev/null || echo "fuzz: $t did not run" >&2
    failed=1
  else
    cat "$scratch/$t.result"
  fi
done
[ "$failed" = 0 ] || exit 1
if [ "$merge" = 1 ]; then
  for t in "${targets[@]}"; do
    "$test_build_dir/bin/$t" -merge=1 "tests/fuzz/corpus/$t" "$scratch/$t" 2>/dev/null
  done
fi
