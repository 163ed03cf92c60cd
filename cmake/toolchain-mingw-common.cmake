# Shared part of the mingw-w64 cross toolchains; the including file sets PELIDOR_MINGW_TRIPLE.
#
# The posix-threads variant of the compilers is used because std::thread and std::mutex need it.
# Everything is linked statically (libgcc, libstdc++, winpthread, zlib) so that an executable
# runs from its folder with nothing beside it.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${PELIDOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELIDOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELIDOR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELIDOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The import library libz.dll.a would make every executable need zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
