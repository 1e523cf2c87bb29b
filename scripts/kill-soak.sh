#!/usr/bin/env bash
# The kill soak: darvex-cli extract killed at random moments while it replaces existing files
# and while it writes new ones, natively with kill -9 (to the program alone or to its whole
# process group) and, for the Windows build under Wine, half the kills with TerminateProcess and
# half with kill -9 of the process group of `wine darvex-cli.exe`; after each kill every file
# must be whole: old or new where one was there, new or absent where none was. Prints each
# run's count of leftover (temporary) files, half-written and missing files, then the totals;
# fails on any half-written or missing file, and, with a most-leftovers figure, on more
# leftovers than that.
# Usage: kill-soak.sh [NATIVE_KILLS [WINE_KILLS [MOST_LEFTOVERS]]]   (default 200 80, no limit)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"
native_kills="${1:-200}"
wine_kills="${2:-80}"
most="${3:-}"

setup
build_native kill_soak darvex-cli
work="$build/kill-soak"
trap 'rm -rf "$work"' EXIT
status=0
report=$("$build/native/soak/kill_soak" "$build/native/cli/darvex-cli" "$work/native" "$native_kills" 1) ||
  status=1
echo "$report" | grep -v '^  leftover:' || true
native=$(echo "$report" | sed -n 's/.*: \([0-9]*\) leftover files.*/\1/p')

wine_left=0
if [ "$wine_kills" -gt 0 ]; then
  build_windows kill_soak darvex-cli
  mkdir -p "$work/wine"
  # Under Wine a replacement takes about 2.5 ms: fewer files keep each run short.
  report=$(bash scripts/wine-run.sh "$build/win32/soak/kill_soak.exe" \
    "$(windows_path "$build/win32/ui/darvex-cli.exe")" "$(windows_path "$work/wine")" \
    "$(( (wine_kills + 1) / 2 ))" 1 1000 | tr -d '\r') || status=1
  echo "$report" | grep -v '^  leftover:' | sed 's/^kill soak:/kill soak under Wine:/' || true
  wine_left=$(echo "$report" | sed -n 's/.*: \([0-9]*\) leftover files.*/\1/p')
  # The group kills: each run started by `wine` from here, in a Wine that is already up (so
  # that its own processes are not the runs').
  prepare_wine
  wineserver -p 60 || true  # already up, from the runs above
  report=$("$build/native/soak/kill_soak" --wine "$build/win32/ui/darvex-cli.exe" \
    "$work/wine-group" "$(( wine_kills / 2 ))" 1 1000) || status=1
  echo "$report" | grep -v '^  leftover:' |
    sed 's/^kill soak:/kill soak under Wine, process groups:/' || true
  wine_left=$(( ${wine_left:-0} + $(echo "$report" | sed -n 's/.*: \([0-9]*\) leftover files.*/\1/p') ))
fi
total=$(( ${native:-0} + ${wine_left:-0} ))
echo "kill soak: $((native_kills + wine_kills)) kills in all, $total leftover files${most:+ (at most $most allowed)}"
if [ -n "$most" ] && [ "$total" -gt "$most" ]; then status=1; fi
exit "$status"
