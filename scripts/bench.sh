#!/usr/bin/env bash
# Builds Darvex natively and for Windows and runs the benchmarks: extraction natively against
# GNU tar, the memory and time of darvex-cli list of a huge directory, darvex-cli extract -O and
# test against reading the archive once (cat), list and test against tar -t, the ways of
# copying one 1 GiB entry and darvex-cli extract of it against bsdtar and tar, then the Windows
# build under Wine against a bare sequential Win32 program and its ways of copying that entry,
# then the window's load of huge directories under Wine. Each makes its own archives in
# $DARVEX_BUILD/bench-work (about 5 GiB free needed) or a folder for temporary files, and
# prints its figures. The set-up installs the peers it times against (bsdtar).
# Usage: bench.sh [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
setup --bench
say "building the benchmarks (logs in $build/logs)"
build_native extract_bench list_bench cli_bench copy_bench same_name_bench
build_windows extract_bench_win copy_bench_win load_bench window_bench darvex-cli

work="$build/bench-work"
trap 'rm -rf "$work"' EXIT
"$build/native/bench/extract_bench" "$work/native" "$@"
"$build/native/bench/list_bench" "$work/list" "$@"
"$build/native/bench/cli_bench" "$work/cli" "$@"
"$build/native/bench/copy_bench" "$work/copy" "$@"
"$build/native/bench/same_name_bench" "$work/same" "${1:-3}" \
  "$DARVEX_ROOT/scripts/wine-run.sh" "$build/win32/ui/darvex-cli.exe"
# The Windows benchmark moves what it wrote aside rather than deleting it under Wine, which is
# slow; it all goes here, natively.
rm -rf "$work" && mkdir -p "$work/wine"
bash "$DARVEX_ROOT/scripts/wine-run.sh" "$build/win32/bench/extract_bench_win.exe" "$(windows_path "$work/wine")" "$@"
rm -rf "$work" && mkdir -p "$work/wine-copy"
bash "$DARVEX_ROOT/scripts/wine-run.sh" "$build/win32/bench/copy_bench_win.exe" "$(windows_path "$work/wine-copy")" "$@"
# The window's load of 100,000, 1,000,000 and 5,000,000 entries, on a display of its own.
bash "$DARVEX_ROOT/scripts/with-display.sh" bash "$DARVEX_ROOT/scripts/wine-run.sh" \
  "$build/win32/bench/load_bench.exe"
# darvex.exe through its buttons, driven from outside.
rm -rf "$work" && mkdir -p "$work/window"
bash "$DARVEX_ROOT/scripts/with-display.sh" bash "$DARVEX_ROOT/scripts/wine-run.sh" \
  "$build/win32/bench/window_bench.exe" "$(windows_path "$work/window")" "$@"
