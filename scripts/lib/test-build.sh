# The test build, shared by scripts/test.sh, scripts/fuzz.sh and
# scripts/ci-time.sh (sourced, from the checkout's top folder).
#
# One build serves the tests and the fuzz targets: clang with
# AddressSanitizer and UndefinedBehaviorSanitizer at -O1 with debug info, the
# libraries instrumented for libFuzzer's coverage, the benchmarks left out.
# The plain optimised build (build/) is the main job's and the benchmarks'.
test_build_dir=build-test

# How the sanitizers end a run of a test or a fuzz target: at the first
# fault, with its stack, and with leaks counted as faults. The runtime's
# __tls_get_addr interceptor (clang 14) can take a block of dynamic TLS
# that malloc happened to place 16 bytes into a page for an old glibc
# header and read a bogus range before it: the leak checker's tracer then
# dies at exit after a passing test. Without the interceptor glibc's dynamic
# TLS blocks are plain heap blocks, reached from each thread's static TLS.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# What the leak checker leaves to the system libraries (scripts/lib/lsan.supp).
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0"

configure_test_build() {
  CC=clang CXX=clang++ cmake -S . -B "$test_build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DDORVAX_SANITIZE=ON -DDORVAX_FUZZ=ON -DDORVAX_BENCH=OFF >/dev/null
}

build_test_build() {
  ninja -C "$test_build_dir"
}

run_tests() {
  ctest --test-dir "$test_build_dir" --output-on-failure -j"$(nproc)" "$@"
}
