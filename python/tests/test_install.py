"""Installed packages import and find the library with no environment
variable: a pip install into a temporary target, and this build installed
with its configured (by default /usr/local) prefix under DESTDIR, whose
package folder is on the interpreter's own path."""

import os
import subprocess
import sys

import pytest

from support import REPOSITORY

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


def test_pip_install_into_a_target(tmp_path):
    target = tmp_path / "target"
    # the build copies the library named at build time (this build's)
    run = subprocess.run(
        [sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps", "--no-index",
         "--quiet", "--target", str(target), os.path.join(REPOSITORY, "python")],
        env=clean_environment(BBNRATES_LIBRARY=os.environ["BBNRATES_LIBRARY"],
                              PIP_DISABLE_PIP_VERSION_CHECK="1"),
        capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    package, library, version, time = probe(str(target), tmp_path)
    assert package == str(target / "bbnrates" / "__init__.py")
    assert library == str(target / "bbnrates" / "libbbnrates.so.1")
    assert version == os.environ["BBNRATES_VERSION"]
    assert abs(float(time) / 168.1 - 1.0) < 3e-4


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
    assert version == os.environ["BBNRATES_VERSION"]
    assert abs(float(time) / 168.1 - 1.0) < 3e-4
