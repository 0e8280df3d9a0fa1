# SPDX-License-Identifier: BSD-3-Clause
# The folders of an installation, relative to the prefix: read by the install
# rules and by the tests that check an installed tree.
include(GNUInstallDirs)

set(BBNRATES_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/bbnrates CACHE STRING
  "Where the CMake package files go, relative to the prefix")
set(BBNRATES_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig CACHE STRING
  "Where bbnrates.pc goes, relative to the prefix")
include(${CMAKE_CURRENT_LIST_DIR}/bbnratesPython.cmake)
bbnrates_python_site_dir(_bbnrates_site_dir)
set(BBNRATES_INSTALL_PYTHONDIR ${_bbnrates_site_dir} CACHE STRING
  "Where the Python package goes, relative to the prefix (the site folder of BBNRATES_PYTHON)")
set(BBNRATES_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/bbnrates)
