#!/usr/bin/env bash
# Compiles each header of app/ and platform/ on its own, as the one line of a
# unit (`#include "app/x/y.h"`, -fsyntax-only), and lists those that do not
# compile with the compiler's first error. In the build, a header that forgets
# an include it needs still compiles when the precompiled header or another
# source of its batch happened to include that first; the next source to
# include it alone, or a batch boundary that moves, breaks the build.
#
#   bash scripts/header-check.sh [build folder]
#
# Each header takes the flags and include paths of its own folder's target,
# read from compile_commands.json in the build folder, without the precompiled
# header; where its folder has no sources, those of the nearest folder above
# that has, else of the first library of app/ or platform/. Runs ZORB_JOBS compiles at once (default: the number of
# processors). Exits 1 when a header fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZORB_BUILD_DIR:-$root/build}}
build=$(cd "$build" && pwd)
jobs=${ZORB_JOBS:-$(nproc)}
for f in compile_commands.json zorb-batches.txt; do
  if [ ! -f "$build/$f" ]; then
    echo "no $build/$f: configure the build folder first" >&2
    exit 1
  fi
done
python3 - "$root" "$build" "$jobs" <<'PY'
import concurrent.futures, json, os, re, shlex, subprocess, sys

root, build, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])

# The target of each compile command, from its object's path.
target_command = {}
folder_target = {}
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    if not any(a.endswith(("c++", "g++", "clang++")) for a in args[:1]):
        continue
    obj = args[args.index("-o") + 1] if "-o" in args else ""
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", obj)
    if not m:
        continue
    target_command.setdefault(m.group(1), (entry["directory"], args))
    source = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if not source.startswith(".."):
        folder_target.setdefault(os.path.dirname(source), m.group(1))
# Batched sources appear in compile_commands.json only as their batches; the
# manifest names the target of each.
for line in open(os.path.join(build, "zorb-batches.txt")):
    target, _, sources = line.rstrip("\n").split("\t")
    for s in filter(None, sources.split(";")):
        folder_target.setdefault(os.path.dirname(os.path.relpath(os.path.join(root, s), root)), target)

def syntax_only(args):
    out, skip = [], False
    for i, a in enumerate(args):
        if skip:
            skip = False
        elif a in ("-o", "-c") or (a == "-include" and args[i + 1].endswith("cmake_pch.hxx")):
            skip = True
        elif a == "-Winvalid-pch" or a.startswith("-std="):
            continue
        else:
            out.append(a)
    return out + ["-std=c++20", "-fsyntax-only", "-x", "c++", "-"]

def command_for(header):
    folder = os.path.dirname(header)
    while folder and folder not in folder_target:
        folder = os.path.dirname(folder)
    # A folder of headers alone (an INTERFACE library) takes the flags of the
    # first library of its top folder: they share the include paths.
    target = folder_target.get(folder) or next(
        (t for f, t in sorted(folder_target.items()) if f.startswith(header.split("/")[0] + "/")), None)
    if target not in target_command:
        return None
    directory, args = target_command[target]
    return directory, syntax_only(args)

headers = sorted(os.path.relpath(os.path.join(d, f), root)
                 for top in ("app", "platform") for d, _, files in os.walk(os.path.join(root, top))
                 for f in files if f.endswith(".h"))

def check(header):
    found = command_for(header)
    if found is None:
        return header, "no compile command of its folder or any above it"
    directory, args = found
    run = subprocess.run(args, cwd=directory, input=f'#include "{header}"\n', capture_output=True, text=True)
    if run.returncode == 0:
        return header, None
    lines = run.stderr.splitlines()
    first = next((l for l in lines if " error: " in l or l.startswith("error")), lines[0] if lines else "failed")
    return header, first

failed = []
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for header, error in pool.map(check, headers):
        if error:
            failed.append(header)
            print(f"{header}\n  {error}", flush=True)
print(f"{len(headers)} headers, {len(failed)} do not compile on their own", file=sys.stderr)
sys.exit(1 if failed else 0)
PY
