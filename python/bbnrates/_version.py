# SPDX-License-Identifier: BSD-3-Clause
"""The package's version, the release's: the one line of VERSION at the top
of the checkout.  An installed package has this module written with the
version itself (python/_version.py.in, by setup.py and CMakeLists.txt)."""

import os


def _checkout_version():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                        "VERSION")
    with open(path, encoding="ascii") as listing:
        return listing.readline().strip()


__version__ = _checkout_version()
