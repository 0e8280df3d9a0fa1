# SPDX-License-Identifier: BSD-3-Clause
# The objects of one instruction-set copy of the rate code (OBJECTS, its
# namespace NAMESPACE) may define only names of that namespace: a weak
# definition of anything else (an inline function or template shared with the
# baseline code) could be chosen by the linker for baseline callers and run
# the copy's instructions on a processor without them.  DW.ref.* are the
# unwinder's pointers to the personality routine, the same data in every
# object, with no code of the copy.  No object refers to thread-local
# storage: the rate code's state goes through its arguments (the tape of a
# pass is handed to its calls).  REGISTERS (with OBJDUMP): a register name
# that only the copy's instruction set uses, which its code must show.
if(NOT NAMESPACE)
  message(FATAL_ERROR "no NAMESPACE given")
endif()
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]* [TWVuGSDRB] (.*)$")
      set(name "${CMAKE_MATCH_1}")
      if(NOT name MATCHES "${NAMESPACE}" AND NOT name MATCHES "^DW\\.ref\\.")
        message(FATAL_ERROR "${object} defines a name outside ${NAMESPACE}: ${name}")
      endif()
    endif()
  endforeach()
  execute_process(COMMAND ${NM} --undefined-only ${object} OUTPUT_VARIABLE undefined)
  if(undefined MATCHES "__tls_get_addr")
    message(FATAL_ERROR "${object} refers to thread-local storage (__tls_get_addr)")
  endif()
  set(checked TRUE)
endforeach()
if(NOT checked)
  message(FATAL_ERROR "no object of ${NAMESPACE} given")
endif()
if(REGISTERS)
  set(found FALSE)
  foreach(object IN LISTS OBJECTS)
    execute_process(COMMAND ${OBJDUMP} -d ${object} OUTPUT_VARIABLE code RESULT_VARIABLE rc)
    string(FIND "${code}" "${REGISTERS}" at)
    if(rc EQUAL 0 AND NOT at EQUAL -1)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "no object of ${NAMESPACE} uses ${REGISTERS}: not compiled for its instruction set")
  endif()
endif()
message(STATUS "the objects of ${NAMESPACE} keep to their namespace")
