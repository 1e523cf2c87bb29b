#!/usr/bin/env bash
# Makes the .deb of darvex-cli from the native build and checks it as a Debian user would meet
# it: lintian shows no error, it holds the program, its manual page (which man renders), bash
# completion (recommending bash-completion) and /usr/share/doc/darvex-cli with the user's README,
# changelog and copyright (the tree's LICENSE), and the installed program and completion work
# from the unpacked package.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$DARVEX_ROOT"
build_native darvex-cli darvex-cli-manpage darvex-cli-changelog make_sample
rm -rf "$build/native/packages"
cmake --build "$build/native" --target deb >/dev/null
deb=$(ls "$build/native/packages"/darvex-cli_*.deb)
echo "package: $deb"

status=0
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
if grep -q '^E:' <<<"$lintian_out"; then
  echo "lintian errors:"; echo "$lintian_out"; status=1
else
  echo "lintian: no errors${lintian_out:+ (other notes: $(grep -c . <<<"$lintian_out"))}"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for file in usr/bin/darvex-cli usr/share/man/man1/darvex-cli.1.gz \
            usr/share/bash-completion/completions/darvex-cli \
            usr/share/doc/darvex-cli/README.md usr/share/doc/darvex-cli/changelog.gz \
            usr/share/doc/darvex-cli/copyright; do
  if [ ! -s "$root/$file" ]; then echo "missing from the package: /$file"; status=1; fi
done
# The README it ships is the user's: what the programs do, not how they are built and tested.
for text in "## darvex-cli" "## What Darvex refuses" "## How the window behaves"; do
  grep -qF -- "$text" "$root/usr/share/doc/darvex-cli/README.md" || { echo "the README lacks: $text"; status=1; }
done
for text in "## The tests" "## Layout" "## How a click travels"; do
  ! grep -qF -- "$text" "$root/usr/share/doc/darvex-cli/README.md" || { echo "the README ships development: $text"; status=1; }
done
# The copyright it ships grants what the tree's LICENSE grants, to the same holders.
copyright="$root/usr/share/doc/darvex-cli/copyright"
shipped=$(sed -n '/^License: MIT$/,/^[^ ]/{/^ /p}' "$copyright" | sed 's/^ //; s/^\.$//')
holders=$(sed -n 's/^Copyright: //p' "$copyright")
if [ "$shipped" != "$(sed '1,/^Copyright (c) /d' LICENSE | sed '1{/^$/d}')" ] ||
   ! grep -qxF "Copyright (c) $holders" LICENSE; then
  echo "the package's copyright and LICENSE differ"; status=1
fi
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = bash-completion ] || { echo "Recommends: \"$recommends\", not bash-completion"; status=1; }
# The manual page renders without complaint and holds every command's help.
page=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/darvex-cli.1.gz" 2>"$root/man-warnings")
if [ -s "$root/man-warnings" ]; then echo "man warns:"; cat "$root/man-warnings"; status=1; fi
for text in "darvex-cli - look inside" "Usage: darvex-cli extract" "Usage: darvex-cli e " "--to-stdout" "Examples:"; do
  grep -qF -- "$text" <<<"$page" || { echo "the manual page lacks: $text"; status=1; }
done
# Completion of commands, options, archive names in any letter case and, after the archive,
# its entries, with the installed program, in the sample folder.
mkdir -p "$root/work" && "$build/native/tools/make_sample" "$root/work" >/dev/null
completed=$(cd "$root/work" && PATH="$root/usr/bin:$PATH" bash -c '
  source "$1"
  complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()
                     _darvex_cli; echo "${COMPREPLY[*]}"; }
  complete_words darvex-cli ex
  complete_words darvex-cli extract --to
  complete_words darvex-cli list ""
  complete_words darvex-cli test s
  complete_words darvex-cli extract CARS.POD tr
  complete_words darvex-cli extract -C out CARS.POD TRUCK/BIGFOOT.
  complete_words darvex-cli list "*.pod" -- sound/c' _ "$root/usr/share/bash-completion/completions/darvex-cli")
expected=$'extract\n--to-stdout\nCARS.POD PAINT.POD Sounds.pod TRACKS.POD\nSounds.pod\nTRUCK/'
expected+=$'\nTRUCK/BIGFOOT.BIN TRUCK/BIGFOOT.RAW\nSOUND/CRASH.WAV'
if [ "$completed" != "$expected" ]; then
  echo "bash completion gave:"; echo "$completed"; echo "instead of:"; echo "$expected"; status=1
fi
[ "$status" -eq 0 ] && echo "package: ok"
exit "$status"
