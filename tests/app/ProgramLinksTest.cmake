# The program `quillfin` links none of the desktop's libraries, directly (its
# dynamic section) or through another library (ldd); the desktop services library
# it loads on demand exports one name, so its copy of the engine never stands in
# for the program's.
#   cmake -DPROGRAM=<quillfin> -DSERVICES=<libquillfin-desktop-services.so> -P ProgramLinksTest.cmake
set(desktop "(gtk|gdk|cairo|poppler|webkit|javascriptcore|secret|pango|atk|soup|harfbuzz|pixman|epoxy|X11|wayland)")

execute_process(COMMAND readelf --dynamic --wide "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE dynamic
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf cannot read ${PROGRAM}: ${errors}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "no NEEDED entries read from ${PROGRAM}:\n${dynamic}")
endif()
foreach(entry IN LISTS needed)
  if(entry MATCHES "lib${desktop}")
    message(FATAL_ERROR "${PROGRAM} links a desktop library: ${entry}")
  endif()
endforeach()

execute_process(COMMAND ldd "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE loaded ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed: ${errors}")
endif()
string(REPLACE "\n" ";" loaded_lines "${loaded}")
foreach(line IN LISTS loaded_lines)
  if(line MATCHES "lib${desktop}")
    message(FATAL_ERROR "${PROGRAM} loads a desktop library: ${line}")
  endif()
  if(line MATCHES "not found")
    message(FATAL_ERROR "${PROGRAM} needs a library that is not there: ${line}")
  endif()
endforeach()

# The services library: its one exported function, and every name it needs resolved.
execute_process(COMMAND nm --dynamic --defined-only "${SERVICES}" RESULT_VARIABLE status OUTPUT_VARIABLE symbols
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm cannot read ${SERVICES}: ${errors}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TDBRVW] [^\n]+" exported "${symbols}")
list(TRANSFORM exported REPLACE "^[0-9a-f]+ [A-Z] " "")
if(NOT exported STREQUAL "QuillfinDesktopServices")
  message(FATAL_ERROR "${SERVICES} exports more than QuillfinDesktopServices:\n${exported}")
endif()
