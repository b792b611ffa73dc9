#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app program headless.
# Arguments are passed to the program; with none it runs its default job.
#
# What the script itself does (installing, the build's progress, which
# program it runs) goes to standard error, in lines starting "run.sh:", so
# that standard output is the program's own, as when it is run directly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORB_BUILD_DIR:-$root/build}

say() { printf 'run.sh: %s\n' "$*" >&2; }

# Seconds since `since` (from $EPOCHREALTIME), as "42 s" or "3 min 05 s".
elapsed() {
  local seconds=$(( ${EPOCHREALTIME%.*} - ${1%.*} ))
  if [ "$seconds" -lt 60 ]; then
    printf '%d s' "$seconds"
  else
    printf '%d min %02d s' $((seconds / 60)) $((seconds % 60))
  fi
}

# Reads the build's output and reports it compactly: ninja's "[N/M] ..."
# status lines become "building: N/M", rewritten in place on a terminal,
# else printed at each tenth of the build and at most every 15 seconds;
# CMake's own chatter ("-- ...") is dropped; everything else (warnings,
# errors, the failed command) is shown as it comes.
report_build() {
  local line step=0 total=0 shown=-1 last=$EPOCHREALTIME open=0 tty=0
  [ -t 2 ] && tty=1
  while IFS= read -r line; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
      step=${BASH_REMATCH[1]}
      total=${BASH_REMATCH[2]}
      # Step 0 is ninja's check of the source folders, before the build.
      [ "$step" -eq 0 ] && continue
      if [ "$tty" -eq 1 ]; then
        printf '\rrun.sh: building: %d/%d\033[K' "$step" "$total" >&2
        open=1
      elif [ "$step" -eq "$total" ] || [ $((step * 10 / total)) -gt "$shown" ] ||
           [ $(( ${EPOCHREALTIME%.*} - ${last%.*} )) -ge 15 ]; then
        say "building: $step/$total"
        shown=$((step * 10 / total))
        last=$EPOCHREALTIME
      fi
    elif [[ $line == "-- "* ]]; then
      continue
    elif [[ $line == "ninja: no work to do." ]]; then
      say "building: up to date"
    else
      if [ "$open" -eq 1 ]; then
        printf '\n' >&2
        open=0
      fi
      printf '%s\n' "$line" >&2
    fi
  done
  [ "$open" -eq 1 ] && printf '\n' >&2
  return 0
}

say "installing what is missing (scripts/install-deps.sh)"
bash "$root/scripts/install-deps.sh" >&2

say "building in $build with ${ZORB_JOBS:-$(nproc)} jobs (scripts/build.sh)"
started=$EPOCHREALTIME
set +e
bash "$root/scripts/build.sh" 2>&1 | report_build
built=${PIPESTATUS[0]}
set -e
if [ "$built" -ne 0 ]; then
  say "the build failed (exit status $built) after $(elapsed "$started")"
  exit "$built"
fi
say "build finished in $(elapsed "$started")"

program=$build/tools/zorb/zorb
shown_arguments=
[ $# -gt 0 ] && shown_arguments=$(printf ' %q' "$@")
say "running $program$shown_arguments"
exec "$program" "$@"
