#!/usr/bin/env bash
# Builds Quillfin (RelWithDebInfo, without the tests) and runs the program with
# the arguments given. With none (or with URLs) it starts the application on
# your display:  scripts/run.sh
# Without a display, grab from the terminal:  scripts/run.sh --grab https://example.org/
# On a fresh Debian machine it first installs what the build needs.
# QUILLFIN_JOBS sets the number of build jobs (default: one per processor).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# shellcheck source=packages.sh
source scripts/packages.sh
quillfin_install_missing "${quillfin_build_packages[@]}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
build=build-run
# The build's own output goes to stderr, so that stdout is the program's.
{
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLFIN_TESTS=OFF -DQUILLFIN_BENCHMARKS=OFF \
    -DQUILLFIN_SANITIZE=OFF "${launcher[@]}"
  cmake --build "$build" -j "${QUILLFIN_JOBS:-$(nproc)}" --target quillfin quillfin_resources
} >&2

if [[ $# -eq 0 && -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "There is no display to show Quillfin's windows on." >&2
  echo "To grab a site from this terminal: scripts/run.sh --grab URL (scripts/run.sh --help lists the options)." >&2
  exit 2
fi
exec "$build/src/app/quillfin" "$@"
