# SPDX-License-Identifier: BSD-3-Clause
"""Shared helpers of the Python tests."""

import decimal
import os
import sys

TESTS_DIR = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(TESTS_DIR))

# The package itself, also when the tests are run without PYTHONPATH.
sys.path.insert(0, os.path.join(REPOSITORY, "python"))


def _project_version():
    with open(os.path.join(REPOSITORY, "VERSION"), encoding="ascii") as listing:
        return listing.readline().strip()


# The library's version: CTest names it; outside CTest, the checkout's VERSION.
BBNRATES_VERSION = os.environ.get("BBNRATES_VERSION") or _project_version()


def close_to_printed(value, printed):
    """value agrees with the decimal figure `printed` to one unit of its last
    digit ("0.0011472" allows 1e-7)."""
    figure = decimal.Decimal(printed)
    unit = float(decimal.Decimal(1).scaleb(figure.as_tuple().exponent))
    return abs(value - float(figure)) <= unit


def write(folder, name, text):
    """A table file of exactly these characters in the folder (a pathlib.Path)."""
    path = folder / name
    path.write_bytes(text.encode("ascii") if isinstance(text, str) else text)
    return str(path)
