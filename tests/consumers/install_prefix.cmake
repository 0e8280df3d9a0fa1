# SPDX-License-Identifier: BSD-3-Clause
# Installs the build tree BUILD_DIR (configuration CONFIG) into PREFIX, after
# clearing SCRATCH, the folder of the prefix and of every host's build: a
# file left from an earlier run must not stand in for one the installation
# no longer makes.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(config_option "")
if(CONFIG)
  set(config_option --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_option}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed: ${rc}")
endif()

# The manifest lists every file the installation made, so that removing the
# files it lists (an uninstall, a packager's file list) leaves none behind.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
file(GLOB_RECURSE installed LIST_DIRECTORIES false "${PREFIX}/*")
list(REMOVE_ITEM installed ${manifest})
if(installed)
  list(JOIN installed "\n  " unlisted)
  message(FATAL_ERROR "installed but not in install_manifest.txt:\n  ${unlisted}")
endif()
message(STATUS "installed into ${PREFIX}, every file in install_manifest.txt")
