# SPDX-License-Identifier: BSD-3-Clause
# The build re-runs the configure step when one of FILES changes: the
# generator's list of the configure step's inputs names each of them.
#   -DBUILD_DIR=... -DGENERATOR=... -DFILES=a;b
if(GENERATOR MATCHES "Ninja")
  file(READ ${BUILD_DIR}/build.ninja inputs)
  string(REGEX MATCH "build build\\.ninja[^\n]*: RERUN_CMAKE[^\n]*" inputs "${inputs}")
elseif(GENERATOR MATCHES "Makefiles")
  file(READ ${BUILD_DIR}/CMakeFiles/Makefile.cmake inputs)
  string(REGEX MATCH "set\\(CMAKE_MAKEFILE_DEPENDS[^)]*\\)" inputs "${inputs}")
else()
  message(FATAL_ERROR "no check of the configure step's inputs for the generator ${GENERATOR}")
endif()
if(NOT inputs)
  message(FATAL_ERROR "the configure step's inputs are not found in ${BUILD_DIR} (${GENERATOR})")
endif()
foreach(file IN LISTS FILES)
  string(FIND "${inputs}" "${file}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "a change of ${file} does not re-run the configure step")
  endif()
endforeach()
message(STATUS "a change of any of ${FILES} re-runs the configure step")
