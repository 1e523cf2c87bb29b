#!/usr/bin/env bash
# Builds Darvex natively and runs the extraction benchmark, which makes its own archives
# (and a tar of the same files) in $DARVEX_BUILD/bench-work and prints its figures.
# Usage: bench.sh [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
setup
say "building the benchmark (log in $build/logs)"
build_native extract_bench
exec "$build/native/bench/extract_bench" "$build/bench-work" "$@"
