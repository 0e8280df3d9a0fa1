# SPDX-License-Identifier: BSD-3-Clause
# Writes bbnrates.pc for the prefix being installed to, which may differ from
# the one configured (cmake --install --prefix).  The install code before
# this script sets BBNRATES_PC_TEMPLATE, BBNRATES_PC_VERSION, _LICENSE and the
# folders BBNRATES_PC_DIR, _LIBDIR, _INCLUDEDIR, _DATADIR, _DOCDIR (relative to the prefix, or
# absolute).  Folders inside the prefix are written as ${prefix}/..., so the
# file stays right when the installed tree is moved and pkg-config is told
# the new prefix (--define-prefix, or --define-variable=prefix=...).

# The folder as the file names it: ${prefix}/relative, or an absolute path.
function(bbnrates_pc_folder out relative)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(version "${BBNRATES_PC_VERSION}")
set(license "${BBNRATES_PC_LICENSE}")
bbnrates_pc_folder(libdir "${BBNRATES_PC_LIBDIR}")
bbnrates_pc_folder(includedir "${BBNRATES_PC_INCLUDEDIR}")
bbnrates_pc_folder(datadir "${BBNRATES_PC_DATADIR}")
bbnrates_pc_folder(docdir "${BBNRATES_PC_DOCDIR}")
if(IS_ABSOLUTE "${BBNRATES_PC_DIR}")
  set(pcdir "${BBNRATES_PC_DIR}")
else()
  set(pcdir "${CMAKE_INSTALL_PREFIX}/${BBNRATES_PC_DIR}")
endif()

set(pcfile "$ENV{DESTDIR}${pcdir}/bbnrates.pc")
message(STATUS "Installing: ${pcfile}")
configure_file("${BBNRATES_PC_TEMPLATE}" "${pcfile}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pcdir}/bbnrates.pc")
