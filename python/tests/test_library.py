"""Finding and loading the library, and its declared names."""

import ctypes
import os
import subprocess
import sys
import unittest
from unittest import mock

from support import REPOSITORY, TableFolder

import bbnrates
from bbnrates import _library


def exported_names():
    with open(os.path.join(REPOSITORY, "exports.txt"), encoding="ascii") as listing:
        return {line.strip() for line in listing if line[:1].isalpha() or line[:1] == "_"}


class Declarations(unittest.TestCase):
    def test_every_exported_name_is_declared_once(self):
        declared = set(_library.FUNCTIONS) | set(_library.DATA)
        self.assertEqual(set(_library.FUNCTIONS) & set(_library.DATA), set())
        self.assertEqual(declared, exported_names())

    def test_declared_signatures_reach_the_library(self):
        lib = bbnrates.library()
        self.assertEqual(lib.max(1.0, float("nan")), 1.0)
        self.assertEqual(lib.factorial(5), 120.0)
        self.assertEqual(_library.variable("ERROR").value, b"ERROR  :")
        self.assertEqual(_library.variable("INFO").value, b"INFO   :")
        self.assertFalse(_library.variable("use_color").value)
        joined = lib.join_strings(b"big ", b"bang")
        self.assertEqual(ctypes.string_at(joined), b"big bang")
        ctypes.CDLL(None).free(ctypes.c_void_p(joined))


class Lookup(unittest.TestCase):
    """Where the library is looked for, on layouts made in a temporary folder."""

    def setUp(self):
        self.root = TableFolder(self).folder
        self.real = os.path.realpath(bbnrates.library_path())
        environment = {k: v for k, v in os.environ.items() if k != _library.ENVIRONMENT_VARIABLE}
        patcher = mock.patch.dict(os.environ, environment, clear=True)
        patcher.start()
        self.addCleanup(patcher.stop)

    def package_at(self, *parts):
        package = os.path.join(self.root, *parts)
        os.makedirs(package)
        patcher = mock.patch.object(_library, "PACKAGE_DIR", package)
        patcher.start()
        self.addCleanup(patcher.stop)

    def place(self, *parts, real=True):
        path = os.path.join(self.root, *parts)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if real:
            os.symlink(self.real, path)
        else:
            with open(path, "w", encoding="ascii") as text:
                text.write("not a shared object\n")
        return path

    def test_prefix_install(self):
        self.package_at("prefix", "lib", "python3", "dist-packages", "bbnrates")
        path = self.place("prefix", "lib", "libbbnrates.so.1")
        self.assertEqual(_library._open()[1], path)

    def test_next_to_the_package_comes_first(self):
        self.package_at("prefix", "lib", "python3", "site-packages", "bbnrates")
        self.place("prefix", "lib", "libbbnrates.so.1")
        beside = self.place("prefix", "lib", "python3", "site-packages", "bbnrates", "libbbnrates.so")
        self.assertEqual(_library._open()[1], beside)

    def test_checkout_build_folders_and_a_file_that_does_not_load(self):
        self.package_at("checkout", "python", "bbnrates")
        main_build = self.place("checkout", "build", "libbbnrates.so", real=False)
        other_build = self.place("checkout", "build-release", "libbbnrates.so")
        self.assertEqual(_library.candidates()[-2:], [main_build, other_build])
        self.assertEqual(_library._open()[1], other_build)

    def test_the_variable_is_the_only_place_tried(self):
        self.package_at("prefix", "lib", "python3", "site-packages", "bbnrates")
        self.place("prefix", "lib", "libbbnrates.so.1")
        missing = os.path.join(self.root, "nowhere", "libbbnrates.so")
        with mock.patch.dict(os.environ, {_library.ENVIRONMENT_VARIABLE: missing}):
            self.assertEqual(_library.candidates(), [missing])
            with self.assertRaisesRegex(OSError, f"cannot load BBNRATES_LIBRARY={missing}"):
                _library._open()

    def test_loaded_on_first_use_only(self):
        # importing needs no library; the first call says how to provide one
        missing = os.path.join(self.root, "nowhere", "libbbnrates.so")
        script = "import bbnrates\ntry:\n    bbnrates.rate_weak()\nexcept OSError as e:\n    print(e)\n"
        environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
        environment[_library.ENVIRONMENT_VARIABLE] = missing
        run = subprocess.run([sys.executable, "-c", script], env=environment,
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn(f"cannot load BBNRATES_LIBRARY={missing}", run.stdout)


if __name__ == "__main__":
    unittest.main()
