#!/usr/bin/env bash
# Prints the build folder's full path: $DARVEX_BUILD (a relative one taken from the project
# root), or the project's build/ when it is not set. The README's commands find their programs
# and the sample folder by it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
echo "$build"
