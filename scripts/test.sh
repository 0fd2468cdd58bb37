#!/usr/bin/env bash
# Builds Quillfin and runs its whole test suite twice: once in a plain build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# On a fresh Debian machine it first installs what the build and tests need.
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

# A few tests check that a wait ends within milliseconds of its work; on a loaded
# machine such a test gets one more try before it counts as failed.
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && HOME="$QUILLFIN_TEST_ROOT/home" ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2)
}

status=0
echo "== plain build =="
run_suite build || status=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DQUILLFIN_SANITIZE=ON -DQUILLFIN_BENCHMARKS=OFF || status=1

exit $status
