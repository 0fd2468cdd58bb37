#!/usr/bin/env bash
# Builds Quillfin and runs its whole test suite twice: once in a plain build
# (the system compiler) and once under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, which also builds the fuzz targets); both
# treat compiler warnings as errors. Then each fuzz target runs a few seconds
# on its seeds, and clang-tidy checks the changed sources.
# On a fresh Debian machine it first installs what the build and tests need.
#
# QUILLFIN_TIDY: "changed" (default) checks the sources changed since the branch
# left main; "all" checks every source (some 20 CPU minutes); "off" skips it.
# QUILLFIN_FUZZ_SECONDS: seconds per fuzz target (default 5; 0 skips).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# shellcheck source=packages.sh
source scripts/packages.sh
quillfin_install_missing "${quillfin_build_packages[@]}" "${quillfin_test_packages[@]}" || exit 1

scripts/check-source.sh

jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Tests never see the real home folder: every run gets its own.
export QUILLFIN_TEST_ROOT=$(mktemp -d)
trap 'rm -rf "$QUILLFIN_TEST_ROOT"' EXIT

# Tests labelled "timing" check a wall-clock bound, which a loaded machine can
# break once; they alone get a second try. Any other failure counts at once, so
# a fault that depends on the order of events is never retried away.
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLFIN_WERROR=ON "${launcher[@]}" "$@" || return 1
  cmake --build "$dir" -j "$jobs" || return 1
  local result=0
  (cd "$dir" && HOME="$QUILLFIN_TEST_ROOT/home" ctest --output-on-failure -j "$jobs" --timeout 300 -LE timing) ||
    result=1
  (cd "$dir" && HOME="$QUILLFIN_TEST_ROOT/home" ctest --output-on-failure -j "$jobs" --timeout 300 -L timing \
    --repeat until-pass:2) || result=1
  return $result
}

# A build folder configured for another compiler is configured afresh.
use_compiler() {
  local dir=$1 compiler=$2
  if [[ -f $dir/CMakeCache.txt ]] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$compiler\$" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
}

# CI (QUILLFIN_CI_LEAN=1, set by .ci/run) builds without full debug information:
# the plain build needs none and the sanitizer build keeps file and line numbers
# for its reports. That saves a good part of the compile time on CI's two cores;
# a developer's build folders keep their debug information. The sanitizer build
# optimises at -O1, the usual level under AddressSanitizer (it finds the same
# faults and compiles much faster). Both link with lld, compile each target's
# sources a few at a time as one unit (cmake/UnityBuild.cmake), and CI builds no
# benchmark programs: they are run by hand only.
plain_flags=() sanitize_flags=()
if [[ ${QUILLFIN_CI_LEAN:-0} == 1 ]]; then
  lean_flags=(-DQUILLFIN_BENCHMARKS=OFF -DCMAKE_UNITY_BUILD=ON
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
  plain_flags=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
    "${lean_flags[@]}")
  sanitize_flags=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" "${lean_flags[@]}")
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp
status=0
echo "== plain build =="
run_suite build "${plain_flags[@]}" || status=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (clang, with the fuzz targets) =="
use_compiler build-sanitize clang++
run_suite build-sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLFIN_SANITIZE=ON -DQUILLFIN_BENCHMARKS=OFF "${sanitize_flags[@]}" || status=1

seconds=${QUILLFIN_FUZZ_SECONDS:-5}
if ((seconds > 0)); then
  echo "== fuzz targets, ${seconds} s each =="
  scripts/fuzz.sh -b build-sanitize "$seconds" || status=1
fi

case ${QUILLFIN_TIDY:-changed} in
  off) ;;
  all)
    echo "== clang-tidy, every source =="
    scripts/tidy.sh build build-sanitize || status=1
    ;;
  *)
    echo "== clang-tidy, sources changed since main =="
    scripts/tidy.sh -c build build-sanitize || status=1
    ;;
esac

exit $status
