# SPDX-License-Identifier: BSD-3-Clause
"""The package's build step beside pyproject.toml: the built library and
the bundled thermal-history table are copied into the package, so an
installed package finds both beside its own files.

The library is the one named by BBNRATES_LIBRARY at build time, else the
checkout's build/libbbnrates.so (scripts/build), else the most recently
built build*/libbbnrates.so of the checkout; with none of them, the library
is built into build/ with CMake first, configured as scripts/build does.
The wheel carries that library, an x86-64 (or whatever the build's) ELF
file, so it is tagged for the platform: py3-none-linux_x86_64, not pure.
The version is the checkout's VERSION."""

import atexit
import glob
import os
import shutil
import subprocess
import sys
import tempfile

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py
from wheel.bdist_wheel import bdist_wheel

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.dirname(HERE)


def release():
    with open(os.path.join(CHECKOUT, "VERSION"), encoding="ascii") as listing:
        return listing.readline().strip()


def build_with_cmake(build):
    """The library built into build/ of the checkout, as scripts/build builds
    it (the library's target alone); its path."""
    cmake = shutil.which("cmake")
    if cmake is None or not os.path.exists(os.path.join(CHECKOUT, "CMakeLists.txt")):
        raise SystemExit("bbnrates: no built libbbnrates.so in the checkout, and no "
                         + ("cmake to build it with (apt-get install cmake g++)" if cmake is None
                            else "library sources beside the package to build it from")
                         + ": build it first (scripts/build) or set BBNRATES_LIBRARY to its path")
    steps = ([cmake, "-S", CHECKOUT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
              "-DBBNRATES_TESTS=OFF"],
             [cmake, "--build", build, "-j", str(os.cpu_count() or 1), "--target", "bbnrates"])
    print(f"bbnrates: no built library in the checkout; building it in {build}", file=sys.stderr)
    for step in steps:
        run = subprocess.run(step, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            raise SystemExit(f"bbnrates: building the library failed ({' '.join(step)}):\n"
                             + run.stdout)
    return os.path.join(build, "libbbnrates.so")


def built_library():
    explicit = os.environ.get("BBNRATES_LIBRARY")
    if explicit:
        return explicit
    main_build = os.path.join(CHECKOUT, "build", "libbbnrates.so")
    if os.path.exists(main_build):
        return main_build
    builds = glob.glob(os.path.join(CHECKOUT, "build*", "libbbnrates.so"))
    if builds:
        return max(builds, key=os.path.getmtime)
    return build_with_cmake(os.path.join(CHECKOUT, "build"))


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        package = os.path.join(self.build_lib, "bbnrates")
        # the real file under its SONAME, the first name the package tries
        shutil.copyfile(os.path.realpath(built_library()), os.path.join(package, "libbbnrates.so.1"))
        # the build folder is new for each build (OUT_OF_TREE below), and
        # build_py copies the package's modules alone: data/ is not there yet
        data = os.path.join(package, "data")
        os.makedirs(data)
        for name in ("standard_history.txt", "precise_history.txt", "README.md"):
            shutil.copyfile(os.path.join(CHECKOUT, "data", name), os.path.join(data, name))
        shutil.copyfile(os.path.join(CHECKOUT, "LICENSE"), os.path.join(package, "LICENSE"))
        # the version itself in place of the module that reads the checkout's
        with open(os.path.join(HERE, "_version.py.in"), encoding="ascii") as template:
            text = template.read().replace("@BBNRATES_RELEASE@", release())
        with open(os.path.join(package, "_version.py"), "w", encoding="ascii") as module:
            module.write(text)


class WithLibrary(Distribution):
    """A distribution of this platform (the library inside), not pure."""

    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    """Any Python 3, no Python ABI (ctypes only), this platform."""

    def get_tag(self):
        return ("py3", "none", super().get_tag()[2])


# The build happens out of the source tree: setuptools' build files and
# bbnrates.egg-info/ go to a temporary folder of this run, removed at its end.
OUT_OF_TREE = tempfile.mkdtemp(prefix="bbnrates-build-")
atexit.register(shutil.rmtree, OUT_OF_TREE)  # a failure to remove it shows
OUT_OF_TREE_OPTIONS = {"build": {"build_base": OUT_OF_TREE}, "egg_info": {"egg_base": OUT_OF_TREE}}

setup(version=release(), distclass=WithLibrary, cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": PlatformWheel},
      options=OUT_OF_TREE_OPTIONS)
