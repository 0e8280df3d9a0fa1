# SPDX-License-Identifier: BSD-3-Clause
"""The pip build of the package, on a copy of the checkout whose libraries
are told apart by a mark after their last byte: the library it copies
(BBNRATES_LIBRARY, else build/, else the newest build*/, else one it builds
with CMake), a second build from a checkout built before, and the wheel it
makes."""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import sysconfig
import zipfile

from support import BBNRATES_VERSION, REPOSITORY
from test_install import clean_environment, probe

import bbnrates


def copy_of_checkout(root):
    """The package's sources, the bundled table, the version and the licence,
    as in a fresh checkout, without the library's sources."""
    checkout = root / "checkout"
    shutil.copytree(os.path.join(REPOSITORY, "python"), checkout / "python",
                    ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__", "tests",
                                                  "bench"))
    shutil.copytree(os.path.join(REPOSITORY, "data"), checkout / "data")
    for name in ("VERSION", "LICENSE"):
        shutil.copyfile(os.path.join(REPOSITORY, name), checkout / name)
    return checkout


def fresh_clone(root):
    """The whole checkout, as a clone has it before anything is built: no
    build folder, no git data."""
    checkout = root / "clone"

    def left_out(folder, names):
        top = os.path.samefile(folder, REPOSITORY)
        return [name for name in names
                if name in ("__pycache__", ".git") or name.endswith(".egg-info")
                or (top and name.startswith("build"))]

    shutil.copytree(REPOSITORY, checkout, ignore=left_out, symlinks=True)
    return checkout


def marked_library(path, mark, age=0):
    """This build's library at path, told apart by mark; age seconds old."""
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(open(os.environ["BBNRATES_LIBRARY"], "rb").read() + mark.encode())
    stamp = path.stat().st_mtime - age
    os.utime(path, (stamp, stamp))
    return str(path)


def pip(arguments, checkout, library=None, temporary=None, folder="python"):
    environment = clean_environment(PIP_DISABLE_PIP_VERSION_CHECK="1")
    if library is not None:
        environment["BBNRATES_LIBRARY"] = library
    if temporary is not None:
        environment["TMPDIR"] = str(temporary)
    return subprocess.run(
        [sys.executable, "-m", "pip"] + arguments
        + ["--no-build-isolation", "--no-deps", "--no-index", "--quiet", str(checkout / folder)],
        env=environment, capture_output=True, text=True, timeout=300)


def installed_mark(target):
    data = (target / "bbnrates" / "libbbnrates.so.1").read_bytes()
    return data[len(data) - 6:].decode("ascii", "replace")


# (libraries of the checkout: folder, mark, age in s; BBNRATES_LIBRARY's mark; the mark installed)
CHOICES = [
    ([("build", "main-b", 0)], None, "main-b"),
    ([("build-test", "test-b", 0)], None, "test-b"),
    ([("build", "main-b", 100), ("build-test", "test-b", 0)], None, "main-b"),
    ([("build-old", "old--b", 100), ("build-new", "new--b", 0)], None, "new--b"),
    ([("build", "main-b", 0)], "named!", "named!"),
]


def test_pip_install_copies_the_library_the_checkout_names(tmp_path):
    def install(case):
        libraries, named, _ = CHOICES[case]
        root = tmp_path / str(case)
        checkout = copy_of_checkout(root)
        for folder, mark, age in libraries:
            marked_library(checkout / folder / "libbbnrates.so", mark, age)
        library = marked_library(root / "elsewhere" / "libbbnrates.so", named) if named else None
        run = pip(["install", "--target", str(root / "target")], checkout, library)
        assert run.returncode == 0, run.stdout + run.stderr
        return installed_mark(root / "target")

    # one pip build per case, side by side
    with concurrent.futures.ThreadPoolExecutor(len(CHOICES)) as pool:
        installed = list(pool.map(install, range(len(CHOICES))))
    for (libraries, named, expected), mark in zip(CHOICES, installed):
        assert mark == expected, f"with {libraries} and BBNRATES_LIBRARY {named}"


def test_pip_install_without_a_library_or_its_sources_says_what_to_do(tmp_path):
    checkout = copy_of_checkout(tmp_path)
    run = pip(["install", "--target", str(tmp_path / "target")], checkout)
    assert run.returncode != 0
    assert ("no built libbbnrates.so in the checkout, and no library sources beside the package"
            " to build it from: build it first (scripts/build) or set BBNRATES_LIBRARY"
            in run.stdout + run.stderr)


def test_pip_install_in_a_fresh_clone_builds_the_library_once(tmp_path):
    """The top level's pip install builds the library into build/ with CMake;
    the install of ./python after it takes that build as it is."""
    checkout = fresh_clone(tmp_path)
    run = pip(["install", "--target", str(tmp_path / "top")], checkout, folder=".")
    assert run.returncode == 0, run.stdout + run.stderr
    built = checkout / "build" / "libbbnrates.so"
    assert built.exists()
    assert (tmp_path / "top" / "bbnrates" / "libbbnrates.so.1").read_bytes() == \
        built.resolve().read_bytes()
    package, library, version, time = probe(str(tmp_path / "top"), tmp_path)
    assert version == BBNRATES_VERSION
    assert abs(float(time) / 168.1 - 1.0) < 3e-4
    # configured as scripts/build configures it
    cache = (checkout / "build" / "CMakeCache.txt").read_text()
    assert "CMAKE_BUILD_TYPE:STRING=Release" in cache and "BBNRATES_TESTS:BOOL=OFF" in cache

    with open(built.resolve(), "ab") as library:
        library.write(b"built!")
    run = pip(["install", "--target", str(tmp_path / "package")], checkout)
    assert run.returncode == 0, run.stdout + run.stderr
    assert installed_mark(tmp_path / "package") == "built!"


def test_a_failed_library_build_shows_cmakes_output(tmp_path):
    checkout = fresh_clone(tmp_path)
    (checkout / "src" / "util" / "util.cpp").write_text("#error this build is meant to fail\n")
    run = pip(["install", "--target", str(tmp_path / "target")], checkout)
    assert run.returncode != 0
    output = run.stdout + run.stderr
    assert "bbnrates: building the library failed (" in output
    assert "this build is meant to fail" in output
    assert not (tmp_path / "target" / "bbnrates").exists()


def test_a_second_pip_install_takes_the_library_built_since(tmp_path):
    checkout = copy_of_checkout(tmp_path)
    for mark, target in (("first!", tmp_path / "first"), ("second", tmp_path / "second")):
        marked_library(checkout / "build" / "libbbnrates.so", mark)
        run = pip(["install", "--target", str(target)], checkout)
        assert run.returncode == 0, run.stdout + run.stderr
        assert installed_mark(target) == mark
    # the builds ran out of the source tree: nothing is left there to go stale
    assert not (checkout / "python" / "build").exists()
    assert not list((checkout / "python").glob("*.egg-info"))
    # and over the first install, replacing it
    run = pip(["install", "--upgrade", "--target", str(tmp_path / "first")], checkout)
    assert run.returncode == 0, run.stdout + run.stderr
    assert installed_mark(tmp_path / "first") == "second"
    package, library, version, time = probe(str(tmp_path / "first"), tmp_path)
    assert abs(float(time) / 168.1 - 1.0) < 3e-4


def test_the_wheel_is_tagged_for_the_platform_and_declares_its_needs(tmp_path):
    checkout = copy_of_checkout(tmp_path)
    marked_library(checkout / "build" / "libbbnrates.so", "wheel!")
    wheels = tmp_path / "wheels"
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    run = pip(["wheel", "--wheel-dir", str(wheels)], checkout, temporary=temporary)
    assert run.returncode == 0, run.stdout + run.stderr
    # the build's own folders (out of the source tree) are removed after it
    assert os.listdir(temporary) == []
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    version = bbnrates.__version__  # the wheel's, from the package it is built of
    name = f"bbnrates-{version}-py3-none-{platform}.whl"
    assert os.listdir(wheels) == [name]
    with zipfile.ZipFile(wheels / name) as wheel:
        files = set(wheel.namelist())
        info = f"bbnrates-{version}.dist-info/"
        tags = wheel.read(info + "WHEEL").decode()
        metadata = wheel.read(info + "METADATA").decode()
        licence = wheel.read("bbnrates/LICENSE").decode()
        version_module = wheel.read("bbnrates/_version.py").decode()
    assert licence == open(os.path.join(REPOSITORY, "LICENSE")).read()
    assert f'\n__version__ = "{version}"\n' in version_module
    assert "Root-Is-Purelib: false" in tags.splitlines()
    assert f"Tag: py3-none-{platform}" in tags.splitlines()
    assert {"bbnrates/libbbnrates.so.1", "bbnrates/data/standard_history.txt",
            "bbnrates/data/README.md", "bbnrates/__init__.py", "bbnrates/LICENSE",
            "bbnrates/_version.py"} <= files
    # what pip checks before installing, and installs beside
    lines = metadata.splitlines()
    for line in ("Name: bbnrates", f"Version: {version}", "Requires-Python: >=3.9",
                 "Requires-Dist: numpy", "Provides-Extra: plot", "Provides-Extra: scan",
                 "License: BSD-3-Clause", "Classifier: License :: OSI Approved :: BSD License"):
        assert line in lines, f"METADATA has no line {line!r}"
    assert any(line.startswith("Summary: Reaction rates") for line in lines)
    # the package's README as the description pip and package indexes show
    assert "Description-Content-Type: text/markdown" in lines
    readme = open(os.path.join(REPOSITORY, "python", "README.md")).read()
    assert readme.splitlines()[2] in lines
    assert "Requires-Dist: matplotlib ; extra == 'plot'" in lines
    assert "Requires-Dist: distributed ; extra == 'scan'" in lines
