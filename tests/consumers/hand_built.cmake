# SPDX-License-Identifier: BSD-3-Clause
# Hosts built as a hand-written Makefile builds them: the compiler with
# -I PREFIX/include and -lbbnrates, and no macro or flag of the library's.
# Each host includes a standard header that declares the C library's time()
# (or pulls it in) before bbnrates.h, or after it, and uses both: the C
# library's clock or stream, and the table through bdf_time.  Every host is
# compiled with warnings as errors, linked with the C library ahead of
# bbnrates (the order in which the host's own time() calls reach the C
# library's clock: g++ drops a plain -lc, so it goes through -Wl), and run
# on the installed table.
#   CC, CXX        the C and C++ compilers; FLAGS extra flags (sanitizers)
#   PREFIX, LIBDIR the installed tree and its library folder
#   TABLE          the installed standard history
#   WORK           a scratch folder for the hosts
foreach(variable IN ITEMS CC CXX PREFIX LIBDIR TABLE WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "hand_built.cmake needs -D${variable}=...")
  endif()
endforeach()
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# language;standard header;a statement that uses it (the clock's value t0
# is an integer count of seconds, or of the clock's ticks)
set(hosts
  "c|time.h|long t0 = (long)time(NULL)\\\; if (t0 <= 0) return 3\\\;"
  "cxx|ctime|long t0 = static_cast<long>(std::time(nullptr))\\\; if (t0 <= 0) return 3\\\;"
  "cxx|time.h|long t0 = static_cast<long>(::time(nullptr))\\\; if (t0 <= 0) return 3\\\;"
  "cxx|chrono|auto t0 = std::chrono::system_clock::now().time_since_epoch().count()\\\; if (t0 <= 0) return 3\\\;"
  "cxx|thread|std::this_thread::yield()\\\; unsigned t0 = std::thread::hardware_concurrency()\\\; (void)t0\\\;"
  "cxx|iostream|std::cout << \"T9 = 1 at t = \"\\\;")

set(built 0)
foreach(host IN LISTS hosts)
  string(REPLACE "|" ";" fields "${host}")
  list(GET fields 0 language)
  list(GET fields 1 header)
  list(GET fields 2 statement)
  string(REPLACE "\\;" ";" statement "${statement}")
  if(language STREQUAL "c")
    set(compiler "${CC}")
    set(standard -std=c11)
    set(extension c)
    set(print "printf(\"%g\\n\", t)")
  else()
    set(compiler "${CXX}")
    set(standard -std=c++17)
    set(extension cpp)
    set(print "std::printf(\"%g\\n\", t)")
  endif()
  if(header STREQUAL "iostream")
    set(print "std::cout << t << '\\n'")
  endif()
  foreach(order IN ITEMS before after)
    string(REPLACE "." "_" stem "${language}_${header}_${order}")
    if(order STREQUAL "before")
      set(includes "#include <${header}>\n#include <bbnrates.h>\n")
    else()
      set(includes "#include <bbnrates.h>\n#include <${header}>\n")
    endif()
    if(language STREQUAL "c")
      set(includes "${includes}#include <stdio.h>\n")
    else()
      set(includes "${includes}#include <cstdio>\n")
    endif()
    set(source "${WORK}/${stem}.${extension}")
    file(WRITE "${source}" "${includes}
int main(int argc, char **argv) {
    if (argc < 2) return 2;
    ${statement}
    bdf_load_cosmo(argv[1]);
    double t = bdf_time(0.08617333262); /* MeV: T9 = 1 */
    ${print};
    bdf_free_cosmo();
    return (t > 160.0 && t < 180.0) ? 0 : 1;
}
")
    set(program "${WORK}/${stem}")
    execute_process(COMMAND "${compiler}" ${standard} -Wall -Wextra -Wpedantic -Werror ${flags}
                            -I "${PREFIX}/include" "${source}" -o "${program}"
                            -L "${LIBDIR}" -Wl,--push-state,--no-as-needed,-lc,--pop-state
                            -lbbnrates
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${stem}: <${header}> ${order} bbnrates.h does not build:\n${out}")
    endif()
    execute_process(COMMAND "${program}" "${TABLE}" RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${stem}: exit ${rc}:\n${out}")
    endif()
    math(EXPR built "${built} + 1")
  endforeach()
endforeach()
message(STATUS "${built} hosts built by hand and run")
