#!/usr/bin/env bash
# Fuzzes with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer for SECONDS
# (default 180) per target, the targets side by side when there are processors for it:
# scripts/fuzz.sh [SECONDS]
# Each target's corpus grows in $DARVEX_BUILD/fuzz-runs/TARGET/corpus across runs; a failing
# input is saved in $DARVEX_BUILD/fuzz-runs/TARGET/artifacts and the script fails.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"
seconds="${1:-180}"
runs="$build/fuzz-runs"

setup
build_sanitized pod_fuzzer directory_fuzzer make_seeds
mkdir -p "$runs/seeds"
"$build/sanitized/fuzz/make_seeds" "$runs/seeds"

# Scratch folders go to memory when it can, so the file system is not the limit, inside a
# folder of this run's own that goes even when a fuzzer stops on a failure.
scratch_root="${TMPDIR:-/tmp}"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_root=/dev/shm; fi
TMPDIR="$(mktemp -d "$scratch_root/darvex-fuzz-run.XXXXXX")"
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

# fuzz_target TARGET [LIBFUZZER-OPTION...]: runs one target for $seconds and prints its figures.
# Run in the background, with the others, when there is more than one processor; each then
# prints to $runs/TARGET.report, shown in order once all have ended.
fuzz_target() {
  local target=$1; shift
  local dir="$runs/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local status=0
  "$build/sanitized/fuzz/$target" "$dir/corpus" "$runs/seeds" -max_total_time="$seconds" \
      -dict=fuzz/pod2.dict -artifact_prefix="$dir/artifacts/" -print_final_stats=1 "$@" \
      >"$dir/last-run.log" 2>&1 || status=$?
  local count rate peak
  count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/last-run.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/last-run.log" | tail -1)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$dir/last-run.log" | tail -1)
  if [ "$status" -ne 0 ]; then
    tail -60 "$dir/last-run.log"
    echo "fuzz: $target FAILED after ${count:-?} executions; the input is in $dir/artifacts (log: $dir/last-run.log)"
    return 1
  fi
  echo "fuzz: $target ran ${count:-?} inputs in $seconds s, ${rate:-?} per second, peak RSS ${peak:-?} MB, corpus $(ls "$dir/corpus" | wc -l) inputs"
}

# The targets: loading and extraction, whose inputs stay small (each is a whole archive to load
# and extract), and the directory reader alone, from memory. One allocation beyond 64 MiB, a
# process above 1 GiB or an input that takes 10 s counts as a failure.
targets=(pod_fuzzer directory_fuzzer)
for target in "${targets[@]}"; do
  if [ "$jobs" -gt 1 ]; then
    fuzz_target "$target" -max_len=8192 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 \
      >"$runs/$target.report" 2>&1 &
  else
    fuzz_target "$target" -max_len=8192 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64
  fi
done
[ "$jobs" -gt 1 ] || exit 0
status=0
for target in "${targets[@]}"; do wait -n || status=1; done
for target in "${targets[@]}"; do cat "$runs/$target.report"; done
exit "$status"
