# SPDX-License-Identifier: BSD-3-Clause
# Builds the C host as a Makefile would, with the flags that pkg-config reads
# from the installed bbnrates.pc, and runs it on the table the file names.
#   PKG_CONFIG      the pkg-config program
#   PKG_CONFIG_DIR  the folder of the installed bbnrates.pc, the only one searched
#   CC, FLAGS       the C compiler and extra flags (sanitizers)
#   HOST, WORK      the host's source, and a scratch folder for its build
#   VERSION, PREFIX what the file must state
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config not found: install the package pkgconf")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${PKG_CONFIG_DIR}")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

function(pkg_config out)
  execute_process(COMMAND "${PKG_CONFIG}" ${ARGN} bbnrates
                  OUTPUT_VARIABLE value RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN} bbnrates failed: ${rc}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(expect what value expected)
  if(NOT value STREQUAL expected)
    message(FATAL_ERROR "${what} is '${value}', expected '${expected}'")
  endif()
endfunction()

pkg_config(version --modversion)
expect("the version" "${version}" "${VERSION}")
pkg_config(license --variable=license)
expect("the licence" "${license}" "BSD-3-Clause")
pkg_config(license_file --variable=license_file)
if(NOT EXISTS "${license_file}")
  message(FATAL_ERROR "bbnrates.pc names the licence file ${license_file}, which is not there")
endif()
pkg_config(prefix --variable=prefix)
expect("the prefix" "${prefix}" "${PREFIX}")
pkg_config(libdir --variable=libdir)
# Relocatable: every folder follows the prefix, and the file ends its last line.
file(READ "${PKG_CONFIG_DIR}/bbnrates.pc" pc_text)
foreach(line IN ITEMS "libdir=\${prefix}/" "includedir=\${prefix}/" "datadir=\${prefix}/")
  string(FIND "${pc_text}" "\n${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "bbnrates.pc has no line starting '${line}':\n${pc_text}")
  endif()
endforeach()
if(NOT pc_text MATCHES "\n$")
  message(FATAL_ERROR "the last line of bbnrates.pc has no newline")
endif()
execute_process(COMMAND "${PKG_CONFIG}" --define-variable=prefix=/moved/tree --variable=libdir bbnrates
                OUTPUT_VARIABLE moved_libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "${PREFIX}" "/moved/tree" expected_libdir "${libdir}")
expect("libdir of a moved prefix" "${moved_libdir}" "${expected_libdir}")
# Each folder is a variable of its own, which the flags and paths follow when
# a packager redefines it: (variable, its new value, query, what it gives).
foreach(case IN ITEMS "libdir;/other/lib;--libs;-L/other/lib "
                      "includedir;/other/include;--cflags;-I/other/include"
                      "datadir;/other;--variable=standard_history;/other/bbnrates/standard_history.txt"
                      "datadir;/other;--variable=precise_history;/other/bbnrates/precise_history.txt"
                      "datadir;/other;--variable=fortran_module;/other/bbnrates/fortran/bbnrates.f90")
  list(GET case 0 variable)
  list(GET case 1 value)
  list(GET case 2 query)
  list(GET case 3 expected)
  pkg_config(redefined "--define-variable=${variable}=${value}" ${query})
  string(FIND "${redefined} " "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "with ${variable}=${value}, pkg-config ${query} gives '${redefined}', "
      "not '${expected}'")
  endif()
endforeach()
pkg_config(history --variable=standard_history)
pkg_config(precise --variable=precise_history)
pkg_config(module --variable=fortran_module)
foreach(file IN ITEMS "${history}" "${precise}" "${module}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "bbnrates.pc names ${file}, which is not installed")
  endif()
endforeach()
pkg_config(cflags --cflags)
pkg_config(libs --libs)
message(STATUS "cflags: ${cflags}\nlibs: ${libs}")

separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CC}" -std=c11 -Wall -Wextra -Werror ${flags} ${cflags}
                        "${HOST}" -o "${WORK}/host" ${libs} -lm
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the host with the flags of bbnrates.pc failed")
endif()

set(ENV{LD_LIBRARY_PATH} "${libdir}")
execute_process(COMMAND "${WORK}/host" "${history}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the host built with bbnrates.pc failed: ${rc}")
endif()
message(STATUS "the host built with bbnrates.pc ran")
