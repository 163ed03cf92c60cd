# Writes a tool's manual page with help2man from its help texts, compressed as manual pages are
# installed (gzip -9n: no name or time stamp, so the same page gives the same bytes). For a tool
# with commands (-DCOMMANDS=ON) the overview becomes the synopsis and description and each
# command's own --help text a part of the COMMANDS section. Run as a script:
# cmake -DPELIDOR=<tool> -DHELP2MAN=<help2man> -DGZIP=<gzip> -DVERSION=<x.y.z> -DNAME=<summary>
#       [-DCOMMANDS=ON] -DOUTPUT=<file.1.gz> -P PelidorManPage.cmake
execute_process(COMMAND ${PELIDOR} --help OUTPUT_VARIABLE overview RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PELIDOR} --help failed (${status})")
endif()
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
get_filename_component(dir "${page}" DIRECTORY)
get_filename_component(tool "${PELIDOR}" NAME_WE)

set(include_option)
if(COMMANDS)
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
  file(WRITE "${dir}/${tool}.h2m" "${include}")
  set(include_option "--include=${dir}/${tool}.h2m")
endif()

# The version is given, not asked for: the page stays the same from one commit to the next.
execute_process(
  COMMAND ${HELP2MAN} --no-info --version-string=${VERSION} "--name=${NAME}" ${include_option}
          --output=${page} ${PELIDOR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status})")
endif()
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed (${status})")
endif()
