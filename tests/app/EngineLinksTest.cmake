# The engine's link check finds a desktop library however deep in a chain of
# targets it is linked, and lets a chain without one pass.
#   cmake -DQUILLFIN_SOURCE_DIR=... -DWORK=<a scratch folder> -P EngineLinksTest.cmake
foreach(case "/usr/lib/x86_64-linux-gnu/libgtk-3.so;fail" "/usr/lib/x86_64-linux-gnu/libsecret-1.so;fail"
             "/usr/lib/x86_64-linux-gnu/libcurl.so;pass")
  list(GET case 0 link)
  list(GET case 1 expected)
  file(REMOVE_RECURSE "${WORK}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${QUILLFIN_SOURCE_DIR}/tests/app/engine-links" -B "${WORK}"
                          "-DQUILLFIN_SOURCE_DIR=${QUILLFIN_SOURCE_DIR}" "-DLOWER_LINK=${link}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(expected STREQUAL "fail" AND (status EQUAL 0 OR NOT errors MATCHES "upper links a desktop library"))
    message(FATAL_ERROR "a chain ending in ${link} passed the check:\n${output}\n${errors}")
  endif()
  if(expected STREQUAL "pass" AND NOT status EQUAL 0)
    message(FATAL_ERROR "a chain ending in ${link} failed the check:\n${errors}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
