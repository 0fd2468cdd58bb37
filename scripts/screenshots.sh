#!/usr/bin/env bash
# Writes a picture of each window of Quillfin into docs/screenshots/: builds the
# program and its screenshot driver, then runs the application on an X server of
# its own (Xvfb, never your display) with a sandboxed home, opening each window as
# a user does and capturing it once GTK has laid it out. A window that is not
# part of the program yet is left out. To add a window: one line in the table of
# src/app/desktop/ScreenshotDriver.cpp.
# QUILLFIN_JOBS sets the number of build jobs (default: one per processor);
# QUILLFIN_BUILD_DIR a build folder to use (default: build-run, as scripts/run.sh).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# shellcheck source=packages.sh
source scripts/packages.sh
quillfin_install_missing "${quillfin_build_packages[@]}" xvfb xauth

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
build=${QUILLFIN_BUILD_DIR:-build-run}
{
  if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLFIN_TESTS=OFF -DQUILLFIN_BENCHMARKS=OFF \
      -DQUILLFIN_SANITIZE=OFF "${launcher[@]}"
  fi
  cmake --build "$build" -j "${QUILLFIN_JOBS:-$(nproc)}" --target quillfin-screenshots quillfin_resources
} >&2

# The pictures never show (or change) anything of your own: a home of their own.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/home/.config XDG_DATA_HOME=$sandbox/home/.local/share \
  XDG_CACHE_HOME=$sandbox/home/.cache XDG_STATE_HOME=$sandbox/home/.local/state \
  XDG_RUNTIME_DIR=$sandbox/runtime TMPDIR=$sandbox/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
case $build in /*) ;; *) build=$root/$build ;; esac
export QUILLFIN_SHARE_DIR=$build/share/quillfin

# A site to grab for the picture of a grab under way: the project's test server on
# 127.0.0.1, its pages answering slowly enough to be caught mid-crawl. It ends
# when this script does (its standard input closes).
site=$sandbox/site
mkdir -p "$site"
{
  echo '<html><head><title>A site to grab</title></head><body>'
  for i in $(seq 1 60); do echo "<p><a href=\"/slow?delay=0.3&amp;body=page$i\">Page $i</a></p>"; done
  echo '</body></html>'
} >"$site/index.html"
coproc server { exec python3 -u tests/support/http_test_server.py --root "$site" --exit-on-stdin-eof; }
read -r port <&"${server[0]}"
export QUILLFIN_SCREENSHOT_SITE=http://127.0.0.1:$port/

mkdir -p docs/screenshots
cmake/RunUnderXvfb.sh "$build/src/app/quillfin-screenshots" "$root/docs/screenshots"
