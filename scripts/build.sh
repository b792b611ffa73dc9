#!/usr/bin/env bash
# Configures and builds the project in build/ (or $ZORB_BUILD_DIR) with Ninja.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORB_BUILD_DIR:-$root/build}
jobs=${ZORB_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ZORB_BUILD_TYPE:-Check} "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
