#!/usr/bin/env bash
# The hostile-archive soak: scripts/soak.sh [COUNT] [SEED] [SAMPLES] (default 1000 inputs,
# seed 1, 50 samples). Damaged archives go through load, Extract All, Find and Make Response
# File natively, each in a child process with a time limit; then the first SAMPLES of them go
# through darvex.exe under Wine, driven from outside. Prints the counts of both runs and fails
# on any crash, hang or write outside the application folder. Failing native inputs are kept
# in $DARVEX_BUILD/soak/failures, the samples in $DARVEX_BUILD/soak/samples. With SAMPLES
# above 0, a short kill soak follows (scripts/kill-soak.sh 20 10 1): it fails on a file left
# half written or missing, and on more than one leftover temporary file.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"
count="${1:-1000}"
seed="${2:-1}"
samples="${3:-50}"
out="$build/soak"

setup
build_native hostile_soak
soak="$build/native/soak/hostile_soak"
rm -rf "$out/failures"
mkdir -p "$out"
status=0
"$soak" --count "$count" --seed "$seed" --timeout 10 --failures "$out/failures" || status=1
[ "$samples" -gt 0 ] || exit "$status"

# The Windows build's darvex.exe and the program that drives it.
build_windows darvex wine_soak
rm -rf "$out/samples"
"$soak" --seed "$seed" --samples "$out/samples" --sample-count "$samples" >/dev/null
bash scripts/with-display.sh bash scripts/wine-run.sh "$build/win32/soak/wine_soak.exe" \
    "$(windows_path "$out/samples")" "$(windows_path "$build/win32/ui/darvex.exe")" || status=1
bash scripts/kill-soak.sh 20 10 1 || status=1
exit "$status"
