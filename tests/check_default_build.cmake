# SPDX-License-Identifier: BSD-3-Clause
# A build configured with no options at all is a Release build (optimised:
# the rates' speed is part of what the library promises) that ships, and so
# registers the tests of, every part: the library, the tool and the Python
# package, which it installs where its interpreter looks for the packages of
# a prefix (the end of that interpreter's purelib folder).
#   cmake -DSOURCE_DIR=... -DWORK=... -DGENERATOR=... -P check_default_build.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} -G ${GENERATOR}
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  file(REMOVE_RECURSE ${WORK})
  message(FATAL_ERROR "a build with the default options does not configure:\n${output}")
endif()
file(STRINGS ${WORK}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
file(STRINGS ${WORK}/CMakeCache.txt python REGEX "^BBNRATES_PYTHON:")
file(STRINGS ${WORK}/CMakeCache.txt python_dir REGEX "^BBNRATES_INSTALL_PYTHONDIR:")
string(REGEX REPLACE "^[^=]*=" "" python "${python}")
string(REGEX REPLACE "^[^=]*=" "" python_dir "${python_dir}")
execute_process(COMMAND ${python} -c "import sysconfig; print(sysconfig.get_path('purelib'))"
  OUTPUT_VARIABLE purelib OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK} -N
  RESULT_VARIABLE listed OUTPUT_VARIABLE tests ERROR_VARIABLE tests)
file(REMOVE_RECURSE ${WORK})
if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release")
  message(FATAL_ERROR "a build with the default options is not a Release build: ${build_type}")
endif()
string(LENGTH "/${python_dir}" length)
string(LENGTH "${purelib}" purelib_length)
math(EXPR start "${purelib_length} - ${length}")
if(start LESS 0 OR NOT python_dir)
  set(start 0)
endif()
string(SUBSTRING "${purelib}" ${start} -1 purelib_end)
if(NOT purelib_end STREQUAL "/${python_dir}")
  message(FATAL_ERROR "a build with the default options installs the Python package into "
    "PREFIX/${python_dir}, but ${python} looks for it in ${purelib}")
endif()
foreach(part tool python)
  if(NOT tests MATCHES "[ \n]${part}\\.")
    message(FATAL_ERROR "a build with the default options registers no ${part}.* test:\n${tests}")
  endif()
endforeach()
message(STATUS "the default build configures in Release with every part's tests")
