#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's 32-bit Wine prefix ($WINEPREFIX, by
# default $DARVEX_BUILD/wineprefix), which it prepares on first use. The program may limit the
# size of the files it writes, as on a full disk (see offer_file_size_limits in lib.sh).
# Usage: wine-run.sh PROGRAM.exe [ARGS...]   (a relative PROGRAM is taken from the working folder)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
prepare_wine
offer_file_size_limits
exec wine "$@"
