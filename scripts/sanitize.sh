#!/usr/bin/env bash
# Builds the native tests (the core, the window's handlers, darvex-cli, the viewer's decoders)
# with AddressSanitizer and UndefinedBehaviorSanitizer (clang) and runs them: any out-of-bounds
# access, use after free, leak or undefined behaviour fails.
# The build is in $DARVEX_BUILD/asan.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
setup
build_in asan core_tests form_tests cli_tests preview_tests -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDARVEX_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build/asan" --output-on-failure
