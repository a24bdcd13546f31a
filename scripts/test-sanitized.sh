#!/usr/bin/env bash
# Builds the C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan (or $NORV_ASAN_BUILD_DIR) and runs them, with the fuzz
# corpus replayed through the configuration readers. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${NORV_ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORV_SANITIZE=ON >/dev/null
fi
cmake --build "$build_dir" --target norv_tests norv_fuzz_replay
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build_dir/tests/norv_tests" --gtest_brief=1
"$build_dir/fuzz/norv_fuzz_replay" fuzz/corpus
