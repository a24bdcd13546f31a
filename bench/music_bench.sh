#!/usr/bin/env bash
# Music benchmark (run by hand, not a test): times rendering each track with
# the built synthesiser. Needs a build (scripts/build.sh).
#   bench/music_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
synth=${NORV_BUILD_DIR:-build}/tools/music/norv_music
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for track in calm avalanche; do
  start=$(date +%s%N)
  "$synth" "$track" "$out/$track.wav"
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  printf '%-10s %d.%03d s\n' "$track" $((elapsed / 1000)) $((elapsed % 1000))
done
