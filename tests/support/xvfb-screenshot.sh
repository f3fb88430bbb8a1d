#!/usr/bin/env bash
# Runs a command in a real X window under Xvfb: xvfb-screenshot.sh CMD ARGS...
# The program takes its own screenshot (for example through a --screenshot option);
# this script only provides the display, and a session bus of its own that ends
# with the program (without one, libdbus autolaunches a bus that outlives the test).
set -euo pipefail
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" "$@"
