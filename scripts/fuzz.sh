#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build (ZORB_FUZZ) for a bounded time,
# as many at once as there are jobs, each from its seed folders into a fresh
# working corpus; an input that breaks a target is kept in findings/ of the
# build folder, and the run fails naming it.
#
#   bash scripts/fuzz.sh [build folder] [seconds per target] [jobs]
#
# A finding is replayed with the target and the kept input:
#   build-fuzz/fuzz/fuzz_cards build-fuzz/findings/cards-crash-...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzzing=${1:-${ZORB_FUZZ_BUILD_DIR:-$root/build-fuzz}}
seconds=${2:-${ZORB_FUZZ_SECONDS:-20}}
jobs=${3:-${ZORB_JOBS:-$(nproc)}}
# libFuzzer takes a time of 0 for no limit at all.
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: the seconds per target must be a positive whole number, not \"$seconds\"" >&2
  exit 2
fi
list=$fuzzing/fuzz/fuzzers.txt
if [ ! -f "$list" ]; then
  echo "fuzz.sh: no $list: build the target zorb_fuzzers of a ZORB_FUZZ build first" >&2
  exit 1
fi
findings=$fuzzing/findings
logs=$fuzzing/fuzz-logs
mkdir -p "$findings" "$logs"
# The settings store and the keychain sync every file they write: on a
# memory file system those syncs cost nothing, and the targets run fifty
# times as many inputs.
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/zorb-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# fuzz NAME PROGRAM SEED_FOLDER...: one target's run; its log and exit
# status go to the logs folder.
fuzz() {
  local name=$1 program=$2
  shift 2
  local corpus=$scratch/corpus-$name
  mkdir -p "$corpus" "$scratch/tmp-$name"
  local status=0
  TMPDIR=$scratch/tmp-$name "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" "$corpus" "$@" > "$logs/$name.txt" 2>&1 || status=$?
  echo "$status" > "$logs/$name.status"
}

names=()
running=0
while IFS=$'\t' read -r name program seeds; do
  [ -n "$name" ] || continue
  IFS=$'\t' read -r -a seedFolders <<<"$seeds"
  names+=("$name")
  rm -f "$logs/$name.status"
  fuzz "$name" "$program" "${seedFolders[@]}" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done < "$list"
wait

failed=0
for name in "${names[@]}"; do
  status=$(cat "$logs/$name.status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.txt" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ${runs:-0} inputs in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz $name: FAILED after ${runs:-some} inputs; its log ($logs/$name.txt) ends:"
    grep -v -E '^#[0-9]+' "$logs/$name.txt" | tail -n 40
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: a fuzz target found an input that breaks it; the input is in $findings" >&2
  exit 1
fi
