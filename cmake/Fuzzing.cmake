# libFuzzer targets for the parsers that read outside bytes (fuzz/). They need
# clang and the sanitizers, so they ride on the sanitizer build instead of a build
# of their own: with QUILLFIN_FUZZ on, every library and test is compiled with
# libFuzzer's coverage hooks (-fsanitize=fuzzer-no-link, which links no fuzzing
# engine, so the test programs run as usual), and only the fuzz targets link the
# engine (-fsanitize=fuzzer). QUILLFIN_FUZZ is on by default in a clang sanitizer
# build and unavailable otherwise.
include(CMakeDependentOption)
cmake_dependent_option(QUILLFIN_FUZZ "Build the libFuzzer targets in fuzz/ (a clang sanitizer build)" ON
  "QUILLFIN_SANITIZE;CMAKE_CXX_COMPILER_ID STREQUAL \"Clang\";CMAKE_C_COMPILER_ID STREQUAL \"Clang\"" OFF)
if(QUILLFIN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
