#!/usr/bin/env bash
# Runs the README's darvex-cli examples as written, in a fresh sample folder with the native
# darvex-cli on PATH, and checks that each shows what the README says it shows: every line the
# README gives under a command is among what it printed (times may differ; "..." stands for
# lines left out), and a command exits 0 unless what it shows is one of its error messages.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"
build_native darvex-cli make_sample || exit 1
sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
"$build/native/tools/make_sample" "$sample" >/dev/null
export PATH="$build/native/cli:$PATH"

# The examples: "    $ COMMAND" lines of the darvex-cli section, each with the lines under it.
examples=$(awk '
  /^## darvex-cli/ { inside = 1; next }
  /^## / { inside = 0 }
  !inside { next }
  /^    \$ / { if (command != "") print command "\t" shown; command = substr($0, 7); shown = ""; next }
  /^    / && command != "" { line = substr($0, 5); gsub(/\t/, "\\t", line); shown = shown line "\\n"; next }
  { if (command != "") print command "\t" shown; command = "" }
  END { if (command != "") print command "\t" shown }
' README.md)

failed=0 ran=0
while IFS=$'\t' read -r command shown; do
  case "$command" in cd\ *) continue ;; esac
  ran=$((ran + 1))
  output=$(cd "$sample" && bash -c "$command" 2>&1)
  status=$?
  # Times differ from run to run, and the response file's lines end in CR LF.
  output=$(tr -d '\r' <<<"$output" | sed -E 's/[0-9]+\.[0-9]+ s$/N.NN s/')
  expected=$(printf '%b' "$shown")
  if [ "$status" -ne 0 ] && ! grep -q '^darvex-cli: no entry matches' <<<"$expected"; then
    echo "FAILED (exit status $status): $command"; echo "$output" | head -5; failed=$((failed + 1))
    continue
  fi
  while IFS= read -r line; do
    [ -z "$line" ] || [ "$line" = "..." ] && continue
    line=$(sed -E 's/[0-9]+\.[0-9]+ s$/N.NN s/' <<<"$line")
    if ! grep -qxF -- "$line" <<<"$output"; then
      echo "FAILED: $command"; echo "  does not show: $line"; echo "  but:"; echo "$output" | sed 's/^/    /' | head -12
      failed=$((failed + 1))
      break
    fi
  done <<<"$expected"
done <<<"$examples"
echo "README examples: $ran run, $failed failed"
[ "$failed" -eq 0 ] && [ "$ran" -gt 0 ]
