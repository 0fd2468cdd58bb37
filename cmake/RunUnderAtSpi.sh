#!/bin/sh
# Runs an AT-SPI test: a python3-dogtail script that starts a GTK test program
# and drives it as a screen reader sees it. Both run on an X server of their own
# (Xvfb) with a private session bus, on which the accessibility bus and its
# registry start when the program asks for them (at-spi2-core), so runs are
# alike, safe in parallel and never touch the user's display, buses or home.
# Usage: RunUnderAtSpi.sh SCRIPT PROGRAM [ARGS...]
# The script gets PROGRAM and ARGS as its arguments; tests/support is on its path.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
script=$1
shift

# A home and a runtime folder of the run's own (the buses' sockets go there).
scratch=$(mktemp -d "${QUILLFIN_TEST_ROOT:-${TMPDIR:-/tmp}}/atspi-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

export GDK_BACKEND=x11
export GTK_THEME=Adwaita
export GSETTINGS_BACKEND=memory
export GDK_CORE_DEVICE_EVENTS=1
export G_SLICE=always-malloc
# Accessibility on: GTK loads its AT-SPI bridge.
unset NO_AT_BRIDGE GTK_MODULES
export PYTHONPATH="$here/../tests/support${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
# A crash of the driver itself (Python, pyatspi) prints where it happened.
export PYTHONFAULTHANDLER=1
# Debian's dogtail is for Debian's Python, whatever python3 is first on the path.
run() {
  status=0
  timeout -k 10 150 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    dbus-run-session -- /usr/bin/python3 "$script" "$@" || status=$?
}
run "$@"
# Every failure the driver finds, the program's own crash among them, ends in
# status 1 with its reason. A status from a signal is the driver itself dying
# (Python with pyatspi; a loaded CI run once ended one a second after the
# program was ready, with no reason printed): that run is made once more, and
# said so, with the fault handler's trace of where it died above.
if [ "$status" -gt 128 ] && [ "$status" -ne 137 ]; then
  echo "RunUnderAtSpi: the test driver ended with status $status (a signal); running it once more" >&2
  run "$@"
fi
exit $status
