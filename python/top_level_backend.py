# SPDX-License-Identifier: BSD-3-Clause
"""The build backend of `pip install .` at the top of the checkout: the
package is built in python/ by setuptools, as `pip install ./python` builds
it.  Where setuptools cannot be imported (pip's isolated build environment,
when no package index is reachable), the error says where the package is."""

import contextlib
import os

PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))
WHERE = ("the bbnrates Python package is in python/ of this checkout: "
         "python3 -m pip install --no-build-isolation ./python")


def _setuptools():
    try:
        from setuptools import build_meta
    except ImportError as missing:
        raise RuntimeError(f"{WHERE}; the build needs setuptools ({missing})") from None
    return build_meta


@contextlib.contextmanager
def _in_package():
    """setuptools reads setup.py and pyproject.toml of the working folder."""
    here = os.getcwd()
    os.chdir(PACKAGE_DIR)
    try:
        yield _setuptools()
    finally:
        os.chdir(here)


def _absolute(path):
    return None if path is None else os.path.abspath(path)


def get_requires_for_build_wheel(config_settings=None):
    # nothing to fetch: with no index, a requirement would fail before the
    # message of _setuptools could be shown
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    target = _absolute(metadata_directory)
    with _in_package() as setuptools:
        return setuptools.prepare_metadata_for_build_wheel(target, config_settings)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    target, metadata = _absolute(wheel_directory), _absolute(metadata_directory)
    with _in_package() as setuptools:
        return setuptools.build_wheel(target, config_settings, metadata)
