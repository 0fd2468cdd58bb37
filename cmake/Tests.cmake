# The test programs. Every one links GoogleTest and the test-support library
# (tests/support: the sandbox, the child-process launcher, the test servers, the
# link checker), built once for all of them.
#
# quillfin_add_test(<name> LABEL <folder> SOURCES ... LIBS ... [SANDBOXED_HOME]
#                   [TIMING <Suite.Test>...])
#   A headless test program; CTest runs each of its tests on its own.
#   SANDBOXED_HOME runs the whole program with HOME and every XDG_* variable in a
#   temporary folder (for programs whose tests build the settings object or run
#   the start-up without a sandbox of their own). Naming
#   tests/support/SandboxedHome.cpp among the SOURCES does the same.
#   TIMING names the tests that check a wall-clock bound; they get the label
#   "timing" too, and scripts/test.sh retries them (and only them) once.
#
# quillfin_add_gtk_test(<name> LABEL <label> SOURCES ... LIBS ... [SANDBOXED_HOME])
#   A test program that opens windows: it runs whole as one CTest test under
#   cmake/RunUnderXvfb.sh, on an X server of its own, so `ctest` alone runs it
#   and no test ever touches the user's display. It links the GTK test fixture
#   (tests/support/GtkTestFixture.h), which fails a test on any GTK warning or
#   critical.

# The executable of either kind, with its links; the SOURCES left after the
# sandboxed home is taken out.
function(quillfin_test_program name sandboxed)
  set(sources ${ARGN})
  set(sandbox_source "${CMAKE_SOURCE_DIR}/tests/support/SandboxedHome.cpp")
  if(sandbox_source IN_LIST sources)
    list(REMOVE_ITEM sources "${sandbox_source}")
    set(sandboxed TRUE)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE quillfin_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  if(sandboxed)
    target_link_libraries(${name} PRIVATE quillfin_sandboxed_home)
  endif()
  add_dependencies(${name} quillfin_resources)
  quillfin_use_test_pch(${name})
endfunction()

# The headers nearly every test source includes (GoogleTest above all) are
# compiled once, into the precompiled header of quillfin_test_pch, and every test
# program reuses it: parsing them again in each of some two hundred test sources
# was the larger part of the suite's compile time. A compiler takes a
# precompiled header only where the flags that shape it match, so the test
# programs are all compiled with -pthread as the host is (the GTK and GLib
# libraries bring it to some of them anyway); a macro of a test program's own
# does not matter unless one of these headers reads it.
option(QUILLFIN_TEST_PCH "Compile the test programs with a shared precompiled header (clang)" ON)
set(QUILLFIN_TEST_PCH_HEADERS
  <gtest/gtest.h>
  <algorithm> <atomic> <chrono> <cstdint> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map>
  <memory> <optional> <set> <sstream> <string> <thread> <utility> <vector>)

function(quillfin_test_pch_host)
  if(NOT QUILLFIN_TEST_PCH OR TARGET quillfin_test_pch)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/quillfin_test_pch.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// The host of the test programs' precompiled header.\n")
  add_library(quillfin_test_pch OBJECT "${source}")
  target_link_libraries(quillfin_test_pch PRIVATE GTest::gtest)
  target_compile_options(quillfin_test_pch PRIVATE -pthread)
  target_precompile_headers(quillfin_test_pch PRIVATE ${QUILLFIN_TEST_PCH_HEADERS})
  quillfin_pch_launcher(quillfin_test_pch)
endfunction()

# ccache caches nothing compiled with a precompiled header unless told that the
# header's macros and __TIME__ need not be checked; a developer's ccache keeps
# working for the targets that use one.
function(quillfin_pch_launcher target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

# Clang only: GCC 12 reports -Warray-bounds false positives inside the standard
# headers once they come from a precompiled header, which -Werror turns into
# failures, and saves little with one (it reads the whole file in each source).
function(quillfin_use_test_pch name)
  if(NOT QUILLFIN_TEST_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  quillfin_test_pch_host()
  target_compile_options(${name} PRIVATE -pthread)
  target_precompile_headers(${name} REUSE_FROM quillfin_test_pch)
  quillfin_pch_launcher(${name})
endfunction()

function(quillfin_add_test name)
  cmake_parse_arguments(T "SANDBOXED_HOME" "LABEL" "SOURCES;LIBS;TIMING" ${ARGN})
  quillfin_test_program(${name} "${T_SANDBOXED_HOME}" ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  # One value per property: the discovery script splits a list into separate
  # arguments, which would drop every variable after the first.
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL}
               ENVIRONMENT "QUILLFIN_SHARE_DIR=${QUILLFIN_SHARE_DIR}"
               ENVIRONMENT_MODIFICATION "QUILLFIN_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
  if(T_TIMING)
    # Runs after the discovered tests are added; naming a test that is not there fails the run.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_timing.cmake")
    set(lines "")
    foreach(test IN LISTS T_TIMING)
      string(APPEND lines "set_tests_properties([=[${test}]=] PROPERTIES LABELS \"${T_LABEL};timing\")\n")
    endforeach()
    file(WRITE "${script}" "${lines}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/GtkTests.cmake)
