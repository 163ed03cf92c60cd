# Cross-builds the 32-bit Windows targets. Built and inspected only: these machines cannot
# execute 32-bit programs, so no emulator is set and the tests are not run.
set(PELIDOR_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
