#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# Cache entries that do not depend on where the clone lies, so a fresh clone reuses an earlier build's objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --no-tests=error

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON
cmake --build build/asan -j "$jobs"
# Leak checking stays off: objects of the collector's heap hold pointers the leak checker cannot see.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --no-tests=error
