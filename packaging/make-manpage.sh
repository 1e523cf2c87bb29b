#!/usr/bin/env bash
# Makes the manual page darvex-cli(1), gzipped as Debian keeps manual pages, from the program's
# own help: help2man turns `darvex-cli --help` and `--version` into the page, and each command's
# `--help` becomes a part of its COMMANDS section, so that the page never says other than the
# program. Usage: make-manpage.sh DARVEX-CLI OUTPUT.1.gz
set -euo pipefail
program=$1 output=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Text as roff shows it as it is: backslashes and leading dots or quotes escaped.
roff_text() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }

{
  echo "[COMMANDS]"
  # The commands as the program's help lists them.
  for command in $("$program" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]\{1,\}\).*/\1/p'); do
    echo ".SS \"$command\""
    echo ".nf"
    "$program" "$command" --help | roff_text
    echo ".fi"
  done
  echo "[SEE ALSO]"
  echo "The README in /usr/share/doc/darvex\\-cli, and \"darvex\\-cli COMMAND \\-\\-help\"."
} >"$work/commands.h2m"

help2man --no-info --section 1 --name "look inside the POD2 archives of a game" \
  --include "$work/commands.h2m" --output "$work/darvex-cli.1" "$program"
gzip -9n <"$work/darvex-cli.1" >"$output"
