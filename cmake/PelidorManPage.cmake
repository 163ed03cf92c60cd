# Writes pelidor's manual page with help2man from the tool's help texts: the overview becomes
# the synopsis and description, and each command's own --help text a part of the COMMANDS
# section. Run as a script: cmake -DPELIDOR=<tool> -DHELP2MAN=<help2man> -DVERSION=<x.y.z>
# -DOUTPUT=<file> -P PelidorManPage.cmake
execute_process(COMMAND ${PELIDOR} --help OUTPUT_VARIABLE overview RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PELIDOR} --help failed (${status})")
endif()

# The commands are the indented first words of the lines after "Commands:".
string(REGEX MATCH "Commands:\n(( +[^\n]*\n)+)" listing "${overview}")
string(REGEX MATCHALL "\n +[a-z]+" names "\n${CMAKE_MATCH_1}")
set(include "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${PELIDOR} ${name} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PELIDOR} ${name} --help failed (${status})")
  endif()
  # Kept as written (no filling): backslashes escaped, and lines that roff would take for
  # requests (a leading '.' or ') protected.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND include ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(WRITE "${dir}/pelidor.h2m" "${include}")

# The version is given, not asked for: the page stays the same from one commit to the next.
execute_process(
  COMMAND ${HELP2MAN} --no-info --version-string=${VERSION}
          "--name=read ion trap mass spectrometry analyses" --include=${dir}/pelidor.h2m
          --output=${OUTPUT} ${PELIDOR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status})")
endif()
