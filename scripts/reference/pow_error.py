#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The error of the sampled rates' products R·F^y (src/math/pow.h) in ulps
of the exact product, computed in 200-bit arithmetic (mpmath), over the
triples a sample program prints for each instruction-set copy (a "# copy
NAME" line, then "R F y R·F^y" in hexadecimal, one triple a line):

    scripts/reference/pow_error.py PROGRAM [COUNT]

COUNT triples per copy (the program's default otherwise).  Prints the
largest error of each copy, over the products and over the powers alone
(R = 1), and exits 1 where a product is more than 1.5 ulp off or a power
more than 0.51.  Results outside the normal range are left out: they come
from the C library's pow.
"""

import subprocess
import sys

import mpmath

mpmath.mp.prec = 200

SMALLEST_NORMAL = 2.0**-1022
LARGEST = 1.7976931348623157e308
PRODUCT_LIMIT = 1.5
POWER_LIMIT = 0.51


def error_of(R, F, y, got):
    exact = mpmath.mpf(R) * mpmath.power(mpmath.mpf(F), mpmath.mpf(y))
    ulp = mpmath.mpf(2) ** (mpmath.frexp(exact)[1] - 53)
    return float(abs(mpmath.mpf(got) - exact) / ulp)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: pow_error.py PROGRAM [COUNT]")
    lines = subprocess.run(sys.argv[1:], check=True, capture_output=True, text=True).stdout
    worst = {}  # copy -> [count, worst product, at, worst power, at]
    copy = None
    for line in lines.split("\n"):
        if line.startswith("# copy "):
            copy = line.split()[2]
            worst[copy] = [0, 0.0, None, 0.0, None]
            continue
        if not line:
            continue
        R, F, y, got = (float.fromhex(t) for t in line.split())
        if not SMALLEST_NORMAL <= got <= LARGEST:
            continue
        error = error_of(R, F, y, got)
        w = worst[copy]
        w[0] += 1
        if error > w[1]:
            w[1], w[2] = error, (R, F, y)
        if R == 1.0 and error > w[3]:
            w[3], w[4] = error, (F, y)
    if not worst or any(w[0] == 0 for w in worst.values()):
        sys.exit("pow_error.py: a copy without triples of a normal result")
    failed = False
    for name, (count, product, at, power, power_at) in worst.items():
        print("%s: largest error %.4f ulp over %d products, at R = %r, F = %r, y = %r;"
              " %.4f ulp over the powers alone, at F = %r, y = %r"
              % (name, product, count, *at, power, *power_at))
        failed |= product > PRODUCT_LIMIT or power > POWER_LIMIT
    if failed:
        sys.exit("pow_error.py: beyond %g ulp (products) or %g ulp (powers)"
                 % (PRODUCT_LIMIT, POWER_LIMIT))
    print("pow_error.py: %d copies within %g ulp (products) and %g ulp (powers)"
          % (len(worst), PRODUCT_LIMIT, POWER_LIMIT))


if __name__ == "__main__":
    main()
