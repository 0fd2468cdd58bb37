#!/bin/sh
# Runs a GTK test program on an X server of its own (Xvfb), never on the user's
# display, with a pinned theme and no accessibility or session bus, so runs are
# alike and safe in parallel. Usage: RunUnderXvfb.sh PROGRAM [ARGS...]
export GDK_BACKEND=x11
export NO_AT_BRIDGE=1
export DBUS_SESSION_BUS_ADDRESS=disabled:
export GTK_THEME=Adwaita
# Settings GTK writes (the file chooser's) stay in memory, not in dconf.
export GSETTINGS_BACKEND=memory
# Core input events, so the clicks and keys a test sends (gdk_test_simulate_*)
# reach GTK as the user's do.
export GDK_CORE_DEVICE_EVENTS=1
# GLib's slice allocator and cached memory confuse the leak checker. A GTK
# critical ends the program, so a window that misuses GTK cannot pass; the GTK
# test fixture (tests/support/GtkTestFixture.h) instead fails the test that
# logged it, and fails on warnings too.
export G_SLICE=always-malloc
export G_DEBUG=gc-friendly,fatal-criticals
unset DISPLAY WAYLAND_DISPLAY
exec timeout -k 10 120 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
