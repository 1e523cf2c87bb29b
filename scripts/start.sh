#!/usr/bin/env bash
# The start command: sets up what is missing, builds darvex.exe and darvex-cli (natively), and
# runs darvex.exe under Wine as a user would, from a folder that holds it and the archives.
#   start.sh          in the sample folder $DARVEX_BUILD/sample: its archives (four, written
#                     by the project's own writer) and a text file are made anew each time;
#                     whatever else is in it, such as files extracted there, stays
#   start.sh FOLDER   copies darvex.exe into FOLDER, an existing folder (a relative one is
#                     taken from the folder the command is typed in), and runs it there
# On a display ($DISPLAY) the window opens there, in the Wine prefix $WINEPREFIX. Without one,
# it runs on a private Xvfb display in a Wine prefix of its own
# ($DARVEX_BUILD/wineprefix-headless), saves a screenshot of the window after start-up, says
# where it is, and closes the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
typed_in="$PWD"
cd "$DARVEX_ROOT"

if [ $# -gt 1 ]; then
  echo "usage: bash scripts/start.sh [FOLDER]" >&2
  exit 2
fi
folder=""
if [ $# -eq 1 ]; then
  case "$1" in /*) folder="$1" ;; *) folder="$typed_in/$1" ;; esac
  if [ ! -d "$folder" ]; then
    say "$1: no such folder (give a folder that exists, or none for the sample folder)"
    exit 2
  fi
fi

setup
say "building darvex.exe (a few minutes the first time; log in $build/logs)"
build_windows darvex
say "building darvex-cli"
build_native darvex-cli make_sample
say "darvex-cli is $build/native/cli/darvex-cli; for this shell: export PATH=\"$build/native/cli:\$PATH\""
if [ -z "$folder" ]; then
  say "making the sample archives"
  folder="$build/sample"
  mkdir -p "$folder"
  "$build/native/tools/make_sample" "$folder"
fi
folder="$(cd "$folder" && pwd)"
cp "$build/win32/ui/darvex.exe" "$folder/darvex.exe"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  say "running darvex.exe in $folder"
  cd "$folder"
  exec bash "$DARVEX_ROOT/scripts/wine-run.sh" darvex.exe
fi

# No display. Xvfb has no window manager, so Wine draws the frames and captions itself: a
# setting of the prefix, which is why this run has a prefix of its own.
export WINEPREFIX="$build/wineprefix-headless"
prepare_wine
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
say "no display: running darvex.exe in $folder on a private Xvfb display"
shot="$build/darvex-start.png"
bash scripts/with-display.sh bash scripts/start-headless.sh "$folder" "$shot"
say "screenshot of the window after start-up: $shot"
