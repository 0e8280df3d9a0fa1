"""Shared helpers of the Python tests."""

import decimal
import os
import shutil
import sys
import tempfile
import unittest

TESTS_DIR = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(TESTS_DIR))

# The package itself, also when the tests are run without PYTHONPATH.
sys.path.insert(0, os.path.join(REPOSITORY, "python"))

try:
    import numpy
except ImportError:
    numpy = None

needs_numpy = unittest.skipIf(numpy is None, f"numpy is not installed for {sys.executable}")


def assert_printed(case, value, printed, msg=None):
    """value agrees with the decimal figure `printed` to one unit of its last
    digit ("0.0011472" allows 1e-7)."""
    figure = decimal.Decimal(printed)
    unit = float(decimal.Decimal(1).scaleb(figure.as_tuple().exponent))
    case.assertLessEqual(abs(value - float(figure)), unit,
                         msg or f"{value!r} is not {printed} to its last digit")


class TableFolder:
    """A temporary folder for table files, removed when the test ends."""

    def __init__(self, case):
        self.folder = tempfile.mkdtemp(prefix="bbnrates-py-")
        case.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, text):
        path = self.path(name)
        with open(path, "w", encoding="ascii", newline="") as out:
            out.write(text)
        return path
