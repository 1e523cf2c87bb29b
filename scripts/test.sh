#!/usr/bin/env bash
# The test command: bash scripts/test.sh [SUITE...]
# Builds what the named suites need (all suites when none is named) and runs them, each under
# a time limit, printing one line per suite (its name and result) and, when a suite fails, the
# cases that failed. `bash scripts/test.sh --list` names the suites. Everything a build or a
# suite prints goes to a log file in $DARVEX_BUILD/logs, named in the output.
#
# The suites run in two lanes side by side: the Windows programs under Wine, which mostly wait
# on Wine and on windows, and the rest, which mostly compute and so run at a lower priority.
# The Windows build comes first, so the Wine lane can start early; each lane runs its suites
# one after the other, and the lines come out in the order of --list.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"

usage() {
  echo "usage: bash scripts/test.sh [SUITE...]   (bash scripts/test.sh --list names the suites)"
}

# --- The suites ----------------------------------------------------------------------------
# Each has a name, a title (shown in its line), a time limit in seconds, a lane (wine or cpu),
# the builds it needs (native:TARGET or win32:TARGET, made before it runs) and a command, run
# by bash in the project's folder.
names=()
declare -A title limit lane needs command

# suite NAME TITLE SECONDS LANE "NEEDS..." COMMAND
suite() {
  names+=("$1")
  title[$1]=$2 limit[$1]=$3 lane[$1]=$4 needs[$1]=$5 command[$1]=$6
}

q() { printf '%q' "$1"; }
suite format "clang-format 14, dry run"   120 cpu "" "bash scripts/format.sh --check"
suite native "native tests, case by case" 300 cpu "native:darvex_tests" \
  "ctest --test-dir $(q "$build/native") -j $jobs --timeout 120 --output-on-failure"

# One suite for each Windows test program, as tests/ registers them (darvex_test_program in
# cmake/TestPrograms.cmake): the whole program in one Wine process. Known once the Windows
# build is configured.
windows_suites() {
  local file="$build/win32/wine-suites.txt"
  # Configured again each time (a second or two), so that a program added since is known.
  if ! { setup && configure_in win32; } >"$build/logs/win32-configure.log" 2>&1; then
    say "the Windows build could not be configured, so its suites are not known (log: $build/logs/win32-configure.log)"
    [ -f "$file" ] || return 1
  fi
  local name seconds display target program
  while IFS=$'\t' read -r name seconds display target program; do
    if [ "$display" = yes ]; then
      suite "$name" "${program##*/} under Wine on Xvfb" "$seconds" wine "win32:$target" \
        "bash scripts/with-display.sh bash scripts/wine-run.sh $(q "$program")"
    else
      suite "$name" "${program##*/} under Wine" "$seconds" wine "win32:$target" \
        "bash scripts/wine-run.sh $(q "$program")"
    fi
  done <"$file"
}
mkdir -p "$build/logs"
windows_suites || exit 1

suite asan "native tests with ASan and UBSan" 900 cpu "" "bash scripts/sanitize.sh"
suite fuzz "fuzz, up to 20 s a target"        300 cpu "" "bash scripts/fuzz.sh 20"
suite soak "hostile-archive soak, short kill soak" 900 wine \
  "native:hostile_soak win32:darvex win32:wine_soak native:kill_soak native:darvex-cli win32:kill_soak win32:darvex-cli" \
  "bash scripts/soak.sh 1000 1 50"
suite package "darvex-cli's .deb: lintian, man page, completion" 180 cpu \
  "native:darvex-cli native:darvex-cli-manpage native:darvex-cli-changelog" "bash scripts/check-package.sh"
suite readme "the README's darvex-cli examples"  120 cpu "native:darvex-cli native:make_sample" \
  "bash scripts/check-readme.sh"
# Last of its lane, so that it takes the processors the Wine lane leaves while it waits on windows.
suite tidy "clang-tidy 14 over the native build's files" 300 cpu "" "bash scripts/tidy.sh"

# --- What to run ---------------------------------------------------------------------------
chosen=()
for arg in "$@"; do
  case "$arg" in
    --list)
      for name in "${names[@]}"; do printf '%-10s %s\n' "$name" "${title[$name]}"; done
      exit 0 ;;
    -h | --help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *)
      if [ -z "${title[$arg]+set}" ]; then
        say "there is no suite \"$arg\"; the suites are: ${names[*]}"
        exit 2
      fi
      chosen+=("$arg") ;;
  esac
done
everything=no
if [ ${#chosen[@]} -eq 0 ]; then
  chosen=("${names[@]}")
  everything=yes
else  # in the order of the list, each once
  picked=" ${chosen[*]} "
  chosen=()
  for name in "${names[@]}"; do [[ $picked == *" $name "* ]] && chosen+=("$name"); done
fi

setup || exit 1
results="$build/logs/results"
rm -rf "$results"
mkdir -p "$results"

# The targets each build must make for the chosen suites; for all suites, everything the
# project builds (the benchmarks and tools too), so that all of it is known to compile.
declare -A targets=()
for name in "${chosen[@]}"; do
  for need in ${needs[$name]}; do targets[${need%%:*}]+=" ${need#*:}"; done
done
if [ "$everything" = yes ]; then
  for tree in "${!targets[@]}"; do targets[$tree]=""; done
fi

# build TREE: builds TREE's targets for the chosen suites, once; says so in $results/TREE.built
# (or .failed). Wait for it with built TREE.
build() {
  local tree=$1 ok=yes
  # shellcheck disable=SC2086  # the targets are words
  if [ "$tree" = native ]; then build_native ${targets[$tree]} 2>"$results/$tree.why" || ok=no
  else build_windows ${targets[$tree]} 2>"$results/$tree.why" || ok=no; fi
  if [ "$ok" = yes ]; then touch "$results/$tree.built"; else touch "$results/$tree.failed"; fi
}
exec {nap}<> <(:)  # `read -t` on a pipe no one writes to waits without starting a process
built() {
  while [ ! -f "$results/$1.built" ]; do
    [ -f "$results/$1.failed" ] && return 1
    read -r -t 0.2 -u "$nap" || true
  done
}

# What a gtest program's log says about the cases that failed or never ended: each such case
# from its "[ RUN ]" line on, at most 80 lines in all.
failed_cases() {
  tr -d '\r' <"$1" | awk '
    /^\[ RUN      \]/ { block = $0 "\n"; open = 1; next }
    open { block = block $0 "\n" }
    /^\[       OK \]/ { open = 0 }
    /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { if (open) printf "%s", block; open = 0 }
    END { if (open) printf "%s(the case did not end)\n", block }
  ' | head -n 80
}

# Whether a gtest program's log shows it ran to its end: the count of its first "Running N tests
# from M test suites" line (its own, not that of a child it started) is said again at the end.
# A Windows program that crashes does not always end with a failing status under Wine.
gtest_finished() {
  local counts
  counts=$(tr -d '\r' <"$1" | sed -n 's/^\[==========\] Running \(.*\)\.$/\1/p' | head -n 1)
  [ -n "$counts" ] && tr -d '\r' <"$1" | grep -qF "[==========] $counts ran. ("
}

# run_suite NAME: runs one suite under its time limit; its lines go to $results/NAME.out and
# its status to $results/NAME.status.
run_suite() {
  local name=$1 out="$results/$1.out"
  local log="$build/logs/suite-$name.log"
  local start=$SECONDS status=0 need tree
  for need in ${needs[$name]}; do
    tree=${need%%:*}
    if ! built "$tree"; then
      { echo "FAILED  $name (${title[$name]}): the $tree build failed; log: $build/logs/$tree-build.log"
        sed 's/^/        /' "$results/$tree.why"; } >"$out"
      echo 1 >"$results/$name.status"
      return
    fi
  done
  # Through a pipe, not straight to the log: a program that limits the size of its files (as
  # on a full disk) must still be able to write all it prints.
  # The scripts the suites run do not build again what was built here (DARVEX_BUILT).
  DARVEX_BUILT="${!targets[*]}" timeout --kill-after=10 "${limit[$name]}" bash -c "${command[$name]}" \
    </dev/null 2>&1 | cat >"$log"
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 0 ] && [[ $name == wine-* ]] && ! gtest_finished "$log"; then
    echo "(the program ended before its last case)" >>"$log"
    status=1
  fi
  local took=$((SECONDS - start))
  if [ "$status" -eq 0 ]; then
    local summary
    # A test program's own count is its last "[  PASSED  ]" line: the programs a test starts
    # again as its children print theirs before it.
    summary=$(tr -d '\r' <"$log" |
              awk '/^\[  PASSED  \]/ { passed = $0; next }
                   /tests passed|^(fuzz|soak|wine soak|kill soak|format|tidy|lintian|README examples): / { print }
                   END { if (passed != "") print passed }' |
              sed 's/^\[  PASSED  \] //' | paste -sd ';' | sed 's/;/; /g')
    echo "ok      $name (${title[$name]}, ${took} s)${summary:+: $summary}" >"$out"
  else
    {
      if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "FAILED  $name (${title[$name]}): stopped by its time limit of ${limit[$name]} s; log: $log"
      else
        echo "FAILED  $name (${title[$name]}, exit status $status, ${took} s); log: $log"
      fi
      local cases
      cases=$(failed_cases "$log")
      if [ -n "$cases" ]; then echo "$cases"; else tail -n 25 "$log"; fi | sed 's/^/        /'
    } >"$out"
    # What a stopped suite left running in the prefix; only the Wine lane uses it.
    if [ "${lane[$name]}" = wine ] && { [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; }; then
      wineserver -k 2>/dev/null
    fi
  fi
  echo "$status" >"$results/$name.status"
}

# --- Running -------------------------------------------------------------------------------
wine_lane=() cpu_lane=()
for name in "${chosen[@]}"; do
  if [ "${lane[$name]}" = wine ]; then wine_lane+=("$name"); else cpu_lane+=("$name"); fi
done
say "running ${chosen[*]} (logs in $build/logs)"

# lane TREE SUITE...: runs the suites one after the other, building TREE (win32 or native)
# before the first that needs it, and at the end when a suite of the other lane needs it.
lane() {
  local tree=$1 name; shift
  for name in "$@"; do
    [[ " ${needs[$name]} " == *" $tree:"* ]] && build_once "$tree"
    run_suite "$name"
  done
  build_once "$tree"
}
build_once() {
  [ -n "${targets[$1]+set}" ] && [ ! -f "$results/$1.built" ] && [ ! -f "$results/$1.failed" ] &&
    build "$1"
}
{
  if [ ${#wine_lane[@]} -gt 0 ]; then
    prepare_wine >"$build/logs/wine-prefix.log" 2>&1 &  # while the Windows build runs
    build_once win32
    wait
  fi
  lane win32 "${wine_lane[@]}"
} </dev/null &
lanes=($!)
{
  renice -n 19 -p "$BASHPID" >/dev/null
  lane native "${cpu_lane[@]}"
} </dev/null &
lanes+=($!)
running() { local pid; for pid in "${lanes[@]}"; do kill -0 "$pid" 2>/dev/null && return 0; done; return 1; }

passed=0 failed=0 failures=()
for name in "${chosen[@]}"; do
  while [ ! -f "$results/$name.status" ]; do
    if ! running && [ ! -f "$results/$name.status" ]; then  # its lane ended without it
      echo "FAILED  $name (${title[$name]}): did not run" >"$results/$name.out"
      echo 1 >"$results/$name.status"
    fi
    read -r -t 0.2 -u "$nap" || true
  done
  cat "$results/$name.out"
  if [ "$(cat "$results/$name.status")" = 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
  fi
done
wait

if [ "$failed" -eq 0 ]; then
  echo "test suites: $passed passed, 0 failed"
else
  echo "test suites: $passed passed, $failed failed: $(printf '%s, ' "${failures[@]}" | sed 's/, $//')"
fi
[ "$failed" -eq 0 ]
