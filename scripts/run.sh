#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app program headless.
# Arguments are passed to the program; with none it runs its default job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORB_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" >/dev/null
exec "$build/tools/zorb/zorb" "$@"
