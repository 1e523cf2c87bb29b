#!/usr/bin/env bash
# Builds Darvex natively and for 32-bit Windows, then runs every test: the native tests,
# and each Windows test program under Wine (one Wine process per program).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
set -e
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j "$jobs"
cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build build/win32 -j "$jobs"
set +e

passed=0 failed=0
run() {  # run NAME COMMAND...: one test program, counted as one suite
  local name=$1; shift
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

run "native core tests" ctest --test-dir build/native --output-on-failure
for exe in build/win32/tests/*.exe build/win32/tests/*/*.exe; do
  [ -f "$exe" ] || continue
  if [ "$(basename "$exe")" = "ui_tests.exe" ]; then
    run "windows $(basename "$exe") (wine, xvfb)" bash scripts/with-display.sh bash scripts/wine-run.sh "$exe"
  else
    run "windows $(basename "$exe") (wine)" bash scripts/wine-run.sh "$exe"
  fi
done
for extra in scripts/test.d/*.sh; do
  [ -f "$extra" ] || continue
  run "$(basename "$extra" .sh)" bash "$extra"
done

echo "test suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
