#!/usr/bin/env bash
# Pictures of the main window at 96 and 144 DPI for people to look at (ten-digit offsets, a
# long volume name, several rows selected, the lists' menu open), as PNG files in
# <build>/screenshots. Builds ui_tests.exe and runs its screenshot case on a private display.
# Usage: screenshots.sh
set -uo pipefail
source "$(dirname "$0")/lib.sh"

build_windows ui_tests || exit 1
shots="$DARVEX_BUILD/screenshots"
rm -rf "$shots" && mkdir -p "$shots"
DARVEX_SCREENSHOTS="$(windows_path "$shots")" WINEDEBUG=-all \
  bash "$DARVEX_ROOT/scripts/with-display.sh" bash "$DARVEX_ROOT/scripts/wine-run.sh" \
  "$DARVEX_BUILD/win32/tests/ui/ui_tests.exe" --gtest_filter='ScreenshotTest.*' || exit 1
for bmp in "$shots"/*.bmp; do
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
ls "$shots"
