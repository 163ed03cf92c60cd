# Registers a server, runs one script client on it with cscript under Wine, unregisters the
# server and compares the client's output with the expected text, in which @PATH@ and
# @MISSING@ stand for the two folders given to the client.
# cmake -DWINE=... -DSERVER=<dll> -DSCRIPT=<file> -DANALYSIS=<folder> -DMISSING=<folder>
#       -DEXPECTED=<file> -P RunScriptClient.cmake      (folders and files as Linux paths)

cmake_minimum_required(VERSION 3.20)

function(windows_path out path)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

windows_path(server "${SERVER}")
windows_path(script "${SCRIPT}")
if(ANALYSIS MATCHES "^/")
  windows_path(ANALYSIS "${ANALYSIS}")
endif()

execute_process(COMMAND ${WINE} regsvr32 /s "${server}" RESULT_VARIABLE registered)
if(NOT registered EQUAL 0)
  message(FATAL_ERROR "regsvr32 ${server} failed: ${registered}")
endif()
# Wine's cscript reports no script error and still exits with 0: the output alone tells.
execute_process(COMMAND ${WINE} cscript //nologo "${script}" "${ANALYSIS}" "${MISSING}"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors)
execute_process(COMMAND ${WINE} regsvr32 /u /s "${server}")

file(READ "${EXPECTED}" expected)
string(REPLACE "@PATH@" "${ANALYSIS}" expected "${expected}")
string(REPLACE "@MISSING@" "${MISSING}" expected "${expected}")
string(REPLACE "\r\n" "\n" output "${output}")
if(NOT output STREQUAL expected)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${NAME}.actual.txt" "${output}")
  message(FATAL_ERROR "Output of ${SCRIPT} differs from ${EXPECTED}\n--- got:\n${output}\n"
                      "--- stderr:\n${errors}")
endif()
message(STATUS "${SCRIPT}: output as expected")
