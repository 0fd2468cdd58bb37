# quillfin_add_atspi_test(<name> LABEL <label> SCRIPT <script.py> SOURCES ... LIBS ...)
# A test that drives a GTK program as a screen reader sees it: the program is
# built from SOURCES (its main opens the window; tests/support/AtSpiTestProgram.h)
# and SCRIPT, a python3-dogtail script beside the CMakeLists (helpers in
# tests/support/quillfin_atspi.py), starts and drives it under
# cmake/RunUnderAtSpi.sh: an X server, a private session bus and the
# accessibility bus of the test's own.
function(quillfin_add_atspi_test name)
  cmake_parse_arguments(T "" "LABEL;SCRIPT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_program ${T_SOURCES})
  target_link_libraries(${name}_program PRIVATE ${T_LIBS} Threads::Threads)
  target_include_directories(${name}_program PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  add_dependencies(${name}_program quillfin_resources)
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/RunUnderAtSpi.sh ${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT}
            $<TARGET_FILE:${name}_program>)
  set_tests_properties(${name} PROPERTIES
    LABELS ${T_LABEL}
    ENVIRONMENT "QUILLFIN_SHARE_DIR=${QUILLFIN_SHARE_DIR};QUILLFIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 180)
endfunction()
