#!/usr/bin/env bash
# Runs every fuzz target of tests/fuzz/targets.txt from its kept seed corpus
# (tests/fuzz/corpus/<target>/), sharing a bounded total time (seconds,
# default 180) among them. New inputs land in a scratch folder, so the
# checkout is left as it was.
#   scripts/fuzz.sh [SECONDS]          bounded run of every target (CI)
#   scripts/fuzz.sh --merge [SECONDS]  the same, then merges the inputs that
#                                      add coverage into the kept corpora
set -euo pipefail
cd "$(dirname "$0")/.."
merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
total="${1:-180}"
. scripts/lib/test-build.sh
[ -f "$test_build_dir/build.ninja" ] || { scripts/deps.sh; configure_test_build; }
mapfile -t targets < <(grep -v '^\s*\(#\|$\)' tests/fuzz/targets.txt)
ninja -C "$test_build_dir" "${targets[@]}"
each=$(( total / ${#targets[@]} ))
[ "$each" -ge 5 ] || each=5
# A crashing input is kept in the build folder, named in the output.
artifacts="$test_build_dir/fuzz-artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  kept="tests/fuzz/corpus/$t"
  [ -d "$kept" ] || { echo "fuzz: $t has no seed corpus in $kept" >&2; exit 1; }
  mkdir -p "$scratch/$t"
  echo "fuzz: $t for ${each}s from $(ls "$kept" | wc -l) seeds"
  "$test_build_dir/bin/$t" -max_total_time="$each" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" \
    "$scratch/$t" "$kept" 2>"$scratch/$t.log" || { tail -n 60 "$scratch/$t.log" >&2; exit 1; }
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$scratch/$t.log" | tr '\n' ' '; echo
  if [ "$merge" = 1 ]; then
    "$test_build_dir/bin/$t" -merge=1 "$kept" "$scratch/$t" 2>/dev/null
  fi
done
