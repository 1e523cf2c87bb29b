#!/usr/bin/env bash
# Runs a command on the X display in $DISPLAY, or on a private Xvfb display when none is set.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then exec "$@"; fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$@"
