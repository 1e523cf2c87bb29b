#!/usr/bin/env bash
# Builds Darvex natively and for Windows and runs the extraction benchmarks: natively against
# GNU tar, then the Windows build under Wine against a bare sequential Win32 program. Each makes
# its own archives under the build folder (about 3 GiB free needed) and prints its figures.
# Usage: bench.sh [ROUNDS]   (DARVEX_BUILD moves the build folder, default build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
out="${DARVEX_BUILD:-build}"
export WINEPREFIX="${WINEPREFIX:-$root/$out/wineprefix}"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/native" -j "$jobs" --target extract_bench >/dev/null
cmake -S . -B "$out/win32" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$out/win32" -j "$jobs" --target extract_bench_win >/dev/null

work="$root/$out/bench-work"
trap 'rm -rf "$work"' EXIT
"$out/native/bench/extract_bench" "$work/native" "$@"
# The Windows benchmark moves what it wrote aside rather than deleting it under Wine, which is
# slow; it all goes here, natively.
rm -rf "$work" && mkdir -p "$work/wine"
bash scripts/wine-run.sh "$out/win32/bench/extract_bench_win.exe" "Z:$(echo "$work/wine" | tr / '\\')" "$@"
