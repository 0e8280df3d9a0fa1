# SPDX-License-Identifier: BSD-3-Clause
# The Fortran module binds every function and variable of the exports list,
# each by its C name, except the table's time: a Fortran reference to the C
# name time would be bound to the C library's time() when the C library is
# linked first, so the module reaches that function as bdf_time only.
#   EXPORTS  the exports list;  MODULE  the module source
cmake_minimum_required(VERSION 3.16)
file(STRINGS "${EXPORTS}" names REGEX "^[A-Za-z_]")
file(READ "${MODULE}" module)
string(REGEX MATCHALL "bind\\(C, name=\"[A-Za-z_0-9]+\"\\)" bindings "${module}")
string(REGEX REPLACE "bind\\(C, name=\"([A-Za-z_0-9]+)\"\\)" "\\1" bound "${bindings}")
set(missing "")
foreach(name IN LISTS names)
  if(NOT name STREQUAL "time" AND NOT name IN_LIST bound)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the Fortran module binds no ${missing}")
endif()
if("time" IN_LIST bound)
  message(FATAL_ERROR "the Fortran module binds the C name time")
endif()
message(STATUS "the Fortran module binds every exported name")
