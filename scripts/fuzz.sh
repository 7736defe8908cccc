#!/usr/bin/env bash
# Builds the spool record reader's fuzz target with clang and runs it for a
# bounded time (seconds, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDORVAX_FUZZ=ON -DDORVAX_BENCH=OFF >/dev/null
ninja -C build-fuzz outhooks_reader_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
build-fuzz/bin/outhooks_reader_fuzz -max_total_time="$seconds" -max_len=65536 "$corpus"
