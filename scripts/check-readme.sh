#!/usr/bin/env bash
# Runs the README's darvex-cli examples as written: every "    $ COMMAND" line of its darvex-cli
# section, one after another in one shell started in the project root, as a newcomer types them
# (the first ones find the build folder, put darvex-cli on PATH and go to the sample folder).
# The build folder they find is a fresh one of this check's own, holding the native darvex-cli
# and a new sample folder, so what earlier runs or users left has no say. Each command must
# show what the README shows under it, line for line (a "..." line stands for any lines left
# out; times in a summary may differ), and exit 0: an example that fails on purpose says so
# with `; echo "exit status $?"`. Last, every script that README.md and DEVELOPMENT.md name must
# be there.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"
build_native darvex-cli make_sample || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/native/cli" "$work/sample"
ln -s "$build/native/cli/darvex-cli" "$work/native/cli/darvex-cli"
"$build/native/tools/make_sample" "$work/sample" >/dev/null

# The examples, each as one record: the command, a tab, then what it shows, "\n" after each
# line (a tab in it as "\t").
examples=$(awk '
  /^## darvex-cli/ { inside = 1; next }
  /^## / { inside = 0 }
  !inside { next }
  /^    \$ / { if (command != "") print command "\t" shown; command = substr($0, 7); shown = ""; next }
  /^    / && command != "" { line = substr($0, 5); gsub(/\t/, "\\t", line); shown = shown line "\\n"; next }
  { if (command != "") print command "\t" shown; command = "" }
  END { if (command != "") print command "\t" shown }
' README.md)

# Times differ from run to run, and the response file's lines end in CR LF.
normal() { tr -d '\r' | sed -E 's/[0-9]+\.[0-9]+ s$/N.NN s/'; }

# matches EXPECTED OUTPUT: true when OUTPUT is EXPECTED line for line, each "..." line of
# EXPECTED standing for any number of lines.
matches() {
  awk -v expected="$1" '
    { out[++n] = $0 }
    END {
      m = split(expected, want, "\n"); if (m > 0 && want[m] == "") m--
      print (fits(1, 1) ? "yes" : "no")
    }
    function fits(i, j,    k) {
      if (i > m) return j > n
      if (want[i] == "...") { for (k = j; k <= n + 1; k++) if (fits(i + 1, k)) return 1; return 0 }
      return j <= n && out[j] == want[i] && fits(i + 1, j + 1)
    }' < <(printf '%s' "$2") | grep -qx yes
}

# One shell runs every command, each from a file of its own, so that a command sees the folder
# and the variables that the ones before it left, as in a terminal.
session="$work/session"
mkdir -p "$session"
count=0
while IFS=$'\t' read -r command shown; do
  count=$((count + 1))
  printf '%s\n' "$command" >"$session/$count.command"
  printf '%b' "$shown" >"$session/$count.shown"
done <<<"$examples"
DARVEX_BUILD="$work" bash -c '
  for ((k = 1; k <= $2; k++)); do
    source "$1/$k.command" >"$1/$k.output" 2>&1 </dev/null
    echo $? >"$1/$k.status"
  done' _ "$session" "$count"

failed=0
for ((k = 1; k <= count; k++)); do
  command=$(cat "$session/$k.command")
  status=$(cat "$session/$k.status" 2>/dev/null || echo "(not run)")
  output=$(normal <"$session/$k.output")
  expected=$(normal <"$session/$k.shown")
  if [ "$status" != 0 ]; then
    echo "FAILED (exit status $status): $command"; echo "$output" | sed 's/^/    /' | head -8
    failed=$((failed + 1))
  elif ! matches "$expected" "$output"; then
    echo "FAILED: $command"
    diff <(echo "$expected") <(echo "$output") | sed 's/^/    /' | head -20
    failed=$((failed + 1))
  fi
done
# Every script the two documents send a reader to is there.
for script in $(grep -ohE 'scripts/[a-z-]+\.sh' README.md DEVELOPMENT.md | sort -u); do
  [ -f "$script" ] || { echo "FAILED: the documents name $script, which is not there"; failed=$((failed + 1)); }
done
echo "README examples: $count run, $failed failed"
[ "$failed" -eq 0 ] && [ "$count" -gt 0 ]
