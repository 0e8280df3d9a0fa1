# SPDX-License-Identifier: BSD-3-Clause
# The README's first C program, built and run by the README's own command
# lines against LIBRARY's folder (standing in for build/), from a folder that
# holds the source tree's include/ and data/: its output must be the README's.
# A host that calls the C library's time(NULL), CLOCK_HOST, is built with the
# same link line and must get the clock.
#   README, SOURCE_DIR, LIBRARY, CLOCK_HOST, WORK (removed at the end)
function(fail message)
  file(REMOVE_RECURSE "${WORK}")
  message(FATAL_ERROR "${message}")
endfunction()

file(READ "${README}" readme)
string(FIND "${readme}" "## A first program in C" start)
if(start EQUAL -1)
  fail("${README} has no section 'A first program in C'")
endif()
string(SUBSTRING "${readme}" ${start} -1 section)
# the first block of C, of shell and of text
foreach(kind c sh text)
  string(REGEX MATCH "\n```${kind}\n([^`]*)```" block "${section}")
  if(NOT block)
    fail("the README's first C program has no ```${kind} block")
  endif()
  set(${kind}_block "${CMAKE_MATCH_1}")
endforeach()
string(REGEX MATCH "(^|\n)(cc [^\n]*)" compile "${sh_block}")
set(compile "${CMAKE_MATCH_2}")
string(REGEX MATCH "\n(LD_LIBRARY_PATH=[^\n]*)" run "\n${sh_block}")
set(run "${CMAKE_MATCH_1}")
if(NOT compile OR NOT run OR NOT compile MATCHES " host\\.c " OR NOT compile MATCHES "-o host")
  fail("the README's shell block has no 'cc ... host.c ... -o host' and 'LD_LIBRARY_PATH=... ./host':\n${sh_block}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(library_dir "${LIBRARY}" DIRECTORY)
file(CREATE_LINK "${SOURCE_DIR}/include" "${WORK}/include" SYMBOLIC)
file(CREATE_LINK "${SOURCE_DIR}/data" "${WORK}/data" SYMBOLIC)
file(CREATE_LINK "${library_dir}" "${WORK}/build" SYMBOLIC)
file(WRITE "${WORK}/host.c" "${c_block}")
file(COPY_FILE "${CLOCK_HOST}" "${WORK}/clock_host.c")

function(shell line out)
  execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY "${WORK}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("'${line}' failed (${rc}):\n${output}${error}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

shell("${compile}" ignored)
shell("${run}" output)
if(NOT output STREQUAL text_block)
  fail("the README's program printed\n${output}instead of\n${text_block}")
endif()

string(REPLACE " host.c " " clock_host.c " clock_compile "${compile}")
string(REPLACE "-o host" "-o clock_host" clock_compile "${clock_compile}")
string(REPLACE "./host" "./clock_host" clock_run "${run}")
shell("${clock_compile}" ignored)
shell("${clock_run}" output)
message(STATUS "${clock_compile}: ${output}")
file(REMOVE_RECURSE "${WORK}")
