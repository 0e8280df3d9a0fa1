# SPDX-License-Identifier: BSD-3-Clause
# The Python interpreter that the package is installed for and tested with:
# Debian's /usr/bin/python3 where it exists (numpy, matplotlib, pytest and
# dask come from apt for it), else the python3 found on the path.
# -DBBNRATES_PYTHON=... names another.
if(NOT DEFINED BBNRATES_PYTHON)
  find_program(_bbnrates_python NAMES python3 HINTS /usr/bin)  # the hint before the path
  set(BBNRATES_PYTHON "${_bbnrates_python}" CACHE FILEPATH
    "The Python interpreter the package is installed for and tested with")
endif()

# The folder, relative to an install prefix, where that interpreter looks
# for packages of the prefix: its purelib folder from lib/python... on
# (Debian's lib/python3.X/dist-packages, which /usr/bin/python3 searches
# under /usr/local and /usr; site-packages elsewhere).
function(bbnrates_python_site_dir out)
  set(dir lib/python3/dist-packages)
  if(BBNRATES_PYTHON)
    execute_process(COMMAND ${BBNRATES_PYTHON} -c
      "import re, sysconfig; m = re.search(r'lib/python[^/]*/(site|dist)-packages$', sysconfig.get_path('purelib')); print(m.group(0) if m else '')"
      OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND found)
      set(dir ${found})
    endif()
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()
