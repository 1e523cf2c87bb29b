#!/usr/bin/env bash
# Formats the project's C++ files (*.cpp and *.h that git knows or would add) as .clang-format
# says, with clang-format 14, the version whose output the repository keeps:
#   bash scripts/format.sh           rewrites the files that differ
#   bash scripts/format.sh --check   changes nothing: shows each difference and fails on one
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"
check=no
case "${1:-}" in
  --check) check=yes ;;
  "") ;;
  *) echo "usage: bash scripts/format.sh [--check]" >&2; exit 2 ;;
esac

setup
files=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && files+=("$file")  # a file deleted but not yet committed is left out
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
  say "no C++ files found (is this a git checkout?)"
  exit 1
fi

if [ "$check" = no ]; then
  clang-format-14 -i "${files[@]}"
  echo "format: ${#files[@]} files formatted"
  exit 0
fi
report="$(clang-format-14 --dry-run --Werror "${files[@]}" 2>&1)" && status=0 || status=$?
if [ "$status" -eq 0 ] && [ -z "$report" ]; then
  echo "format: ${#files[@]} files, all formatted"
  exit 0
fi
echo "$report" | head -n 60
wrong=$(echo "$report" | grep -oE '^[^:]+:[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u | wc -l)
echo "format: $wrong of ${#files[@]} files differ from .clang-format (bash scripts/format.sh rewrites them)"
exit 1
