#!/usr/bin/env bash
# Installs what is missing, builds, and runs one program of the suite:
#   ./run.sh [zKRaduvore|zKCommander|zKDezuruvZovovover|cpquery] [arguments]
# Standard output is the program's alone: installing and building report on standard error. The
# program runs in the folder run.sh was called from, so relative file names mean what the caller meant.
set -euo pipefail
repo="$(cd "$(dirname "$0")" && pwd)"
build="$repo/build/release"

"$repo/scripts/deps.sh" >&2

programs=(zKRaduvore zKCommander zKDezuruvZovovover cpquery)
# Configured once: afterwards ninja runs cmake again by itself whenever a CMake file changes.
if [ ! -f "$build/build.ninja" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Only the programs; ./test.sh builds the tests and the rest.
targets=()
for p in "${programs[@]}"; do
  grep -q "^build $p: phony" "$build/build.ninja" && targets+=("$p")
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >&2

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

binary="$build/bin/$program"
if [ ! -x "$binary" ]; then
  echo "$program is not there yet; built so far: ${targets[*]}" >&2
  exit 1
fi

# With no display and no arguments the configurator shows its batch code generation.
if [ "$program" = zKRaduvore ] && [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  set -- --part UVK32KP200F16 --enableAll --generateCode
fi

exec "$binary" "$@"
