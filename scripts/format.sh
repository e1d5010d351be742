#!/usr/bin/env bash
# Formats C and C++ files with the repository's .clang-format: the files named, or with none every
# tracked source file.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  clang-format -i "$@"
else
  git ls-files -z '*.c' '*.h' '*.cpp' '*.hpp' | xargs -0 -r clang-format -i
fi
