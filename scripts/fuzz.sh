#!/usr/bin/env bash
# Fuzzes loading and extraction for SECONDS (default 180) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer: scripts/fuzz.sh [SECONDS]
# The corpus grows in <build>/fuzz/corpus across runs; a failing input is saved in
# <build>/fuzz/artifacts and the script fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-180}"
out="${DARVEX_BUILD:-build}/fuzz"

bash scripts/setup.sh
cmake -S fuzz -B "$out" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

mkdir -p "$out/seeds" "$out/corpus" "$out/artifacts"
"$out/make_seeds" "$out/seeds"

# The scratch application folders go to memory when it can, so the file system is not the
# limit, inside a folder of this run's own that goes even when the fuzzer stops on a failure.
scratch_root="${TMPDIR:-/tmp}"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_root=/dev/shm; fi
TMPDIR="$(mktemp -d "$scratch_root/darvex-fuzz-run.XXXXXX")"
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

# Inputs stay small (each one is a whole archive to load and extract); one allocation beyond
# 64 MiB, a process above 1 GiB or an input that takes 10 s counts as a failure.
log="$out/last-run.log"
set +e
"$out/pod_fuzzer" "$out/corpus" "$out/seeds" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=64 \
    -dict=fuzz/pod2.dict -artifact_prefix="$out/artifacts/" \
    -print_final_stats=1 >"$log" 2>&1
status=$?
set -e

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
if [ "$status" -ne 0 ]; then
  tail -60 "$log"
  echo "fuzz: FAILED after ${runs:-?} executions; the input is in $out/artifacts (log: $log)"
  exit 1
fi
echo "fuzz: ${runs:-?} executions in ${seconds} s, ${rate:-?} per second, peak RSS ${peak:-?} MB, corpus $(ls "$out/corpus" | wc -l) inputs"
