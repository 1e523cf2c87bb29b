#!/usr/bin/env bash
# Runs clang-tidy 14 with the project's .clang-tidy over the project's files of the native
# build (from its compile_commands.json; configured here when the test command has not built
# it, nothing compiled), as many at once as there are processors; any finding fails:
#   bash scripts/tidy.sh [FILE...]   (default: every file of the native build)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"
setup
mkdir -p "$build/logs"
database="$build/native/compile_commands.json"
case " ${DARVEX_BUILT:-} " in
  *" native "*) ;;
  *)
    if ! configure_in native >"$build/logs/tidy-configure.log" 2>&1; then
      tail -n 30 "$build/logs/tidy-configure.log"
      say "the native build could not be configured (log: $build/logs/tidy-configure.log)"
      exit 1
    fi ;;
esac

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  # The project's own files: not googletest's, which the build compiles from its sources.
  while IFS= read -r file; do
    [[ $file == "$DARVEX_ROOT"/* ]] && files+=("$file")
  done < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$database" | sort -u)
fi
if [ ${#files[@]} -eq 0 ]; then
  say "no files in $database"
  exit 1
fi

report="$build/logs/tidy-report.txt"
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -n 2 clang-tidy-14 -p "$build/native" --quiet >"$report" 2>&1 || status=$?
# A header's finding comes once for each file that includes it.
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$report" | sort -u || true)
if [ "$status" -eq 0 ] && [ -z "$findings" ]; then
  echo "tidy: ${#files[@]} files, no findings"
  exit 0
fi
if [ -n "$findings" ]; then echo "$findings"; else tail -n 40 "$report"; fi
count=$(echo "$findings" | grep -c . || true)
echo "tidy: $count finding$([ "$count" = 1 ] || echo s) in ${#files[@]} files (whole report: $report)"
exit 1
