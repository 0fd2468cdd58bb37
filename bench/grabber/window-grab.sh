#!/bin/sh
# `quillfin --grab URL` in the standard grabber window, on an X server of its own
# (as cmake/RunUnderXvfb.sh sets one up, without its time limit): give this
# script to bench/site/run.py as --quillfin to time a crawl with the window open
# (build the benchmarks first: QUILLFIN_BENCHMARKS=ON).
here=$(cd "$(dirname "$0")/../.." && pwd)
program=${QUILLFIN_WINDOW_GRAB:-$here/build/bench/quillfin-window-grab}
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS=disabled: GTK_THEME=Adwaita GSETTINGS_BACKEND=memory
unset DISPLAY WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$program" "$@"
