# quillfin_add_gtk_test(<name> LABEL <label> SOURCES ... LIBS ...)
# A test program that opens windows: it runs whole as one CTest test under
# cmake/RunUnderXvfb.sh, on an X server of its own, so `ctest` alone runs it and
# no test ever touches the user's display.
function(quillfin_add_gtk_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  add_dependencies(${name} quillfin_resources)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/RunUnderXvfb.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    LABELS ${T_LABEL}
    ENVIRONMENT "QUILLFIN_SHARE_DIR=${QUILLFIN_SHARE_DIR};QUILLFIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 150)
endfunction()
