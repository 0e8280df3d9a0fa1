# SPDX-License-Identifier: BSD-3-Clause
# The installed tree: the library with its SONAME and development links and
# no run path of the build tree, the headers and data as in the sources, the
# CMake package and bbnrates.pc free of source and build paths, the manual
# page, the licence, and the tool and Python package when they are built; nothing else.
# Arguments: see CMakeLists.txt.

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

function(expect_same installed source)
  if(NOT EXISTS "${installed}")
    fail("not installed: ${installed}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${installed}" "${source}"
                  RESULT_VARIABLE differ)
  if(differ)
    fail("${installed} differs from ${source}")
  endif()
endfunction()

function(expect_link link target)
  if(NOT IS_SYMLINK "${link}")
    fail("${link} is not a symbolic link")
  endif()
  file(READ_SYMLINK "${link}" points_to)
  if(NOT points_to STREQUAL target)
    fail("${link} points to ${points_to}, not ${target}")
  endif()
endfunction()

# The dynamic section of an ELF file, as objdump -p prints it.
function(dynamic_section out file)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("objdump -p ${file} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# libbbnrates.so -> libbbnrates.so.1 -> libbbnrates.so.1.1.0
set(library "${LIBDIR}/${LIBRARY}")
if(NOT EXISTS "${library}" OR IS_SYMLINK "${library}")
  fail("the library is not installed as the file ${library}")
endif()
expect_link("${LIBDIR}/${SONAME}" "${LIBRARY}")
expect_link("${LIBDIR}/${LINKER_NAME}" "${SONAME}")
dynamic_section(dynamic "${library}")
if(NOT dynamic MATCHES "\n +SONAME +${SONAME}\n")
  fail("the SONAME of ${library} is not ${SONAME}:\n${dynamic}")
endif()
if(dynamic MATCHES "\n +(RPATH|RUNPATH) ")
  fail("${library} keeps a run path:\n${dynamic}")
endif()

file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}/include" "${SOURCE_DIR}/include/*.h")
foreach(header IN LISTS headers)
  expect_same("${INCLUDEDIR}/${header}" "${SOURCE_DIR}/include/${header}")
endforeach()
foreach(file IN ITEMS standard_history.txt precise_history.txt README.md)
  expect_same("${DATADIR}/${file}" "${SOURCE_DIR}/data/${file}")
endforeach()
expect_same("${DATADIR}/fortran/bbnrates.f90" "${SOURCE_DIR}/fortran/bbnrates.f90")
expect_same("${MANDIR}/man1/bbnrates.1" "${SOURCE_DIR}/docs/bbnrates.1")
expect_same("${DOCDIR}/LICENSE" "${SOURCE_DIR}/LICENSE")
set(expected "${library}" "${LIBDIR}/${SONAME}" "${LIBDIR}/${LINKER_NAME}" "${DOCDIR}/LICENSE"
  "${DATADIR}/standard_history.txt" "${DATADIR}/precise_history.txt" "${DATADIR}/README.md"
  "${DATADIR}/fortran/bbnrates.f90"
  "${MANDIR}/man1/bbnrates.1" "${PKG_CONFIG_FILE}")
foreach(header IN LISTS headers)
  list(APPEND expected "${INCLUDEDIR}/${header}")
endforeach()

# The package files name the prefix and nothing of the trees it came from
# (the prefix itself lies under the build folder here).
file(GLOB package_files "${PACKAGE_DIR}/*.cmake")
foreach(name IN ITEMS bbnratesConfig bbnratesConfigVersion bbnratesTargets)
  if(NOT EXISTS "${PACKAGE_DIR}/${name}.cmake")
    fail("not installed: ${PACKAGE_DIR}/${name}.cmake")
  endif()
endforeach()
list(APPEND expected ${package_files})
foreach(file IN LISTS package_files PKG_CONFIG_FILE)
  if(NOT EXISTS "${file}")
    fail("not installed: ${file}")
  endif()
  file(READ "${file}" text)
  string(REPLACE "${PREFIX}" "" text "${text}")
  foreach(tree IN ITEMS "${SOURCE_DIR}" "${BUILD_DIR}")
    string(FIND "${text}" "${tree}" at)
    if(NOT at EQUAL -1)
      fail("${file} names ${tree}")
    endif()
  endforeach()
endforeach()

if(TOOL)
  if(NOT EXISTS "${TOOL}")
    fail("the tool is not installed as ${TOOL}")
  endif()
  list(APPEND expected "${TOOL}")
  dynamic_section(dynamic "${TOOL}")
  if(NOT dynamic MATCHES "\n +RUNPATH +\\$ORIGIN/")
    fail("${TOOL} does not find the library beside its own folder:\n${dynamic}")
  endif()
  # The C library before the library among its needs, so that a time() call
  # anywhere in the tool's process gets the C library's, not the table's.
  string(FIND "${dynamic}" "NEEDED               libc.so" libc_at)
  string(FIND "${dynamic}" "NEEDED               ${SONAME}" library_at)
  if(libc_at EQUAL -1 OR library_at EQUAL -1 OR NOT libc_at LESS library_at)
    fail("${TOOL} does not need the C library before ${SONAME}:\n${dynamic}")
  endif()
endif()

if(PYTHON_PACKAGE)
  file(GLOB modules RELATIVE "${SOURCE_DIR}/python/bbnrates" "${SOURCE_DIR}/python/bbnrates/*.py")
  # _version.py states the version, where the checkout's reads VERSION
  list(REMOVE_ITEM modules _version.py)
  foreach(module IN LISTS modules)
    expect_same("${PYTHON_PACKAGE}/${module}" "${SOURCE_DIR}/python/bbnrates/${module}")
    list(APPEND expected "${PYTHON_PACKAGE}/${module}")
  endforeach()
  file(READ "${PYTHON_PACKAGE}/_version.py" version_module)
  if(NOT version_module MATCHES "\n__version__ = \"${VERSION}\"\n")
    fail("${PYTHON_PACKAGE}/_version.py does not state version ${VERSION}:\n${version_module}")
  endif()
  expect_same("${PYTHON_PACKAGE}/LICENSE" "${SOURCE_DIR}/LICENSE")
  list(APPEND expected "${PYTHON_PACKAGE}/_version.py" "${PYTHON_PACKAGE}/LICENSE")
  foreach(file IN ITEMS standard_history.txt precise_history.txt README.md)
    expect_same("${PYTHON_PACKAGE}/data/${file}" "${SOURCE_DIR}/data/${file}")
    list(APPEND expected "${PYTHON_PACKAGE}/data/${file}")
  endforeach()
endif()

# Nothing is installed beyond these.
file(GLOB_RECURSE installed LIST_DIRECTORIES false "${PREFIX}/*")
list(REMOVE_ITEM installed ${expected})
if(installed)
  string(REPLACE ";" "\n  " installed "${installed}")
  fail("installed beyond the library, headers, data, packages, manual page, licence, tool and Python package:\n  ${installed}")
endif()
message(STATUS "the installed tree is laid out as documented")
