# Writes bbnrates.pc for the prefix being installed to, which may differ from
# the one configured (cmake --install --prefix).  The install code before
# this script sets BBNRATES_PC_TEMPLATE, BBNRATES_PC_VERSION and the folders
# BBNRATES_PC_DIR, _LIBDIR, _INCLUDEDIR, _DATADIR (relative to the prefix, or
# absolute).

function(bbnrates_pc_path out relative)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(version "${BBNRATES_PC_VERSION}")
bbnrates_pc_path(libdir "${BBNRATES_PC_LIBDIR}")
bbnrates_pc_path(includedir "${BBNRATES_PC_INCLUDEDIR}")
bbnrates_pc_path(datadir "${BBNRATES_PC_DATADIR}")
bbnrates_pc_path(pcdir "${BBNRATES_PC_DIR}")

set(pcfile "$ENV{DESTDIR}${pcdir}/bbnrates.pc")
message(STATUS "Installing: ${pcfile}")
configure_file("${BBNRATES_PC_TEMPLATE}" "${pcfile}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pcdir}/bbnrates.pc")
