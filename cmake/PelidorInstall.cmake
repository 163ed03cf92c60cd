# Installation and packages: what `cmake --install` puts where (GNUInstallDirs), the CMake package
# and pkg-config file for C++ users of the access layer, and the CPack settings of the Debian
# package and the Windows zips.
include(GNUInstallDirs)

# --- The access layer as one library ---------------------------------------------------------
# Inside the tree the access layer is a chain of static libraries, one per folder; a user gets
# one library, libpelidor.a or libpelidor.so, made from the objects of that chain. The list is
# the access layer's link closure (the consumer test fails with undefined symbols should a layer
# ever be missing from it).
if(NOT WIN32)
  # Found again here: the platform folder's find is visible in that folder only.
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  set(pelidor_access_layers access VUDAZel VUDAGeneric VUDAHelper Structs Tamrel ZODSHelper
      calibration ZRLGeneric platform)
  # The codec ZRLGeneric was built with: libdeflate when it was found (its cache entries are the
  # ones ZRL/ZRLGeneric made), zlib alone otherwise.
  set(pelidor_codec_link "")
  set(pelidor_codec_pc "")
  if(PELIDOR_LIBDEFLATE AND LIBDEFLATE_INCLUDE_DIR AND LIBDEFLATE_LIBRARY)
    # Installed consumers link it by name, so the package does not carry this machine's path.
    set(pelidor_codec_link $<BUILD_INTERFACE:${LIBDEFLATE_LIBRARY}> $<INSTALL_INTERFACE:deflate>)
    set(pelidor_codec_pc " libdeflate")
  endif()
  set(pelidor_access_objects)
  foreach(layer IN LISTS pelidor_access_layers)
    list(APPEND pelidor_access_objects $<TARGET_OBJECTS:${layer}>)
  endforeach()
  if(PELIDOR_SHARED)
    add_library(pelidor_access SHARED ${pelidor_access_objects})
    # 0.x releases may break the binary interface with every minor version.
    set_target_properties(pelidor_access PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
    target_link_options(pelidor_access PRIVATE -Wl,--no-undefined)
    target_link_libraries(pelidor_access PRIVATE ZLIB::ZLIB OpenSSL::Crypto ${pelidor_codec_link})
    set(PELIDOR_PC_REQUIRES "Requires.private: zlib libcrypto${pelidor_codec_pc}")
    set(PELIDOR_CONFIG_DEPENDENCIES "")
  else()
    add_library(pelidor_access STATIC ${pelidor_access_objects})
    target_link_libraries(pelidor_access PUBLIC ZLIB::ZLIB OpenSSL::Crypto ${pelidor_codec_link})
    set(PELIDOR_PC_REQUIRES "Requires: zlib libcrypto${pelidor_codec_pc}")
    set(PELIDOR_CONFIG_DEPENDENCIES
        "find_dependency(ZLIB)\nfind_dependency(OpenSSL COMPONENTS Crypto)")
  endif()
  set_target_properties(pelidor_access PROPERTIES OUTPUT_NAME pelidor EXPORT_NAME access)
  target_include_directories(pelidor_access PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/pelidor>)
  # The public headers need C++17; the library itself was built as C++20.
  target_compile_features(pelidor_access PUBLIC cxx_std_17)
  add_library(Pelidor::access ALIAS pelidor_access)
endif()

if(NOT PELIDOR_INSTALL)
  return()
endif()

# --- Windows: the files of the zip, side by side -----------------------------------------------
if(WIN32)
  # The files themselves: the DLL's import library is of no use to its clients.
  install(PROGRAMS $<TARGET_FILE:${PELIDOR_TOOL_TARGET}> $<TARGET_FILE:zelgen> DESTINATION .)
  if(TARGET pelidor)
    install(PROGRAMS $<TARGET_FILE:pelidor> DESTINATION .)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/register.cmd
                ${PROJECT_SOURCE_DIR}/packaging/unregister.cmd DESTINATION .)
  # Our licence and those of what the executables carry inside: zlib, the chart library of the
  # report page and the HTTP server of the watch page. Named .txt so that a double click opens
  # them.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  include(${PROJECT_SOURCE_DIR}/cmake/PelidorBundledLicences.cmake)
  pelidor_install_bundled_licences(. zlib uplot)
  if(PELIDOR_WATCH_SERVER)
    pelidor_install_bundled_licences(. httplib)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(pelidor_windows_flavour win64)
  else()
    set(pelidor_windows_flavour win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME pelidor)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME pelidor-${PROJECT_VERSION}-${pelidor_windows_flavour})
  include(CPack)
  return()
endif()

# --- Linux: tools, manual page, documentation ------------------------------------------------
set(pelidor_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/pelidor)
install(TARGETS ${PELIDOR_TOOL_TARGET} zelgen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${pelidor_docdir} COMPONENT tools)
# Debian's changelog of a native package, compressed as its policy asks (gzip -9n: no time
# stamp). Where there is no gzip it is installed as it is.
find_program(PELIDOR_GZIP gzip)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
if(PELIDOR_GZIP)
  execute_process(COMMAND ${PELIDOR_GZIP} -9nc ${CMAKE_BINARY_DIR}/packaging/changelog
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${pelidor_docdir} COMPONENT tools)
else()
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog DESTINATION ${pelidor_docdir} COMPONENT tools)
endif()

# The manual pages are written from the tools' own help texts by help2man, so they cannot drift
# from them. Without help2man (or when the tools cannot run here) there are none.
find_program(PELIDOR_HELP2MAN help2man)
find_program(PELIDOR_GZIP gzip)
if(PELIDOR_HELP2MAN AND PELIDOR_GZIP AND NOT CMAKE_CROSSCOMPILING)
  set(pelidor_man_pages)
  foreach(tool pelidor zelgen)
    if(tool STREQUAL pelidor)
      set(summary "read ion trap mass spectrometry analyses")
      set(commands ON)
    else()
      set(summary "write synthetic ion trap analyses for tests and demonstrations")
      set(commands OFF)
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${tool}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DPELIDOR=$<TARGET_FILE:${tool}> -DHELP2MAN=${PELIDOR_HELP2MAN}
              -DGZIP=${PELIDOR_GZIP} -DVERSION=${PROJECT_VERSION} "-DNAME=${summary}"
              -DCOMMANDS=${commands} -DOUTPUT=${page}
              -P ${PROJECT_SOURCE_DIR}/cmake/PelidorManPage.cmake
      DEPENDS ${tool} ${PROJECT_SOURCE_DIR}/cmake/PelidorManPage.cmake
      COMMENT "Writing the ${tool} manual page")
    list(APPEND pelidor_man_pages ${page})
  endforeach()
  add_custom_target(pelidor_man ALL DEPENDS ${pelidor_man_pages})
  install(FILES ${pelidor_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
else()
  message(STATUS "help2man or gzip not found: no manual pages")
endif()

# --- Linux: the library, its headers, the CMake package and pkg-config file ------------------
# The public headers are those a client includes and everything they include in turn; they
# keep their folder so that `#include "access/AccessInterfaces.h"` reads as inside the tree.
install(FILES access/AccessInterfaces.h access/RIXOExceptions.h access/AccessConstants.h
              access/AccessExport.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelidor/access COMPONENT development)
install(TARGETS pelidor_access EXPORT PelidorTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
                NAMELINK_COMPONENT development)
set(pelidor_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/Pelidor)
install(EXPORT PelidorTargets NAMESPACE Pelidor:: DESTINATION ${pelidor_cmakedir} COMPONENT development)
include(CMakePackageConfigHelpers)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PelidorConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/PelidorConfig.cmake INSTALL_DESTINATION ${pelidor_cmakedir})
# 0.x: a new minor version may change the interface, so only the same minor version satisfies.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/PelidorConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/PelidorConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/PelidorConfigVersion.cmake
        DESTINATION ${pelidor_cmakedir} COMPONENT development)
# The .pc file finds its prefix from where it lies, so an installed tree may be moved.
file(RELATIVE_PATH PELIDOR_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/pelidor.pc.in ${CMAKE_BINARY_DIR}/packaging/pelidor.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/pelidor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# --- Linux: the Debian package ----------------------------------------------------------------
# `cpack -G DEB` in the build folder: pelidor_<version>_amd64.deb with everything above.
set(CPACK_PACKAGE_NAME pelidor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelidor developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(PELIDOR_PACKAGE_CONTACT "Pelidor developers <pelidor@pelidor.invalid>" CACHE STRING
    "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT ${PELIDOR_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader of ion trap mass spectrometry analyses")
set(CPACK_PACKAGE_DESCRIPTION "Pelidor reads analysis.zel files: the descriptive fields
and the spectra of ion trap mass spectrometry analyses. The pelidor tool
shows, verifies and converts them to mzML and MGF; the C++ access layer
comes with a CMake package and a pkg-config file.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies (libc, libstdc++, zlib, OpenSSL's libcrypto) are read off the binaries by
# dpkg-shlibdeps, as Debian's own packages get theirs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(PELIDOR_SHARED)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()
include(CPack)
