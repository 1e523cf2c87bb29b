#!/usr/bin/env bash
# Runs a command on a private Xvfb display of its own (1280 x 1024, 96 DPI), whatever
# DISPLAY says, so the pointer and the foreground window that tests drive are theirs alone.
# A Wine session keeps the display it began with, so the prefix's session is let end before
# the command (one begun elsewhere) and after it (before its display goes).
# Usage: with-display.sh COMMAND [ARGS...]
set -uo pipefail
source "$(dirname "$0")/lib.sh"

wine_session_end() { if command -v wineserver >/dev/null; then wineserver -w 2>/dev/null; fi; }

number="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$number"' EXIT
for _ in $(seq 1 100); do
  [ -s "$number" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$number" ]; then
  say "Xvfb did not start"
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$number")"
unset XAUTHORITY

wine_session_end
"$@"
status=$?
wine_session_end
exit "$status"
