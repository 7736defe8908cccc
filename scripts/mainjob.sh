#!/usr/bin/env bash
# The main job: builds the package, installs it into a fresh machine root
# under out/root and shows what was installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
rm -rf out/root
mkdir -p out
build/bin/dorvax install --root out/root
build/bin/dorvax --root out/root printers
build/bin/dorvax --root out/root files
