#!/usr/bin/env bash
# Installs what is missing, builds, and runs one program of the suite:
#   ./run.sh [zKRaduvore|zKCommander|zKDezuruvZovovover|cpquery] [arguments]
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" >&2

programs=(zKRaduvore zKCommander zKDezuruvZovovover cpquery)
program=zKRaduvore
if [ $# -gt 0 ]; then
  for p in "${programs[@]}"; do
    if [ "$1" = "$p" ]; then
      program=$1
      shift
      break
    fi
  done
fi

binary="build/release/bin/$program"
if [ ! -x "$binary" ]; then
  built=()
  for p in "${programs[@]}"; do
    [ -x "build/release/bin/$p" ] && built+=("$p")
  done
  echo "$program is not there yet; built so far: ${built[*]}" >&2
  exit 1
fi

# With no display and no arguments the configurator shows its batch code generation.
if [ "$program" = zKRaduvore ] && [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  set -- --part UVK32KP200F16 --enableAll --generateCode
fi

exec "$binary" "$@"
