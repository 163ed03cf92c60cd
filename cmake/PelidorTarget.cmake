# Shared settings for every target of our own: strict warnings, and the sanitizers when asked.

# Warnings fail our own builds (scripts/build, CI) but not a user's, whose compiler may warn
# where ours does not.
set(PELIDOR_WARNINGS -Wall -Wextra)
if(PELIDOR_WERROR)
  list(APPEND PELIDOR_WARNINGS -Werror)
endif()
# g++ 12 at -O3 warns falsely about overlapping, out-of-bounds and overflowing copies inside
# libstdc++'s own string code (std::string assignment and operator+ inlined into the tests'
# fixtures; fixed in g++ 13), at lines that are plainly right, and more often with GoogleTest's
# header precompiled. The libraries and tools build clean without this; the sanitizer builds
# check the tests' memory accesses as they run.
set(PELIDOR_TEST_WARNINGS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(PELIDOR_TEST_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow)
endif()

# The shared access library exports its public API only: everything is compiled hidden, and the
# API's declarations carry the mark that makes them visible again (access/AccessExport.h).
if(PELIDOR_SHARED)
  set(CMAKE_CXX_VISIBILITY_PRESET hidden)
  set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
  add_compile_definitions([[PELIDOR_ACCESS_API=__attribute__((visibility("default")))]])
endif()

if(PELIDOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing (clang only): every library carries libFuzzer's coverage hooks and the address and
# undefined-behaviour checks; only the fuzz targets link libFuzzer's driver (-fsanitize=fuzzer),
# so the tools built beside them keep their own main.
if(PELIDOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer: the threaded tests run under it; it cannot be combined with the address checks.
if(PELIDOR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Adds a layer folder while the tree is still being built up; a folder not yet written is skipped.
macro(pelidor_add_layer dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# pelidor_library(NAME SOURCES... DEPENDS targets...)
# A static library whose headers are included by their path from the repository root.
function(pelidor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PELIDOR_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# pelidor_test(NAME SOURCES... DEPENDS targets...)
# One GoogleTest executable registered as one ctest test; under cross-building ctest runs it
# through the emulator (wine) set by the toolchain.
function(pelidor_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  pelidor_test_settings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  # GoogleTest's header is parsed once per build, not once per test source: it is most of the
  # time a test source takes to compile, in every build flavour.
  if(PELIDOR_TEST_PCH)
    if(NOT TARGET pelidor_test_pch)
      # An executable like the tests, so that it is compiled exactly as they are (position
      # independence included, which the header must share with them).
      set(source ${PROJECT_BINARY_DIR}/pelidor_test_pch.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own program.\nint main() { return 0; }\n")
      add_executable(pelidor_test_pch ${source})
      pelidor_test_settings(pelidor_test_pch)
      target_link_libraries(pelidor_test_pch PRIVATE GTest::gtest)
      target_precompile_headers(pelidor_test_pch PRIVATE <gtest/gtest.h>)
    endif()
    target_precompile_headers(${name} REUSE_FROM pelidor_test_pch)
  endif()
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# What every test source is compiled with (the precompiled header is made with the same).
function(pelidor_test_settings target)
  target_compile_options(${target} PRIVATE ${PELIDOR_WARNINGS} ${PELIDOR_TEST_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    PELIDOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELIDOR_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/data/golden")
endfunction()
