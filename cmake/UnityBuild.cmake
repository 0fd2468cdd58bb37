# CI compiles each target's sources a few at a time as one unit
# (-DCMAKE_UNITY_BUILD=ON, set by scripts/test.sh when QUILLFIN_CI_LEAN=1): the
# headers they share, GTK's and GoogleTest's above all, are then read once per
# unit instead of once per source, which roughly halves a clean build. A
# developer's build folder compiles source by source as usual.
#
# Sources that keep file-local helpers under the same name as a neighbour's
# (a `Trim`, a `kHelpTags` table, a test fixture's `using Window`) compile on
# their own; a new clash shows up in CI as a redefinition error, and its file
# goes on this list.
set(QUILLFIN_UNITY_SEPARATE
  src/app/OutsideInput.cpp
  src/app/SoftwareUpdateWindows.cpp
  src/crawl/HTMLForms.cpp
  src/editor/CConfigurationsWindow.cpp
  src/editor/CEditConfigurationWindow.cpp
  src/editor/CInputItemsPanel.cpp
  src/editor/CMiscPanel.cpp
  src/editor/COtherFiltersPanel.cpp
  src/editor/CPositiveFiltersPanel.cpp
  src/editor/CRealmsPanel.cpp
  src/editor/CRealmsTable.cpp
  src/grabber/CQuickerGrabberStart.cpp
  src/grabber/CTermReaders.cpp
  src/grabber/CUpdateIterator.cpp
  src/grabber/CUpdateIteratorWindow.cpp
  src/platform/gtk/TableAccessible.cpp
  tests/app/CQuillfinAppTest.cpp
  tests/app/StartUpSettingsTest.cpp
  tests/crawl/CSiteTreeNodeTest.cpp
  tests/crawl/FetchAheadTest.cpp
  tests/editor/BookmarksFileTest.cpp
  tests/editor/CConfigurationsWindowTest.cpp
  tests/editor/CDelimitersPanelTest.cpp
  tests/editor/CEditConfigurationWindowTest.cpp
  tests/editor/CFilterPanelsTest.cpp
  tests/editor/CHostsWindowTest.cpp
  tests/editor/CInputItemsPanelTest.cpp
  tests/editor/CMiscPanelTest.cpp
  tests/foundation/CTextBufferEncodingTest.cpp
  tests/foundation/CTextBufferSearchTest.cpp
  tests/grabber/CGrabberTest.cpp
  tests/platform/CFPreferencesTest.cpp
  tests/platform/ControlModelTest.cpp
  tests/platform/HTTPFetchTest.cpp
  tests/widgets/CLiveResizeAttachmentTest.cpp
  tests/widgets/GArrowFieldTest.cpp
  tests/widgets/GtkAccessibleTest.cpp
)

# GCC warns of a type from an anonymous namespace used by a test's class as if
# the source were a header, which is what a unity unit makes it.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()

# Called once every target is made.
function(quillfin_unity_exceptions)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  foreach(file IN LISTS QUILLFIN_UNITY_SEPARATE)
    get_filename_component(dir "${file}" DIRECTORY)
    # The property belongs to the folder whose CMakeLists.txt made the target.
    while(NOT EXISTS "${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
    set_source_files_properties("${CMAKE_SOURCE_DIR}/${file}" DIRECTORY "${CMAKE_SOURCE_DIR}/${dir}"
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
