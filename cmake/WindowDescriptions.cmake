# quillfin_window_descriptions(<target> OUTPUT_DIR <dir> SOURCES <text>...)
# Builds the target <target>, which turns each window description (text) into
# <dir>/<resource ID>.desc, the stream form the panes read (see
# cmake/WindowDescriptions.py). A description that cannot be read fails the build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(quillfin_window_descriptions target)
  cmake_parse_arguments(W "" "OUTPUT_DIR" "SOURCES" ${ARGN})
  set(script ${CMAKE_SOURCE_DIR}/cmake/WindowDescriptions.py)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  set(sources "")
  foreach(source IN LISTS W_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    list(APPEND sources ${source})
  endforeach()
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${script} ${W_OUTPUT_DIR} ${stamp} ${sources}
    DEPENDS ${script} ${sources}
    COMMENT "Window descriptions for ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
