#!/usr/bin/env bash
# The start command: sets up what is missing, builds, and runs darvex.exe under Wine in a
# sample folder that it makes (a few archives and one file that is not an archive), or, given a
# FOLDER, copies darvex.exe into it and runs it there, as a user would.
# Where no display is set, it runs on Xvfb, saves a screenshot of the window after start-up,
# says where it is, and closes the program.
# Usage: start.sh [FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

out="${DARVEX_BUILD:-build}"
export WINEPREFIX="${WINEPREFIX:-$root/$out/wineprefix}"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/native" -j "$jobs" --target make_sample >/dev/null
cmake -S . -B "$out/win32" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$out/win32" -j "$jobs" --target darvex >/dev/null

if [ $# -ge 1 ]; then
  folder="$1"
  mkdir -p "$folder"
else
  folder="$out/sample"
  rm -rf "$folder"
  mkdir -p "$folder"
  "$out/native/ui/make_sample" "$folder"
fi
folder="$(cd "$folder" && pwd)"
cp "$out/win32/ui/darvex.exe" "$folder/darvex.exe"
echo "start: running darvex.exe in $folder" >&2

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  cd "$folder"
  exec bash "$root/scripts/wine-run.sh" darvex.exe
fi

# No display: a private Xvfb display at 96 DPI, a screenshot once the window is up, then close.
# Xvfb has no window manager, so Wine draws the frames and captions itself.
bash scripts/wine-run.sh reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
  >/dev/null 2>&1 || true
wineserver -w  # a Wine session started without a display would not show the window
shot="$root/$out/darvex-start.png"
export DARVEX_FOLDER="$folder" DARVEX_SHOT="$shot" DARVEX_ROOT="$root"
bash scripts/with-display.sh bash -c '
  set -u
  cd "$DARVEX_FOLDER"
  bash "$DARVEX_ROOT/scripts/wine-run.sh" darvex.exe &
  pid=$!
  shown=""
  for _ in $(seq 1 120); do
    if xdotool search --name "^Darvex$" >/dev/null 2>&1; then shown=yes; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  sleep 1
  import -window root "$DARVEX_SHOT"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -n "$shown" ] || { echo "start: the window did not appear" >&2; exit 1; }
'
echo "start: screenshot of the window after start-up: $shot"
