#!/usr/bin/env bash
# The hostile-archive soak: scripts/soak.sh [COUNT] [SEED] [SAMPLES] (default 1000 inputs,
# seed 1, 50 samples). Damaged archives go through load, Extract All, Find and Make Response
# File natively, each in a child process with a time limit; then the first SAMPLES of them go
# through darvex.exe under Wine, driven from outside. Prints the counts of both runs and fails
# on any crash, hang or write outside the application folder. Failing native inputs are kept
# in <build>/soak/failures, the samples in <build>/soak/samples.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
count="${1:-1000}"
seed="${2:-1}"
samples="${3:-50}"
build="${DARVEX_BUILD:-build}"
out="$build/soak"
export WINEPREFIX="${WINEPREFIX:-$root/$build/wineprefix}"

bash scripts/setup.sh
cmake -S soak -B "$out" >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
rm -rf "$out/failures"
status=0
"$out/hostile_soak" --count "$count" --seed "$seed" --timeout 10 --failures "$out/failures" || status=1
[ "$samples" -gt 0 ] || exit "$status"

# The Windows build's darvex.exe and the program that drives it.
if [ ! -f "$build/win32/CMakeCache.txt" ]; then
  cmake -S . -B "$build/win32" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build/win32" --target darvex wine_soak -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
rm -rf "$out/samples"
"$out/hostile_soak" --seed "$seed" --samples "$out/samples" --sample-count "$samples" >/dev/null
windows() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }
bash scripts/with-display.sh bash scripts/wine-run.sh "$build/win32/soak/wine/wine_soak.exe" \
    "$(windows "$out/samples")" "$(windows "$build/win32/ui/darvex.exe")" || status=1
exit "$status"
