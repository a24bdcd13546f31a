#!/usr/bin/env bash
# Builds the configuration readers' fuzz target with clang and libFuzzer and
# runs it for a bounded time (seconds, default 20). New inputs go to
# build-fuzz/corpus; the seeds in fuzz/corpus are only read. A finding is left
# in build-fuzz/ as crash-* and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-20}
build_dir=${NORV_FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORV_FUZZ=ON >/dev/null
fi
cmake --build "$build_dir" --target norv_fuzz_config
mkdir -p "$build_dir/corpus"
cd "$build_dir"
./fuzz/norv_fuzz_config -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
  -dict="$root/fuzz/config.dict" -print_final_stats=1 corpus "$root/fuzz/corpus"
