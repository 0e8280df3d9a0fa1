# SPDX-License-Identifier: BSD-3-Clause
"""Where the package finds no library of its own, it takes the one the
system's search path gives (ctypes.util.find_library("bbnrates")), and says
what it tried when there is none."""

import ctypes.util
import os

import pytest

import bbnrates
from bbnrates import _library


@pytest.fixture
def package_alone(tmp_path, monkeypatch):
    """The package in a folder with no library near it, and no variable; the
    library of this build."""
    built = os.path.realpath(bbnrates.library_path())
    monkeypatch.delenv(_library.ENVIRONMENT_VARIABLE, raising=False)
    package = tmp_path / "elsewhere" / "bbnrates"
    package.mkdir(parents=True)
    monkeypatch.setattr(_library, "PACKAGE_DIR", str(package))
    assert not any(os.path.exists(path) for path in _library.candidates())
    return built


def test_the_system_search_path_comes_last(package_alone, monkeypatch):
    monkeypatch.setattr(ctypes.util, "find_library",
                        lambda name: package_alone if name == "bbnrates" else None)
    assert _library._open()[1] == package_alone


def test_no_library_anywhere(package_alone, monkeypatch):
    monkeypatch.setattr(ctypes.util, "find_library", lambda name: None)
    with pytest.raises(OSError) as refused:
        _library._open()
    # the candidates that are not there are not tried
    assert str(refused.value) == ("cannot find libbbnrates.so: build it (scripts/build) or set "
                                  "BBNRATES_LIBRARY to its path")


def test_a_library_that_does_not_load_is_named_with_its_failure(package_alone, monkeypatch,
                                                                tmp_path):
    broken = tmp_path / "libbbnrates.so.1"
    broken.write_text("not a library\n")
    monkeypatch.setattr(ctypes.util, "find_library", lambda name: str(broken))
    with pytest.raises(OSError) as refused:
        _library._open()
    assert str(refused.value).startswith(
        "cannot find libbbnrates.so: build it (scripts/build) or set BBNRATES_LIBRARY to its "
        f"path; tried {broken} (")
