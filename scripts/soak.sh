#!/usr/bin/env bash
# The hostile-archive soak: scripts/soak.sh [COUNT] [SEED] (default 1000 inputs, seed 1).
# Damaged archives go through load, Extract All, Find and Make Response File natively, each in a
# child process with a time limit; prints the counts and fails on any crash, hang or write
# outside the application folder. Failing inputs are kept in <build>/soak/failures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
count="${1:-1000}"
seed="${2:-1}"
out="${DARVEX_BUILD:-build}/soak"

bash scripts/setup.sh
cmake -S soak -B "$out" >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
rm -rf "$out/failures"
"$out/hostile_soak" --count "$count" --seed "$seed" --timeout 10 --failures "$out/failures"
