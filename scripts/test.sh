#!/usr/bin/env bash
# Sets up, builds and runs every test layer; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd "${NORV_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" "$@"
