# quillfin_add_gtk_test(<name> LABEL <label> SOURCES ... LIBS ... [SANDBOXED_HOME])
# A test program that opens windows: it runs whole as one CTest test under
# cmake/RunUnderXvfb.sh, on an X server of its own, so `ctest` alone runs it and
# no test ever touches the user's display. It links the GTK test fixture
# (tests/support/GtkTestFixture.h). See cmake/Tests.cmake.
function(quillfin_add_gtk_test name)
  cmake_parse_arguments(T "SANDBOXED_HOME" "LABEL" "SOURCES;LIBS" ${ARGN})
  quillfin_test_program(${name} "${T_SANDBOXED_HOME}" ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quillfin_gtk_test_support)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/RunUnderXvfb.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    LABELS ${T_LABEL}
    ENVIRONMENT "QUILLFIN_SHARE_DIR=${QUILLFIN_SHARE_DIR};QUILLFIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 150)
endfunction()
