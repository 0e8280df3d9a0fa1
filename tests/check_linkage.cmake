# SPDX-License-Identifier: BSD-3-Clause
# What a host's process gets with LIBRARY: it needs the C and maths libraries
# alone (and the dynamic loader), every name it defines carries one of the
# library's version nodes, a name matching NODE (which node is whose,
# check_exports.cmake tells), and none is the C++ runtime's (std::, __cxa_*, __gxx_*), which is
# linked in and kept local.
#   LIBRARY, NODE, NM, OBJDUMP
#   SANITIZED  the build's sanitizers, whose runtimes are needed beside, with
#              the shared C++ runtime (CMakeLists.txt says why)
cmake_policy(VERSION 3.16)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -p failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed_lines "${headers}")
set(allowed "^(libc\\.so\\.6|libm\\.so\\.6|ld-linux-x86-64\\.so\\.2)$")
if(SANITIZED)
  set(allowed "^(libc\\.so\\.6|libm\\.so\\.6|ld-linux-x86-64\\.so\\.2|lib(a|ub|t)san\\.so\\.[0-9]+|libgcc_s\\.so\\.1|libstdc\\+\\+\\.so\\.6)$")
endif()
set(needed "")
foreach(line IN LISTS needed_lines)
  string(REGEX REPLACE "NEEDED +" "" name "${line}")
  list(APPEND needed "${name}")
  if(NOT name MATCHES "${allowed}")
    set(extra "${extra} ${name}")
  endif()
endforeach()
if(extra OR NOT "libc.so.6" IN_LIST needed)
  message(FATAL_ERROR "${LIBRARY} needs ${needed}; only libc.so.6, libm.so.6 and the "
    "dynamic loader are allowed")
endif()

execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(bad "")
set(count 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "std::|__cxa|__gxx|__cxx")
    list(APPEND bad "${line} (the C++ runtime's)")
  elseif(line MATCHES " A ${NODE}$")
    # a version node itself
  elseif(NOT line MATCHES "@@${NODE}$")
    list(APPEND bad "${line} (not in ${NODE})")
  else()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(bad OR count EQUAL 0)
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "${LIBRARY} defines, beside its names of ${NODE}:\n  ${bad}")
endif()
message(STATUS "needs ${needed}; ${count} names, each @@ a node matching ${NODE}")
