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
more than 0.51 on the fast path; outside it (F beyond [1/16, 16], or
y ln F beyond [-700, 708]) the powers are the library's general pow, within
1 ulp, and their products within 2.5.  Results outside the normal range are
left out.
"""

import subprocess
import sys

import mpmath

mpmath.mp.prec = 200

SMALLEST_NORMAL = 2.0**-1022
LARGEST = 1.7976931348623157e308
PRODUCT_LIMIT = 1.5
POWER_LIMIT = 0.51
EDGE_PRODUCT_LIMIT = 2.5
EDGE_POWER_LIMIT = 1.0


def on_fast_path(F, y):
    """Whether scaled_pow takes F^y on its fast path (clear of its ends)."""
    if not (2.0**-4 <= F <= 16.0 and abs(y) <= 2.0**64):
        return False
    X = mpmath.mpf(y) * mpmath.log(mpmath.mpf(F))
    return -700 + 1e-9 < X < 708 - 1e-9


def error_of(R, F, y, got):
    exact = mpmath.mpf(R) * mpmath.power(mpmath.mpf(F), mpmath.mpf(y))
    ulp = mpmath.mpf(2) ** (mpmath.frexp(exact)[1] - 53)
    return float(abs(mpmath.mpf(got) - exact) / ulp)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: pow_error.py PROGRAM [COUNT]")
    lines = subprocess.run(sys.argv[1:], check=True, capture_output=True, text=True).stdout
    worst = {}  # copy -> [count, worst product, at, worst power, at, edge product, edge power]
    copy = None
    for line in lines.split("\n"):
        if line.startswith("# copy "):
            copy = line.split()[2]
            worst[copy] = [0, 0.0, None, 0.0, None, 0.0, 0.0]
            continue
        if not line:
            continue
        R, F, y, got = (float.fromhex(t) for t in line.split())
        if not SMALLEST_NORMAL <= got <= LARGEST:
            continue
        error = error_of(R, F, y, got)
        w = worst[copy]
        w[0] += 1
        if not on_fast_path(F, y):
            edge = 6 if R == 1.0 else 5
            w[edge] = max(w[edge], error)
            continue
        if error > w[1]:
            w[1], w[2] = error, (R, F, y)
        if R == 1.0 and error > w[3]:
            w[3], w[4] = error, (F, y)
    if not worst or any(w[0] == 0 for w in worst.values()):
        sys.exit("pow_error.py: a copy without triples of a normal result")
    failed = False
    for name, (count, product, at, power, power_at, edge_product, edge_power) in worst.items():
        print("%s: largest error %.4f ulp over %d products, at R = %r, F = %r, y = %r;"
              " %.4f ulp over the powers alone, at F = %r, y = %r;"
              " off the fast path %.4f ulp (products), %.4f ulp (powers)"
              % (name, product, count, *at, power, *power_at, edge_product, edge_power))
        failed |= product > PRODUCT_LIMIT or power > POWER_LIMIT
        failed |= edge_product > EDGE_PRODUCT_LIMIT or edge_power > EDGE_POWER_LIMIT
    if failed:
        sys.exit("pow_error.py: beyond %g ulp (products) or %g ulp (powers), or off the fast"
                 " path beyond %g and %g"
                 % (PRODUCT_LIMIT, POWER_LIMIT, EDGE_PRODUCT_LIMIT, EDGE_POWER_LIMIT))
    print("pow_error.py: %d copies within %g ulp (products) and %g ulp (powers)"
          % (len(worst), PRODUCT_LIMIT, POWER_LIMIT))


if __name__ == "__main__":
    main()
