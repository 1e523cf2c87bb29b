#!/usr/bin/env bash
# The test command: builds Darvex natively and for 32-bit Windows, then runs every suite, each
# under a time limit, and prints one line per suite (its name and result) and, when a suite
# fails, the cases that failed. Everything a build or a suite prints goes to a log file in
# $DARVEX_BUILD/logs, named in the output.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"

setup || exit 1
say "building natively and for Windows (logs in $build/logs)"
build_native || exit 1
build_windows || exit 1

passed=0 failed=0 failures=()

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

# suite NAME SECONDS COMMAND...: runs one suite, stopped after SECONDS.
suite() {
  local name=$1 limit=$2; shift 2
  local log="$build/logs/suite-$(echo "$name" | tr -c 'A-Za-z0-9.\n' '-' | tr -s '-').log"
  local start=$SECONDS status
  timeout --kill-after=10 "$limit" "$@" >"$log" 2>&1 </dev/null
  status=$?
  local took=$((SECONDS - start))
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    local summary
    summary=$(tr -d '\r' <"$log" | grep -E '^\[  PASSED  \]|tests passed|^(fuzz|soak|wine soak): ' |
              sed 's/^\[  PASSED  \] //' | paste -sd ';' | sed 's/;/; /g')
    echo "ok      $name (${took} s)${summary:+: $summary}"
    return
  fi
  failed=$((failed + 1))
  failures+=("$name")
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAILED  $name: stopped by its time limit of $limit s; log: $log"
    wineserver -k 2>/dev/null  # what the suite left running in the prefix
  else
    echo "FAILED  $name (exit status $status, ${took} s); log: $log"
  fi
  local cases
  cases=$(failed_cases "$log")
  if [ -n "$cases" ]; then echo "$cases"; else tail -n 25 "$log"; fi | sed 's/^/        /'
}

win="$build/win32"
wine="bash scripts/wine-run.sh"
display="bash scripts/with-display.sh"

# The suites: a name, a time limit in seconds, a command.
suite "native tests"                     300 ctest --test-dir "$build/native" --output-on-failure
suite "core_tests.exe under Wine"        300 $wine "$win/tests/core_tests.exe"
suite "core_tests.exe on a full disk"    120 bash scripts/wine-full-disk.sh 524288 \
                                             "$win/tests/core_tests.exe" --gtest_filter='*HalfWay*'
suite "form_tests.exe under Wine"        300 $wine "$win/tests/ui/form_tests.exe"
suite "cli_tests.exe under Wine"         300 $wine "$win/tests/cli/cli_tests.exe"
suite "ui_tests.exe under Wine on Xvfb"  600 $display $wine "$win/tests/ui/ui_tests.exe"
suite "native tests with ASan and UBSan" 900 bash scripts/sanitize.sh
suite "fuzz, up to 20 s a target"        300 bash scripts/fuzz.sh 20
suite "soak"                             900 bash scripts/soak.sh 1000 1 50

if [ "$failed" -eq 0 ]; then
  echo "test suites: $passed passed, 0 failed"
else
  echo "test suites: $passed passed, $failed failed: $(printf '%s, ' "${failures[@]}" | sed 's/, $//')"
fi
[ "$failed" -eq 0 ]
