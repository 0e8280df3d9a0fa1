#!/usr/bin/python3
"""The error of the library's pow (src/util/pow.h) in ulps of the exact
power, computed in 200-bit arithmetic (mpmath), over the pairs a sample
program prints ("F y F^y" in hexadecimal, one pair a line):

    scripts/reference/pow_error.py PROGRAM [LIMIT]

prints the largest error and exits 1 if it exceeds LIMIT (default 0.51).
Results outside the normal range are left out: they come from the C
library's pow.
"""

import subprocess
import sys

import mpmath

mpmath.mp.prec = 200

SMALLEST_NORMAL = 2.0**-1022
LARGEST = 1.7976931348623157e308


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: pow_error.py PROGRAM [LIMIT]")
    limit = float(sys.argv[2]) if len(sys.argv) == 3 else 0.51
    lines = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    worst, at, count = 0.0, None, 0
    for line in lines.split("\n"):
        if not line:
            continue
        F, y, got = (float.fromhex(t) for t in line.split())
        if not SMALLEST_NORMAL <= got <= LARGEST:
            continue
        exact = mpmath.power(mpmath.mpf(F), mpmath.mpf(y))
        ulp = mpmath.mpf(2) ** (mpmath.frexp(exact)[1] - 53)
        error = float(abs(mpmath.mpf(got) - exact) / ulp)
        count += 1
        if error > worst:
            worst, at = error, (F, y)
    if count == 0:
        sys.exit("pow_error.py: no pairs with a normal result")
    print("largest error %.4f ulp over %d pairs, at F = %r, y = %r" % (worst, count, *at))
    if worst > limit:
        sys.exit("pow_error.py: %.4f ulp exceeds %g" % (worst, limit))


if __name__ == "__main__":
    main()
