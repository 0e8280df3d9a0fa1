# SPDX-License-Identifier: BSD-3-Clause
"""Installed packages import and find the library with no environment
variable: a pip install into a temporary target, and this build installed
with its configured (by default /usr/local) prefix under DESTDIR, whose
package folder is on the interpreter's own path."""

import os
import subprocess
import sys

import pytest

from support import BBNRATES_VERSION, REPOSITORY

INSTALL_VARIABLES = ("BBNRATES_INSTALL_PREFIX", "BBNRATES_INSTALL_PYTHONDIR", "BBNRATES_BUILD_DIR",
                     "BBNRATES_CMAKE")

PROBE = (
    "import sys, bbnrates\n"
    "print(bbnrates.__file__)\n"
    "print(bbnrates.library_path())\n"
    "print(bbnrates.__version__)\n"
    "print(bbnrates.ThermalHistory().time(1.0))\n"
)


def clean_environment(**extra):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("BBNRATES_LIBRARY", "BBNRATES_DATA_DIR", "PYTHONPATH")}
    environment.update(extra)
    return environment


def probe(site, cwd):
    run = subprocess.run([sys.executable, "-c", PROBE], env=clean_environment(PYTHONPATH=site),
                         cwd=cwd, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    return run.stdout.splitlines()


def pip_install(target, source, *options):
    # the build copies the library named at build time (this build's), or
    # the checkout's own when the suite runs outside CTest
    named = {"BBNRATES_LIBRARY": os.environ["BBNRATES_LIBRARY"]} \
        if "BBNRATES_LIBRARY" in os.environ else {}
    return subprocess.run(
        [sys.executable, "-m", "pip", "install", *options, "--no-deps", "--no-index", "--quiet",
         "--target", str(target), source],
        env=clean_environment(PIP_DISABLE_PIP_VERSION_CHECK="1", **named),
        capture_output=True, text=True, timeout=300)


def source_tree():
    return {os.path.relpath(os.path.join(folder, name), REPOSITORY)
            for folder, folders, files in os.walk(REPOSITORY)
            if not os.path.relpath(folder, REPOSITORY).startswith("build")
            for name in files + folders}


@pytest.mark.parametrize("source", ["python", "."])
def test_pip_install_into_a_target_from_the_package_or_the_top(tmp_path, source):
    before = source_tree()
    target = tmp_path / "target"
    run = pip_install(target, os.path.join(REPOSITORY, source), "--no-build-isolation")
    assert run.returncode == 0, run.stdout + run.stderr
    package, library, version, time = probe(str(target), tmp_path)
    assert package == str(target / "bbnrates" / "__init__.py")
    assert library == str(target / "bbnrates" / "libbbnrates.so.1")
    assert version == BBNRATES_VERSION
    assert abs(float(time) / 168.1 - 1.0) < 3e-4
    # built out of the tree: no build/ or bbnrates.egg-info/ left in python/
    assert source_tree() - before == set()


def test_pip_install_at_the_top_without_setuptools_says_where_the_package_is(tmp_path):
    # pip's isolated build environment holds no setuptools when no index is
    # reachable: the top-level backend names the folder and the command
    run = pip_install(tmp_path / "target", REPOSITORY)
    assert run.returncode != 0
    assert ("the bbnrates Python package is in python/ of this checkout: "
            "python3 -m pip install --no-build-isolation ./python") in run.stdout + run.stderr
    assert not (tmp_path / "target").exists()


@pytest.mark.skipif(not all(name in os.environ for name in INSTALL_VARIABLES),
                    reason="run by CTest, which names this build and its install prefix in "
                    + ", ".join(INSTALL_VARIABLES))
def test_install_under_destdir_lands_on_the_interpreters_path(tmp_path):
    prefix = os.environ["BBNRATES_INSTALL_PREFIX"]
    relative = os.environ["BBNRATES_INSTALL_PYTHONDIR"]
    destdir = tmp_path / "root"
    run = subprocess.run([os.environ["BBNRATES_CMAKE"], "--install", os.environ["BBNRATES_BUILD_DIR"]],
                         env=clean_environment(DESTDIR=str(destdir)), capture_output=True,
                         text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    site = os.path.join(prefix, relative)
    path = subprocess.run([sys.executable, "-c", "import sys; print('\\n'.join(sys.path))"],
                          env=clean_environment(), capture_output=True, text=True).stdout
    assert site in path.splitlines(), f"{site} is not on the path of {sys.executable}"

    staged = str(destdir) + site
    package, library, version, time = probe(staged, tmp_path)
    assert package == os.path.join(staged, "bbnrates", "__init__.py")
    assert os.path.realpath(library).startswith(str(destdir) + prefix + os.sep)
    assert version == BBNRATES_VERSION
    assert abs(float(time) / 168.1 - 1.0) < 3e-4
