# darvex_test_program(TARGET [ON_DISPLAY] [TIME_LIMIT SECONDS])
#
# Registers a GoogleTest program (an executable linking gtest_main) with the test command, once
# in each build that makes it:
#
# - Natively, every case of it becomes a ctest test of its own (gtest_discover_tests), named
#   NAME.Suite.Case and labelled NAME, where NAME is TARGET without "_tests": `ctest -R Case`
#   runs one case, `ctest -L NAME` the whole program. scripts/test.sh runs them all in its
#   "native" and "asan" suites.
# - Built for Windows, it becomes a suite of scripts/test.sh of its own, "wine-NAME": the whole
#   program in one Wine process (Wine starts slowly), on a private Xvfb display with ON_DISPLAY,
#   stopped after TIME_LIMIT seconds (default 300).
#
# Every registered program is also part of the target darvex_tests, which builds them all and
# what they start (add_dependencies on the program reaches it too).
include(GoogleTest)

add_custom_target(darvex_tests)

function(darvex_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "ON_DISPLAY" "TIME_LIMIT" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "darvex_test_program(${target}): unknown ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  string(REGEX REPLACE "_tests$" "" name ${target})
  add_dependencies(darvex_tests ${target})
  # The test program's own sources need no more than -O1, which compiles them a fifth faster;
  # the code they test comes from its libraries, built as users get it.
  target_compile_options(${target} PRIVATE -O1)
  if(WIN32)
    if(NOT ARG_TIME_LIMIT)
      set(ARG_TIME_LIMIT 300)
    endif()
    set(display no)
    if(ARG_ON_DISPLAY)
      set(display yes)
    endif()
    # One line a suite, read by scripts/test.sh: name, time limit, display, target, program.
    set_property(GLOBAL APPEND_STRING PROPERTY DARVEX_WINE_SUITES
      "wine-${name}\t${ARG_TIME_LIMIT}\t${display}\t${target}\t$<TARGET_FILE:${target}>\n")
  else()
    # Listing happens when the program is built; under a sanitizer on a busy machine it can
    # take longer than the default 5 seconds.
    gtest_discover_tests(${target} TEST_PREFIX "${name}." PROPERTIES LABELS ${name}
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Writes the Windows suites to wine-suites.txt in the build folder; called once, at the end of
# the top CMakeLists.txt, after every darvex_test_program.
function(darvex_write_test_suites)
  get_property(suites GLOBAL PROPERTY DARVEX_WINE_SUITES)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/wine-suites.txt CONTENT "${suites}")
endfunction()
