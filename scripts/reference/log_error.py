#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The library's log (src/math/log.h) against the exact logarithm, in
160-bit arithmetic (mpmath): every result of every instruction-set copy must
be the correctly rounded ln x.

    scripts/reference/log_error.py PROGRAM [COUNT]

PROGRAM (tests/internal/log_sample.cpp) reads the arguments and writes each
copy's logarithms, those of the accurate path alone, and the double-double
ln x of the first and the second try.  The arguments are
COUNT seeded ones (10^6 by default) over the whole range of doubles, near 1,
over the temperatures of the rate fits, at the edges of the table's
intervals and in the subnormal range, the special values, and hard cases:
for seeded midpoints M between neighbouring doubles, the doubles nearest to
exp(M), whose logarithms lie within a small part of an ulp of M.  Prints
how many arguments each copy got right, how many of them lie within 2^-12
ulp of a midpoint, the largest error of the first try's hi + lo as a part of
its bound 2^-66 + 2^-64 |hi|, and the largest relative error of the second
try's (its bound 2^-66), and exits 1 on any result that is not correctly
rounded or an error beyond a quarter of the first bound or beyond the
second.
"""

import array
import math
import multiprocessing
import os
import random
import struct
import subprocess
import sys

import mpmath

PRECISION = 160
BOUND = 2.0**-66
SEED = 36


def double_of(u):
    return struct.unpack("<d", struct.pack("<Q", u))[0]


def bits_of(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def ordinary_arguments(count, rng):
    x = []
    offset = 0x3FE6900000000000
    for i in range(count):
        kind = i % 10
        if kind < 3:  # anywhere among the positive normal doubles
            x.append(double_of(rng.randrange(1 << 52, 0x7FF << 52)))
        elif kind < 5:  # near 1, on both sides
            e = rng.randrange(1, 54)
            x.append(1.0 + rng.choice((-1.0, 1.0)) * rng.random() * 2.0**-e)
        elif kind < 7:  # the temperatures of the fits, T9 from 10^-3 to 10^2
            x.append(10.0 ** rng.uniform(-3.0, 2.0))
        elif kind == 7:  # the edges of the intervals, in any binade
            edge = offset + rng.randrange(129) * (1 << 45) + rng.randrange(-4, 5)
            x.append(double_of(edge + (rng.randrange(-1000, 1000) << 52)))
        elif kind == 8:  # subnormal
            x.append(double_of(rng.randrange(1, 1 << 52)))
        else:  # [1/2, 2)
            x.append(rng.uniform(0.5, 2.0))
    return [v for v in x if v > 0.0]


def hard_arguments(count, rng):
    """The doubles nearest exp(M) for midpoints M of doubles over the range
    of ln x."""
    mpmath.mp.prec = PRECISION
    x = []
    for _ in range(count):
        y = rng.uniform(-744.0, 709.0) if rng.random() < 0.9 else rng.uniform(-2.0, 2.0)
        if y == 0.0:
            continue
        midpoint = mpmath.mpf(y) + mpmath.mpf(math.ulp(y)) / 2 * (1 if y > 0 else -1)
        near = float(mpmath.exp(midpoint))
        if near > 0.0 and math.isfinite(near):
            x += [near, math.nextafter(near, 0.0), math.nextafter(near, math.inf)]
    return x


def check(args):
    """(wrong, hard, worst relative error of the second try's hi + lo, at,
    worst part of its bound of the first try's, at) for a chunk."""
    xs, results, parts, quick = args
    mpmath.mp.prec = PRECISION
    wrong, hard, worst, at, quick_worst, quick_at = [], 0, 0.0, None, 0.0, None
    for n, x in enumerate(xs):
        exact = mpmath.log(mpmath.mpf(x))
        want = float(exact)
        for name, got in results:
            if bits_of(got[n]) != bits_of(want):
                wrong.append((name, x, got[n], want))
        if want != 0.0:
            ulp = mpmath.mpf(math.ulp(want))
            distance = abs(abs(exact - mpmath.mpf(want)) - ulp / 2) / ulp
            hard += distance < mpmath.mpf(2) ** -12
            if x >= 2.0**-1022:
                error = float(abs(mpmath.mpf(parts[2 * n]) + mpmath.mpf(parts[2 * n + 1]) - exact)
                              / abs(exact))
                if error > worst:
                    worst, at = error, x
                hi = quick[2 * n]
                error = float(abs(mpmath.mpf(hi) + mpmath.mpf(quick[2 * n + 1]) - exact)
                              / (mpmath.mpf(2) ** -66 + abs(mpmath.mpf(hi)) * mpmath.mpf(2) ** -64))
                if error > quick_worst:
                    quick_worst, quick_at = error, x
    return wrong, hard, worst, at, quick_worst, quick_at


SPECIAL = [
    (0.0, -math.inf), (-0.0, -math.inf), (math.inf, math.inf), (1.0, 0.0),
    (-1.0, math.nan), (-math.inf, math.nan), (math.nan, math.nan), (-1e-310, math.nan),
]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: log_error.py PROGRAM [COUNT]")
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 10**6
    rng = random.Random(SEED)
    xs = ordinary_arguments(count, rng) + hard_arguments(max(count // 50, 100), rng)
    special = [x for x, _ in SPECIAL]
    data = array.array("d", xs + special).tobytes()
    out = subprocess.run([sys.argv[1]], input=data, check=True, capture_output=True).stdout
    n = len(xs) + len(special)
    results, parts, quick, pos = [], None, None, 0
    while pos < len(out):
        end = out.index(b"\n", pos)
        header = out[pos:end].decode()
        pos = end + 1
        width = 2 * n if header in ("# parts", "# quick") else n
        values = array.array("d", out[pos : pos + 8 * width])
        pos += 8 * width
        if header == "# parts":
            parts = values
        elif header == "# quick":
            quick = values
        else:
            results.append((header.split()[2], values))
    if not results or parts is None or quick is None:
        sys.exit("log_error.py: no copy's logarithms from %s" % sys.argv[1])
    failed = False
    for name, got in results:
        for k, (x, want) in enumerate(SPECIAL):
            have = got[len(xs) + k]
            if not (bits_of(have) == bits_of(want) or (math.isnan(want) and math.isnan(have))):
                print("%s: log(%r) = %r, not %r" % (name, x, have, want))
                failed = True
    workers = min(os.cpu_count() or 1, 4)
    size = (len(xs) + workers - 1) // workers
    chunks = [
        (xs[s : s + size], [(name, got[s : s + size]) for name, got in results],
         parts[2 * s : 2 * (s + size)], quick[2 * s : 2 * (s + size)])
        for s in range(0, len(xs), size)
    ]
    with multiprocessing.Pool(workers) as pool:
        answers = pool.map(check, chunks)
    wrong = [w for a in answers for w in a[0]]
    hard = sum(a[1] for a in answers)
    worst, at = max(((a[2], a[3]) for a in answers), key=lambda t: t[0])
    quick_worst, quick_at = max(((a[4], a[5]) for a in answers), key=lambda t: t[0])
    for name, _ in results:
        mine = [w for w in wrong if w[0] == name]
        print("%s: %d of %d logarithms correctly rounded (%d within 2^-12 ulp of a midpoint)"
              % (name, len(xs) - len(mine), len(xs), hard))
        for _, x, got, want in mine[:10]:
            print("  log(%s) = %s, not %s" % (x.hex(), got.hex(), want.hex()))
    print("first try: largest error of hi + lo %.4f of its bound, at x = %s"
          % (quick_worst, quick_at.hex() if quick_at else "-"))
    print("second try: largest relative error of hi + lo 2^%.2f, at x = %s (bound 2^-66)"
          % (math.log2(worst) if worst > 0 else -math.inf, at.hex() if at else "-"))
    if wrong or failed or worst > BOUND or quick_worst > 0.25:
        sys.exit("log_error.py: not correctly rounded, or a try beyond its bound")


if __name__ == "__main__":
    main()
