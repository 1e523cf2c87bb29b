#!/usr/bin/env bash
# Builds the native tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang) and
# runs them, each case on its own, as many at once as there are processors: any out-of-bounds
# access, use after free, leak or undefined behaviour fails. The build is in
# $DARVEX_BUILD/sanitized, which the fuzz targets share.
# Arguments go to ctest, so `bash scripts/sanitize.sh -R NAME` runs the cases that match NAME.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
setup
build_sanitized darvex_tests

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build/sanitized" -j "$jobs" --timeout 300 --output-on-failure "$@"
