#!/usr/bin/env bash
# Builds Darvex natively and runs the extraction benchmark, which makes its own archives
# (and a tar of the same files) under the build folder and prints its figures.
# Usage: bench.sh [ROUNDS]   (DARVEX_BUILD moves the build folder, default build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
out="${DARVEX_BUILD:-build}"
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/native" -j "$(nproc 2>/dev/null || echo 2)" --target extract_bench >/dev/null
exec "$out/native/bench/extract_bench" "$root/$out/bench-work" "$@"
