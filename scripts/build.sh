#!/usr/bin/env bash
# Configures (when needed) and builds the project in build/ (or
# $ZORB_BUILD_DIR) with Ninja.
#
# CMake runs when the build folder has no build.ninja, or when what the
# configure depends on differs from the last successful configure: the build
# type, the arguments (passed to CMake) and whether CI is set. Otherwise Ninja
# alone runs; it re-runs CMake itself when a CMakeLists.txt changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORB_BUILD_DIR:-$root/build}
jobs=${ZORB_JOBS:-$(nproc)}
type=${ZORB_BUILD_TYPE:-Check}
stamp=$build/.zorb-configured-with
wanted=$(printf '%s\n' "source=$root" "type=$type" "ci=${CI+set}" "$@")
if [[ ! -f $build/build.ninja || ! -f $stamp || $(<"$stamp") != "$wanted" ]]; then
  rm -f "$stamp"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  printf '%s' "$wanted" >"$stamp"
fi
cmake --build "$build" --parallel "$jobs"
