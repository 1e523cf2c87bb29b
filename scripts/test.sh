#!/usr/bin/env bash
# Builds Darvex natively and for 32-bit Windows, then runs every test: the native tests,
# and each Windows test program under Wine (one Wine process per program).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh || exit 1

# DARVEX_BUILD moves the build folders (default build/), so two checkouts' runs never meet.
out="${DARVEX_BUILD:-build}"
export WINEPREFIX="${WINEPREFIX:-$root/$out/wineprefix}"
jobs=$(nproc 2>/dev/null || echo 2)
set -e
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/native" -j "$jobs"
cmake -S . -B "$out/win32" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$out/win32" -j "$jobs"
set +e

passed=0 failed=0
run() {  # run NAME COMMAND...: one test program, counted as one suite
  local name=$1; shift
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

run "native core tests" ctest --test-dir "$out/native" --output-on-failure
for exe in "$out"/win32/tests/*.exe "$out"/win32/tests/*/*.exe; do
  [ -f "$exe" ] || continue
  if [ "$(basename "$exe")" = "ui_tests.exe" ]; then
    # A Wine session keeps the display it began with: let the one before end, and this one too.
    wineserver -w
    run "windows $(basename "$exe") (wine, xvfb)" bash scripts/with-display.sh bash scripts/wine-run.sh "$exe"
    wineserver -w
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
