# SPDX-License-Identifier: BSD-3-Clause
# A build that leaves the tool and the Python package out still configures,
# with its tests, and registers no test of a part it leaves out.  Its Python
# (here one that cannot say where it looks for packages) leaves the
# package's folder at Debian's lib/python3/dist-packages.
#   cmake -DSOURCE_DIR=... -DWORK=... -DGENERATOR=... -P check_parts_left_out.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} -G ${GENERATOR}
          -DBBNRATES_TESTS=ON -DBBNRATES_TOOL=OFF -DBBNRATES_PYTHON_PACKAGE=OFF
          -DBBNRATES_PYTHON=/bin/false
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "a build without the tool and the Python package does not configure:\n${output}")
endif()
file(STRINGS ${WORK}/CMakeCache.txt python_dir REGEX "^BBNRATES_INSTALL_PYTHONDIR:")
if(NOT python_dir MATCHES "=lib/python3/dist-packages$")
  message(FATAL_ERROR "the Python package's folder without a Python to ask: ${python_dir}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK} -N
  RESULT_VARIABLE listed OUTPUT_VARIABLE tests ERROR_VARIABLE tests)
file(REMOVE_RECURSE ${WORK})
if(NOT listed EQUAL 0 OR NOT tests MATCHES "consumer\\.install")
  message(FATAL_ERROR "a build without the tool and the Python package lists no tests:\n${tests}")
endif()
string(REGEX MATCHALL "[^ \n]*(tool|python)\\.[^ \n]*|consumer\\.(tool|python)" left_out "${tests}")
if(left_out)
  message(FATAL_ERROR "tests of parts left out are registered: ${left_out}")
endif()
message(STATUS "a build without the tool and the Python package registers none of their tests")
