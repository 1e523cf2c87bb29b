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
build_sanitized pod_fuzzer directory_fuzzer make_seeds picture_fuzzer sound_fuzzer preview_fuzzer \
  make_viewer_seeds
mkdir -p "$runs/seeds" "$runs/viewer-seeds"
"$build/sanitized/fuzz/make_seeds" "$runs/seeds"
"$build/sanitized/fuzz/make_viewer_seeds" "$runs/viewer-seeds"

# Scratch folders go to memory when it can, so the file system is not the limit, inside a
# folder of this run's own that goes even when a fuzzer stops on a failure.
scratch_root="${TMPDIR:-/tmp}"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_root=/dev/shm; fi
TMPDIR="$(mktemp -d "$scratch_root/darvex-fuzz-run.XXXXXX")"
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

# fuzz_target TARGET TIME SEEDS DICTIONARY [LIBFUZZER-OPTION...]: runs one target for TIME
# seconds from its corpus and SEEDS, and prints its figures.
fuzz_target() {
  local target=$1 time=$2 seeds=$3 dict=$4; shift 4
  local dir="$runs/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local status=0
  "$build/sanitized/fuzz/$target" "$dir/corpus" "$seeds" -max_total_time="$time" \
      -dict="$dict" -artifact_prefix="$dir/artifacts/" -print_final_stats=1 "$@" \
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
  echo "fuzz: $target ran ${count:-?} inputs in $time s, ${rate:-?} per second, peak RSS ${peak:-?} MB, corpus $(ls "$dir/corpus" | wc -l) inputs"
}

targets=()
# start TARGET TIME SEEDS DICTIONARY [LIBFUZZER-OPTION...]: fuzz_target in the background, with
# the others, when there is more than one processor; each then prints to $runs/TARGET.report,
# shown in order once all have ended.
start() {
  targets+=("$1")
  if [ "$jobs" -gt 1 ]; then fuzz_target "$@" >"$runs/$1.report" 2>&1 &
  else fuzz_target "$@"; fi
}

# The targets: loading and extraction, whose inputs stay small (each is a whole archive to load
# and extract), and the directory reader alone, from memory. One allocation beyond 64 MiB, a
# process above 1 GiB or an input that takes 10 s counts as a failure.
archive=(-max_len=8192 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64)
start pod_fuzzer "$seconds" "$runs/seeds" fuzz/pod2.dict "${archive[@]}"
start directory_fuzzer "$seconds" "$runs/seeds" fuzz/pod2.dict "${archive[@]}"
# The viewer's: one target for all the picture decoders and headers, whose inputs the first
# bytes send to one or another, for the whole time; half of it for the choice of view with its
# text and bytes rows, which runs the decoders once more; a quarter for the small WAV reader. A
# picture may decode to 16 MiB, and the choice of view holds the entry beside it.
viewer=(-max_len=16384 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=160)
start picture_fuzzer "$seconds" "$runs/viewer-seeds/pictures" fuzz/viewer.dict "${viewer[@]}"
start preview_fuzzer "$((seconds / 2))" "$runs/viewer-seeds/previews" fuzz/viewer.dict "${viewer[@]}"
start sound_fuzzer "$(((seconds + 3) / 4))" "$runs/viewer-seeds/sounds" fuzz/viewer.dict \
  -max_len=4096 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64
[ "$jobs" -gt 1 ] || exit 0
status=0
for target in "${targets[@]}"; do wait -n || status=1; done
for target in "${targets[@]}"; do cat "$runs/$target.report"; done
exit "$status"
