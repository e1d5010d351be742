#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each from its seed corpus for a bounded time:
#   scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

./scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZK_FUZZ=ON -DZK_SANITIZE=ON
cmake --build build/fuzz -j "$(nproc)"

# As in the tests, leak checking stays off: collected objects are invisible to the leak checker.
export ASAN_OPTIONS=detect_leaks=0

for target in build/fuzz/fuzz/bin/*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  # Target <folder>_fuzz has its seeds in fuzz/<folder>/corpus (a folder, or a link to one).
  corpus=$(find -L fuzz -type d -path "*/${name%_fuzz}/corpus" | head -n 1)
  work=$(mktemp -d)
  echo "== $name ($seconds s)"
  "$target" -max_total_time="$seconds" -timeout=10 "$work" ${corpus:+"$corpus"}
  rm -rf "$work"
done
