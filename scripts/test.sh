#!/usr/bin/env bash
# Builds the package and every test under AddressSanitizer and UBSan (clang,
# -O1, debug info, in build-test/) and runs every test there. Extra arguments
# go to ctest (for example -R dorvax_e2e).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
. scripts/lib/test-build.sh
configure_test_build
build_test_build
run_tests "$@"
