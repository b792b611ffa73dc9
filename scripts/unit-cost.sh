#!/usr/bin/env bash
# Times single translation units by hand: runs each matching compile command
# from a build folder's compile_commands.json again, without ccache and with
# the object thrown away, and prints the compiler's user CPU seconds. It
# depends less on how busy the machine is than the wall times in .ninja_log
# (scripts/build-cost.sh), so it is the figure to compare before and after a
# change to one unit; still, a unit compiled beside a full build takes more
# CPU (up to half as much again) than one compiled on a quiet machine, so
# compare figures taken under the same load.
#
#   bash scripts/unit-cost.sh [build folder] PATTERN...
# A PATTERN is a regular expression matched against each source file's path;
# with none, every unit of the project's own code is timed (slow).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORB_BUILD_DIR:-$root/build}
if [ $# -gt 0 ] && [ -d "$1" ]; then
  build=$1
  shift
fi
db=$build/compile_commands.json
if [ ! -f "$db" ]; then
  echo "no $db: configure first" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$db" "$out" "$@" <<'PY' | while IFS=$'\t' read -r dir file cmd; do
import json, re, shlex, sys
db, out, patterns = sys.argv[1], sys.argv[2], sys.argv[3:]
for entry in json.load(open(db)):
    path = entry["file"]
    if "/_deps/" in path or (patterns and not any(re.search(p, path) for p in patterns)):
        continue
    args = shlex.split(entry["command"])
    if "-o" in args:
        args[args.index("-o") + 1] = out + "/unit.o"
    print(entry["directory"], path, shlex.join(args), sep="\t")
PY
  if ! (cd "$dir" && CCACHE_DISABLE=1 /usr/bin/time -o "$out/time" -f '%U' bash -c "$cmd" >/dev/null 2>"$out/err"); then
    cat "$out/err" >&2
    printf '  failed  %s\n' "${file#"$root"/}"
    continue
  fi
  secs=$(tail -n 1 "$out/time")
  printf '%8.2f  %s\n' "$secs" "${file#"$root"/}"
done
