#!/usr/bin/env bash
# Runs one Windows test program under Wine with every file it writes limited to LIMIT bytes, as
# on a disk that fills up: the tests that need a write to fail part-way read the limit from
# DARVEX_FILE_SIZE_LIMIT, and skip themselves in ordinary runs, where a Windows program cannot
# set such a limit itself. Usage: wine-full-disk.sh LIMIT PROGRAM.exe [ARGS...]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
limit=$1; shift
prepare_wine
# Wine's own files (its registry, about 2 MiB) are written by its server, started here before
# the limit so that the limit binds the program alone, however low it is.
# A server left running by the program before is waited for first: one already running would
# keep its own time to end, and the next to start would do so under the limit.
wineserver -w
wineserver -p5
trap '' XFSZ  # a write past the limit fails instead of ending the program
ulimit -f $((limit / 1024))
DARVEX_FILE_SIZE_LIMIT=$limit exec wine "$@"
