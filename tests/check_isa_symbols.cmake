# The AVX2 copies of the rate code may define, outside their own file, only
# names of their own inline namespace: a weak definition of anything else
# (an inline function or template shared with the baseline code) could be
# chosen by the linker for baseline callers and run AVX2 instructions on a
# processor without them.
foreach(object IN LISTS OBJECTS)
  if(NOT object MATCHES "/avx2/")
    continue()
  endif()
  execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]* [TWVuGS] (.*)$" AND NOT CMAKE_MATCH_1 MATCHES "isa_avx2")
      message(FATAL_ERROR "${object} defines a name outside isa_avx2: ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(checked TRUE)
endforeach()
if(NOT checked)
  message(FATAL_ERROR "no AVX2 object given")
endif()
