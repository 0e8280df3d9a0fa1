# SPDX-License-Identifier: BSD-3-Clause
"""The installed Python package, run from the installed tree alone: it loads
the installed library and the table installed beside it.

usage: python_host.py SITE_DIR PREFIX
"""

import math
import os
import sys


def main():
    site, prefix = sys.argv[1], os.path.realpath(sys.argv[2])
    # Only the installed package and what it finds by itself.
    for variable in ("BBNRATES_LIBRARY", "BBNRATES_DATA_DIR"):
        os.environ.pop(variable, None)
    sys.path.insert(0, site)
    import bbnrates

    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)
            print("FAILED:", what, file=sys.stderr)

    def inside_prefix(path):
        return os.path.realpath(path).startswith(prefix + os.sep)

    check(inside_prefix(bbnrates.__file__), f"the package is the installed one: {bbnrates.__file__}")
    check(inside_prefix(bbnrates.library_path()), f"the library is the installed one: {bbnrates.library_path()}")
    check(inside_prefix(bbnrates.bundled_table()), f"the table is the installed one: {bbnrates.bundled_table()}")

    forward, reverse = bbnrates.rate_pn(2.0, tau_n=880.0)
    check(math.isclose(forward, 0.0016702, rel_tol=5e-5), "n->p rate at T9 = 2, tau_n = 880 s")
    check(math.isclose(reverse, 7.2368e-07, rel_tol=5e-5), "p->n rate at T9 = 2, tau_n = 880 s")
    with bbnrates.ThermalHistory() as history:
        check(math.isclose(history.time(1.0), 168.1, rel_tol=3e-4), "t = 168.1 s at T9 = 1")
    if failures:
        return 1
    print("the installed package finds the installed library and table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
