# SPDX-License-Identifier: BSD-3-Clause
"""The package of this checkout on the path, also without PYTHONPATH; every
file the tests, and the programs they start, write in one private temporary
folder, removed when the session ends, passed or failed."""

import atexit
import os
import shutil
import tempfile

import support  # noqa: F401  (puts the package on the path)

from hypothesis import settings

# no example database in the source tree: every run starts from the same seeds' search
settings.register_profile("bbnrates", database=None)
settings.load_profile("bbnrates")

# pytest's own folders (tmp_path) lie in it as well; it is removed after
# pytest's own clean-up at exit, which still looks into them.
_PRIVATE_FOLDER = tempfile.mkdtemp(prefix="bbnrates-pytest-")
os.environ["TMPDIR"] = _PRIVATE_FOLDER
tempfile.tempdir = _PRIVATE_FOLDER
atexit.register(shutil.rmtree, _PRIVATE_FOLDER, ignore_errors=True)
