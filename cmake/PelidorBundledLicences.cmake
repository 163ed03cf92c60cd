# The licence texts of the libraries a self-contained artifact (a wheel, the command-line bundle)
# carries inside its binaries, placed beside ours as LICENSE.<name> (LICENSE.<name>.txt on Windows). The texts are those of the
# Debian packages whose static archives are linked, of the Debian source of the HTTP server that
# the watch command compiles in (PELIDOR_HTTPLIB_SOURCE_DIR, see scripts/httplib-source), and of
# the chart library the report page embeds, so they match the code that ships.
#
# Included: pelidor_install_bundled_licences(<destination> <name>...) adds install rules.
# As a script: cmake -DDESTINATION=<folder> "-DNAMES=<name>;..." -P PelidorBundledLicences.cmake
# copies the texts now.
if(WIN32)
  set(PELIDOR_LICENCE_zlib /usr/share/doc/libz-mingw-w64-dev/copyright)
else()
  set(PELIDOR_LICENCE_zlib /usr/share/doc/zlib1g/copyright)
endif()
set(PELIDOR_LICENCE_libdeflate /usr/share/doc/libdeflate-dev/copyright)
set(PELIDOR_LICENCE_openssl /usr/share/doc/libssl-dev/copyright)
set(PELIDOR_LICENCE_httplib ${PELIDOR_HTTPLIB_SOURCE_DIR}/LICENSE)
set(PELIDOR_LICENCE_uplot ${CMAKE_CURRENT_LIST_DIR}/../report/web/node_modules/uplot/LICENSE)

function(pelidor_bundled_licence name out)
  set(text ${PELIDOR_LICENCE_${name}})
  if(NOT text OR NOT EXISTS ${text})
    message(FATAL_ERROR "No licence text for the bundled library ${name} (${text})")
  endif()
  set(${out} ${text} PARENT_SCOPE)
endfunction()

function(pelidor_install_bundled_licences destination)
  foreach(name IN LISTS ARGN)
    pelidor_bundled_licence(${name} text)
    if(WIN32)
      install(FILES ${text} DESTINATION ${destination} RENAME LICENSE.${name}.txt)
    else()
      install(FILES ${text} DESTINATION ${destination} RENAME LICENSE.${name})
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(name IN LISTS NAMES)
    pelidor_bundled_licence(${name} text)
    configure_file(${text} ${DESTINATION}/LICENSE.${name} COPYONLY)
  endforeach()
endif()
