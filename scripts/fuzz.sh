#!/usr/bin/env bash
# Runs the libFuzzer targets (fuzz/) for a set time each.
#
#   scripts/fuzz.sh [-j PARALLEL] [-b BUILD_DIR] SECONDS [TARGET...] [-- LIBFUZZER_OPTION...]
#
# Each target starts from its seed corpus (fuzz/<target>/corpus) and its kept
# crash inputs (fuzz/<target>/regressions); what it learns goes to a working
# corpus in the build folder, never into the source tree. A target that crashes
# leaves its input in BUILD_DIR/fuzz-findings/<target>/ (emptied at each start:
# keep what matters in fuzz/<target>/regressions) and the script fails.
# The build folder (default build-sanitize, the clang sanitizer build of
# scripts/test.sh) is configured and built when needed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

parallel=1
build=build-sanitize
while getopts "j:b:" option; do
  case $option in
    j) parallel=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n "2,12p" "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  sed -n "2,12p" "$0" >&2
  exit 2
fi
seconds=$1
shift
targets=()
while [[ $# -gt 0 && $1 != -- ]]; do
  targets+=("$1")
  shift
done
[[ ${1-} == -- ]] && shift
extra=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

if ! grep -qs '^QUILLFIN_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUILLFIN_SANITIZE=ON -DQUILLFIN_BENCHMARKS=OFF "${launcher[@]}"
fi
if ! cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >"$build/fuzz-build.log" 2>&1; then
  cat "$build/fuzz-build.log" >&2
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

logs="$build/fuzz-logs"
mkdir -p "$logs"
run_target() {
  local target=$1
  local corpus="$build/fuzz-corpus/$target" findings="$build/fuzz-findings/$target"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  # The working corpus comes first: libFuzzer writes new inputs only there. A
  # target with no kept crash input has no regressions folder (git keeps no
  # empty folders), and libFuzzer stops at a folder that is not there.
  local inputs=("$corpus" "fuzz/$target/corpus")
  [[ -d fuzz/$target/regressions ]] && inputs+=("fuzz/$target/regressions")
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${extra[@]}" "${inputs[@]}" >"$logs/$target.log" 2>&1 && [[ -z $(ls -A "$findings") ]]; then
    # libFuzzer's last status line: runs so far, coverage, features, corpus.
    echo "$target: $(grep -E '^#[0-9]+' "$logs/$target.log" | tail -1 | tr -s '\t ' ' ')"
  else
    echo "$target: FAILED, $(ls -A "$findings" | wc -l) findings (log: $logs/$target.log, inputs: $findings/)" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*broken rule)' "$logs/$target.log" | head -5 >&2 || true
    return 1
  fi
}

status=0
running=0
for target in "${targets[@]}"; do
  if ((running >= parallel)); then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
