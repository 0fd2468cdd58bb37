#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over every source file of the given build folders
# (default: build and build-sanitize, those that exist), using their
# compile_commands.json, so each file is checked with the flags it is built with.
# A file in two builds is checked once. Any finding fails.
#
#   scripts/tidy.sh [-j JOBS] [-c] [BUILD_DIR...]
#
# -c checks only what changed since the branch left main (committed or not):
# changed sources, and for a changed header the source of the same name (or
# else one source that includes it), which brings the header's findings. On
# main itself (or a branch with nothing of its own) it checks what the last
# commit changed against its first parent: for a merge, all the merge brought
# in. It keeps CI's share small; run without -c before merging a widely used header.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

jobs=$(nproc)
changed=0
while getopts "j:c" option; do
  case $option in
    j) jobs=$OPTARG ;;
    c) changed=1 ;;
    *) sed -n '2,10p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
builds=("$@")
if ((${#builds[@]} == 0)); then
  for dir in build build-sanitize; do
    [[ -f $dir/compile_commands.json ]] && builds+=("$dir")
  done
fi
if ((${#builds[@]} == 0)); then
  echo "No build with a compile_commands.json: build first (scripts/test.sh)." >&2
  exit 2
fi

tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if [[ -z $tidy || -z $runner ]]; then
  echo "clang-tidy is missing: install the clang-tidy package." >&2
  exit 1
fi

# One compilation database holding each file once (the first build that has it).
# clang-tidy reads each source whole: the precompiled header a build force-includes
# is dropped (GCC's form is no use to clang, and clang's must match clang-tidy's own),
# and so are GCC's own warning options. A unity build's unit stands for the sources
# it includes: each gets the unit's command, so each is checked on its own.
database=$(mktemp -d)
trap 'rm -rf "$database"' EXIT
python3 - "$database/compile_commands.json" "${builds[@]}" <<'EOF'
import json, re, sys
pch = re.compile(r" (-Xclang -include-pch -Xclang \S+|-Xclang -include -Xclang \S*cmake_pch\.hxx"
                 r"|-include \S*cmake_pch\.hxx|-Winvalid-pch|-Xclang -fno-pch-timestamp"
                 r"|-Wno-subobject-linkage)(?= |$)")
unit = re.compile(r"/unity_\d+_cxx?\.cxx?$")
included = re.compile(r'^#include "([^"]+)"$', re.M)
seen, merged = set(), []
for build in sys.argv[2:]:
    with open(f"{build}/compile_commands.json") as f:
        for entry in json.load(f):
            entry["command"] = pch.sub("", entry["command"])
            files = [entry["file"]]
            if unit.search(entry["file"]):
                with open(entry["file"]) as source:
                    files = included.findall(source.read())
            for file in files:
                if file not in seen:
                    seen.add(file)
                    merged.append(dict(entry, file=file,
                                       command=entry["command"].replace(entry["file"], file)))
with open(sys.argv[1], "w") as f:
    json.dump(merged, f)
EOF

# Only the project's own sources (patterns the runner matches against file names).
patterns=("$root/(src|tests|bench|fuzz)/")
if ((changed)); then
  base=""
  for ref in main origin/main; do
    if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
      base=$(git merge-base HEAD "$ref")
      # On main (or level with it) the merge base is HEAD and nothing would be
      # checked: take the last commit's change instead.
      if [[ $base == "$(git rev-parse HEAD)" ]] && git rev-parse -q --verify "HEAD^1" >/dev/null; then
        base=$(git rev-parse "HEAD^1")
      fi
      break
    fi
  done
  # A checkout without a main branch (a CI clone of one commit's history)
  # checks what its last commit changed.
  if [[ -z $base ]] && git rev-parse -q --verify "HEAD^1" >/dev/null; then
    base=$(git rev-parse "HEAD^1")
  fi
  if [[ -z $base ]]; then
    echo "clang-tidy: one commit and no main branch: every source is checked." >&2
    changed=0
  fi
fi
if ((changed)); then
  mapfile -t files < <({
    git diff --name-only "$base" --
    git ls-files --others --exclude-standard
  } | grep -E '^(src|tests|bench|fuzz)/.*\.(cpp|h)$' | sort -u)
  sources=()
  for file in "${files[@]}"; do
    [[ -f $file ]] || continue
    if [[ $file == *.h ]]; then
      if [[ -f ${file%.h}.cpp ]]; then
        sources+=("${file%.h}.cpp")
      else
        includer=$(grep -rlF "#include \"$(basename "$file")\"" src tests bench fuzz --include='*.cpp' 2>/dev/null |
          head -1 || true)
        [[ -n $includer ]] && sources+=("$includer")
      fi
    else
      sources+=("$file")
    fi
  done
  if ((${#sources[@]} == 0)); then
    echo "clang-tidy: no sources changed since main."
    exit 0
  fi
  mapfile -t patterns < <(printf "^$root/%s\$\n" "${sources[@]}" | sort -u)
fi

# The output is kept quiet unless something is found.
log="$database/tidy.log"
if "$runner" -clang-tidy-binary "$tidy" -p "$database" -j "$jobs" -quiet "${patterns[@]}" \
  >"$log" 2>&1 && ! grep -q 'warning:\|error:' "$log"; then
  echo "clang-tidy: no findings ($(grep -c -- " -p=$database " "$log" || true) files checked)"
else
  grep -E 'warning:|error:' -A3 "$log" | sed 's/\x1b\[[0-9;]*m//g' >&2
  echo "clang-tidy found problems (above)." >&2
  exit 1
fi
