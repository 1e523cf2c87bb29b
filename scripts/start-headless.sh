#!/usr/bin/env bash
# Runs darvex.exe of FOLDER on the display in $DISPLAY until its window has shown, saves a
# screenshot of that window to SHOT, and closes the program. Used by start.sh on Xvfb.
# Usage: start-headless.sh FOLDER SHOT
set -uo pipefail
source "$(dirname "$0")/lib.sh"
folder=$1 shot=$2

cd "$folder"
bash "$DARVEX_ROOT/scripts/wine-run.sh" darvex.exe &
program=$!
window=""
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --name '^Darvex$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.5
done
status=0
if [ -n "$window" ]; then
  sleep 1  # the first paint
  import -window "$window" "$shot" || status=1
else
  say "the window did not appear"
  status=1
fi
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
wineserver -k 2>/dev/null  # darvex.exe itself, which the kill of the loader leaves running
exit "$status"
