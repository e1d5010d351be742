#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each from its seed corpus for a bounded time:
#   scripts/fuzz.sh [seconds per target]
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs (default: every core).
# A file fuzz/<folder>/options adds libFuzzer flags to that folder's target, one a line (such as
# -max_len=2000000); blank lines and lines starting with # are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

./scripts/deps.sh
# Warnings stay warnings here: clang warns about things GCC does not, and the GCC builds of ./test.sh
# keep -Werror for our code, so a new clang-only warning never stops a fuzz run.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZK_FUZZ=ON -DZK_SANITIZE=ON -DZK_WERROR=OFF
cmake --build build/fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target fuzz_targets

# As in the tests, leak checking stays off: collected objects are invisible to the leak checker.
export ASAN_OPTIONS=detect_leaks=0

for target in build/fuzz/fuzz/bin/*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  folder=fuzz/${name%_fuzz}
  # Target <folder>_fuzz (or <folder>) has its seeds in fuzz/<folder>/corpus (a folder, or a link to one).
  corpus=$(find -L fuzz -type d -path "*/${name%_fuzz}/corpus" | head -n 1)
  options=()
  if [ -f "$folder/options" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      line=${line%$'\r'}
      case "$line" in '' | '#'*) continue ;; esac
      options+=("$line")
    done <"$folder/options"
  fi
  work=$(mktemp -d)
  echo "== $name ($seconds s)${options[*]:+ ${options[*]}}"
  "$target" -max_total_time="$seconds" -timeout=10 ${options[@]+"${options[@]}"} "$work" ${corpus:+"$corpus"}
  rm -rf "$work"
done
