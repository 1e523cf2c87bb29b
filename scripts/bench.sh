#!/usr/bin/env bash
# Builds Darvex natively and for Windows and runs the extraction benchmarks: natively against
# GNU tar, then the Windows build under Wine against a bare sequential Win32 program. Each makes
# its own archives in $DARVEX_BUILD/bench-work (about 3 GiB free needed) and prints its figures.
# Usage: bench.sh [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
setup
say "building the benchmarks (logs in $build/logs)"
build_native extract_bench
build_windows extract_bench_win

work="$build/bench-work"
trap 'rm -rf "$work"' EXIT
"$build/native/bench/extract_bench" "$work/native" "$@"
# The Windows benchmark moves what it wrote aside rather than deleting it under Wine, which is
# slow; it all goes here, natively.
rm -rf "$work" && mkdir -p "$work/wine"
bash "$DARVEX_ROOT/scripts/wine-run.sh" "$build/win32/bench/extract_bench_win.exe" "$(windows_path "$work/wine")" "$@"
