# Cross-builds the 64-bit Windows targets; ctest runs the test executables under wine64.
set(PELIDOR_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

find_program(PELIDOR_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(PELIDOR_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELIDOR_WINE64})
endif()
