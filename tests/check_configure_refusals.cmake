# Options that cannot be built are refused at the configure step with their
# whole message, each case in a scratch build folder of its own.
#   cmake -DSOURCE_DIR=... -DWORK=... -DGENERATOR=... -P check_configure_refusals.cmake
# Each case: the options, separated by '|', then '=>', then the message.
set(cases
  "-DBBNRATES_ISA=fast=>BBNRATES_ISA is auto or baseline, not 'fast'"
  "-DBBNRATES_TESTS=ON|-DBBNRATES_PYTHON==>no python3 found for the Python package's tests: name one with -DBBNRATES_PYTHON=PATH, or leave the package out with -DBBNRATES_PYTHON_PACKAGE=OFF")
set(checked 0)
foreach(case IN LISTS cases)
  string(FIND "${case}" "=>" at)
  string(SUBSTRING "${case}" 0 ${at} options)
  math(EXPR at "${at} + 2")
  string(SUBSTRING "${case}" ${at} -1 message)
  string(REPLACE "|" ";" options "${options}")
  file(REMOVE_RECURSE ${WORK})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} -G ${GENERATOR} ${options}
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
file(REMOVE_RECURSE ${WORK})
message(STATUS "${checked} options refused with their messages")
