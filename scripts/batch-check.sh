#!/usr/bin/env bash
# Lists what stops sources of one folder of a target from being compiled as
# one batch (ZORB_UNITY), or changes their meaning when they are: names that
# two of them both define at namespace scope where one is local to its file
# (an anonymous namespace, `static`, a namespace-scope constant), and macros a
# source defines without #undef. A clash of two definitions of one signature
# stops the build; two overloads of one name do not, and a call may then pick
# the other file's overload without a word, so each name listed wants a name
# of its own in one of the files. Batch boundaries move as files come and go,
# so the whole folder is checked, not only today's batches.
#
#   bash scripts/batch-check.sh [build folder]
#
# Reads zorb-batches.txt, which configuring writes into the build folder, and
# needs universal-ctags. Exits 1 when something is listed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZORB_BUILD_DIR:-$root/build}}
manifest=$build/zorb-batches.txt
if [ ! -f "$manifest" ]; then
  echo "no $manifest: configure with ZORB_UNITY=ON first" >&2
  exit 1
fi
if ! ctags --version 2>/dev/null | grep -q Universal; then
  echo "batch-check needs universal-ctags" >&2
  exit 1
fi
python3 - "$root" "$manifest" <<'PY'
import collections, json, os, re, subprocess, sys

root, manifest = sys.argv[1], sys.argv[2]
groups = []
for line in open(manifest):
    target, folder, sources = line.rstrip("\n").split("\t")
    members = [s for s in sources.split(";") if s]
    if len(members) > 1:
        groups.append((target, folder, members))
files = sorted({m for _, _, ms in groups for m in ms})
if not files:
    sys.exit(0)

# gtest and benchmark macros read as functions to ctags.
MACRO_CALLS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "BENCHMARK", "BENCHMARK_MAIN", "INSTANTIATE_TEST_SUITE_P",
               "MATCHER", "MATCHER_P", "MATCHER_P2", "ACTION", "ACTION_P"}
KINDS = {"function", "prototype", "variable", "struct", "class", "union", "enum", "typedef", "macro"}
tags = collections.defaultdict(list)
out = subprocess.run(["ctags", "--languages=C++", "--language-force=C++", "--kinds-C++=+px-lz", "--extras=-q",
                      "--fields=+KSsnZEt", "--fields-C++=+{properties}", "--output-format=json", "-f", "-"] + files,
                     cwd=root, capture_output=True, text=True, check=True).stdout
for line in out.splitlines():
    t = json.loads(line)
    if t.get("_type") != "tag" or t["kind"] not in KINDS or t["name"] in MACRO_CALLS:
        continue
    if t.get("scopeKind") not in (None, "namespace"):
        continue
    tags[t["path"]].append(t)

def undefined_macros(path):
    text = open(os.path.join(root, path), errors="replace").read()
    return set(re.findall(r"^\s*#\s*undef\s+(\w+)", text, re.M))

def guarded_default(path, name):
    # "#ifndef NAME / #define NAME default": a fallback for a definition the
    # build may pass, the same in every file; an #undef would drop the build's.
    text = open(os.path.join(root, path), errors="replace").read()
    return re.search(r"^\s*#\s*ifndef\s+" + re.escape(name) + r"\s*\n\s*#\s*define\s+" + re.escape(name) + r"\b",
                     text, re.M) is not None

def using_declarations(path):
    # "using ns::name;" brings a name into the file's namespace, where it
    # clashes with another file's own definition of that name.
    text = open(os.path.join(root, path), errors="replace").read()
    found = []
    for m in re.finditer(r"^[ \t]*using[ \t]+((?:[\w]+::)+(\w+))[ \t]*;", text, re.M):
        found.append({"name": m.group(2), "kind": "using", "typeref": m.group(1),
                      "line": text.count("\n", 0, m.start()) + 1, "signature": m.group(1)})
    return found

def named_scope(scope):
    return "::".join(p for p in (scope or "").split("::") if p and not p.startswith("__anon"))

def file_local(t):
    # ctags marks every declaration in a source file as the file's own; one
    # such as "bool operator==(const A&, const A&) = default;" defines a
    # function declared in a header, local only when static or anonymous.
    own = t.get("file") is True and t["kind"] != "prototype"
    return "__anon" in t.get("scope", "") or "static" in t.get("properties", "") or own

def nested(a, b):
    return a == b or not a or not b or a.startswith(b + "::") or b.startswith(a + "::")

found = False
for target, folder, members in groups:
    by_name = collections.defaultdict(list)
    lines = []
    for m in members:
        undefs = undefined_macros(m)
        for t in tags.get(m, []):
            if t["kind"] == "macro":
                if t["name"] not in undefs and not guarded_default(m, t["name"]):
                    lines.append(f"  macro {t['name']} without #undef ({m}:{t['line']})")
            else:
                by_name[t["name"]].append((m, t))
        for t in using_declarations(m):
            by_name[t["name"]].append((m, t))
    for name, entries in sorted(by_name.items()):
        clash = False
        for i, (ma, ta) in enumerate(entries):
            for mb, tb in entries[i + 1:]:
                if "using" in (ta["kind"], tb["kind"]):
                    other = tb if ta["kind"] == "using" else ta
                    # An alias of the name is taken to name the same type.
                    if ma != mb and other["kind"] not in ("using", "typedef") and file_local(other):
                        clash = True
                    continue
                functions = {ta["kind"], tb["kind"]} <= {"function", "prototype"}
                # Aliases of one type may be declared again.
                if ta["kind"] == tb["kind"] == "typedef" and ta.get("typeref") == tb.get("typeref"):
                    continue
                if ma != mb and (file_local(ta) or file_local(tb) or not functions) and \
                        nested(named_scope(ta.get("scope")), named_scope(tb.get("scope"))):
                    clash = True
        if clash:
            lines.append(f"  {name}")
            for m, t in entries:
                lines.append(f"    {m}:{t['line']} {t['kind']} {t.get('signature', '')}".rstrip())
    if lines:
        found = True
        print(f"{target} [{folder}]")
        print("\n".join(lines))
sys.exit(1 if found else 0)
PY
