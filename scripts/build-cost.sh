#!/usr/bin/env bash
# Prints what the builds of a build folder cost, from its .ninja_log: the summed
# duration of the compile steps (objects and precompiled headers) and their
# number, the same for link and other steps, how many compile steps took over
# 10 s, and the slowest steps (a batch's object with its number of sources). A step
# built more than once counts with its latest run. Durations are each step's
# wall time, so they grow when the machine is busy: compare builds made under
# similar load and with the same number of jobs.
#
#   bash scripts/build-cost.sh [build folder] [number of slowest steps]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZORB_BUILD_DIR:-$root/build}}
top=${2:-20}
log=$build/.ninja_log
if [ ! -f "$log" ]; then
  echo "no $log: build first" >&2
  exit 1
fi

# One line per output: duration in seconds, kind, output.
steps=$(awk -F '\t' '
  /^#/ || NF < 4 { next }
  { dur[$4] = ($2 - $1) / 1000.0 }
  END {
    for (out in dur) {
      base = out; sub(/.*\//, "", base)
      if (out ~ /\.(o|obj|gch|pch)$/) kind = "compile"
      else if (out ~ /\.(a|so)$/ || out ~ /\.so\.[0-9.]+$/) kind = "archive"
      else if (base !~ /\./ && out !~ /CMakeFiles\//) kind = "link"
      else kind = "other"
      printf "%.3f\t%s\t%s\n", dur[out], kind, out
    }
  }' "$log")

awk -F '\t' '
  { sum[$2] += $1; n[$2]++; all += $1; nall++ }
  END {
    split("compile link archive other", kinds, " ")
    for (i = 1; i <= 4; i++) {
      k = kinds[i]
      printf "%-8s %5d steps %9.1f s  (%.1f min)\n", k, n[k], sum[k], sum[k] / 60
    }
    printf "%-8s %5d steps %9.1f s  (%.1f min)\n", "all", nall, all, all / 60
  }' <<<"$steps"
awk -F '\t' '$2 == "compile" && $1 > 10 { n++ } END { printf "compile steps over 10 s: %d\n", n }' <<<"$steps"
echo "slowest $top steps (s):"
# A batch's object (ZORB_UNITY) says how many sources its batch holds.
sort -t $'\t' -k1,1 -rn <<<"$steps" | head -n "$top" |
  while IFS=$'\t' read -r secs kind out; do
    note=""
    if [[ $out == *.batches/*.o ]]; then
      batch=$build/$(sed -E 's|CMakeFiles/[^/]+\.dir/||; s|\.o$||' <<<"$out")
      [ -f "$batch" ] && note="  ($(grep -c '^#include' "$batch") sources)"
    fi
    printf '%8.2f  %-7s  %s%s\n' "$secs" "$kind" "$out" "$note"
  done
