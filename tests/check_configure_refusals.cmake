# SPDX-License-Identifier: BSD-3-Clause
# Options that cannot be built are refused at the configure step with their
# whole message, each case in a scratch build folder of its own; and so is a
# copy of the tree whose part has lost the block that gives its tests what
# they need (the guards of the top CMakeLists.txt).
#   cmake -DSOURCE_DIR=... -DWORK=... -DGENERATOR=... -P check_configure_refusals.cmake
# Each case: the options, separated by '|', then '=>', then the message; a
# case on a copy starts with FILE:TEXT, the text removed from that file.
set(cases
  "-DBBNRATES_ISA=fast=>BBNRATES_ISA is auto, portable or baseline, not 'fast'"
  "-DBBNRATES_TESTS=ON|-DBBNRATES_PYTHON==>no python3 found for the Python package's tests: name one with -DBBNRATES_PYTHON=PATH, or leave the package out with -DBBNRATES_PYTHON_PACKAGE=OFF"
  "python/CMakeLists.txt:list(APPEND _python_environment \"BBNRATES_TOOL=$<TARGET_FILE:bbnrates_tool>\")=>-DBBNRATES_TESTS=ON=>the Python package's tests are not given the tool (python/CMakeLists.txt)"
  "docs/CMakeLists.txt:if(BBNRATES_TESTS)=>-DBBNRATES_TESTS=ON=>the tests of docs/ are not registered (docs/CMakeLists.txt)")

# A copy of the tree, without its build folders.
function(copy_tree into)
  file(REMOVE_RECURSE ${into})
  file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(build.*|\\.git)$")
      file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${into})
    endif()
  endforeach()
endfunction()
set(checked 0)
foreach(case IN LISTS cases)
  set(source ${SOURCE_DIR})
  if(case MATCHES "^([a-z/]+/CMakeLists\\.txt):")
    # FILE:TEXT=>: a copy of the tree with TEXT taken out of FILE ("if(X)" is
    # made "if(FALSE)", which leaves the block out)
    set(file ${CMAKE_MATCH_1})
    string(LENGTH "${file}:" skip)
    string(SUBSTRING "${case}" ${skip} -1 case)
    string(FIND "${case}" "=>" at)
    string(SUBSTRING "${case}" 0 ${at} text)
    math(EXPR at "${at} + 2")
    string(SUBSTRING "${case}" ${at} -1 case)
    set(source ${WORK}-tree)
    copy_tree(${source})
    file(READ ${source}/${file} contents)
    string(FIND "${contents}" "${text}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${file} has no ${text} to take out")
    endif()
    if(text MATCHES "^if\\(")
      string(REPLACE "${text}" "if(FALSE)" contents "${contents}")
    else()
      string(REPLACE "${text}" "" contents "${contents}")
    endif()
    file(WRITE ${source}/${file} "${contents}")
  endif()
  string(FIND "${case}" "=>" at)
  string(SUBSTRING "${case}" 0 ${at} options)
  math(EXPR at "${at} + 2")
  string(SUBSTRING "${case}" ${at} -1 message)
  string(REPLACE "|" ";" options "${options}")
  file(REMOVE_RECURSE ${WORK})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${WORK} -G ${GENERATOR} ${options}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(status EQUAL 0)
    message(FATAL_ERROR "configured with ${options}, which is to be refused")
  endif()
  # CMake prints the message under its "CMake Error at FILE:LINE (message):"
  # line, indented by two spaces and wrapped.
  string(REGEX MATCH "CMake Error at [^\n]+ \\(message\\):\n(  [^\n]*\n)+" shown "${errors}")
  string(FIND "${shown}" "\n" at)
  string(SUBSTRING "${shown}" ${at} -1 shown)
  string(STRIP "${shown}" shown)
  string(REPLACE "\n  " " " shown "${shown}")  # a long message is wrapped at spaces
  if(NOT shown STREQUAL message)
    message(FATAL_ERROR "configured with ${options}, the message is\n${shown}\nnot\n${message}\n(all of it:\n${errors})")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
file(REMOVE_RECURSE ${WORK} ${WORK}-tree)
message(STATUS "${checked} options and parts refused with their messages")
