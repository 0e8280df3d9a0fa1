#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The library's expm1, cos and pow (src/math/expm1.h, cos.h, pow.h) against
the exact values, in 160-bit arithmetic (mpmath), in ulps of the exact
value (2^-1074 at least):

    scripts/reference/host_math_error.py PROGRAM [COUNT]

PROGRAM is tests/internal/host_math_sample.cpp.  COUNT seeded arguments per
function (10^6 by default): for expm1 the freeze-out's -Lambda*h from 1e-12
to 50 and the whole range from -40 to 709, with the edges of its two paths;
for cos the Box-Muller angles 2*pi*v, the range |x| <= 2^19 and the doubles
nearest multiples of pi/2; for pow the table lookups' (x/b)^p, the
freeze-out's step ratios and their integer powers, and powers anywhere up to
overflow and into the subnormal range.  Prints the largest error of each
function and exits 1 on an error above 1 ulp, or a special value wrong.
"""

import array
import math
import multiprocessing
import os
import random
import subprocess
import sys

import mpmath

PRECISION = 160
LIMIT = 1.0
SEED = 3636


def expm1_arguments(n, rng):
    x = [-40.0, -0.25, 0.25, 708.0, 709.78, -1e-300, 5e-324, 0.0]
    x += [math.nextafter(v, t) for v in (-0.25, 0.25, -40.0) for t in (-1.0, 1.0)]
    while len(x) < n:
        k = len(x) % 4
        if k == 0:
            x.append(-(10.0 ** rng.uniform(-12.0, math.log10(50.0))))
        elif k == 1:
            x.append(rng.uniform(-40.0, 709.0))
        elif k == 2:
            x.append(rng.uniform(-0.25, 0.25) * 2.0 ** -rng.randrange(0, 60))
        else:
            x.append(rng.uniform(-3.0, 3.0))
    return x


def cos_arguments(n, rng):
    x = [0.0, math.pi / 2, math.pi, 2 * math.pi, 2.0**19, -(2.0**19)]
    while len(x) < n:
        k = len(x) % 4
        if k < 2:
            x.append(6.283185307179586 * ((rng.getrandbits(53)) * 2.0**-53))
        elif k == 2:
            x.append(rng.uniform(-(2.0**19), 2.0**19))
        else:
            near = float(mpmath.mpf(rng.randrange(-300000, 300000)) * mpmath.pi / 2)
            for _ in range(rng.randrange(-2, 3)):
                near = math.nextafter(near, math.inf)
            x.append(near)
    return x


def pow_arguments(n, rng):
    pairs = [(2.0, 3.0), (10.0, -2.0), (0.5, 1074.0), (2.0, 1023.9), (1.0 + 2.0**-52, 2.0**60)]
    while len(pairs) < n:
        k = len(pairs) % 5
        if k == 0:  # table lookups: (x/b)^p, x in (a, b]
            pairs.append((rng.uniform(0.5, 1.0), rng.uniform(-12.0, 12.0)))
        elif k == 1:  # step ratios: (t_to/t_from)^(1/steps) and its powers
            steps = rng.randrange(1, 4000)
            ratio = (10.0 ** rng.uniform(0.0, 6.0)) ** (1.0 / steps)
            pairs.append((ratio, float(rng.randrange(1, steps + 1)) if k % 2 else 1.0 / steps))
        elif k == 2:  # anywhere, up to overflow and into the subnormals
            F = 10.0 ** rng.uniform(-300.0, 300.0)
            y = rng.uniform(-750.0, 711.0) / math.log(F)
            pairs.append((F, y))
        elif k == 3:  # near 1, large exponents
            F = 1.0 + rng.uniform(-1.0, 1.0) * 2.0 ** -rng.randrange(1, 52)
            pairs.append((F, rng.uniform(-700.0, 700.0) / abs(math.log(F)) if F != 1.0 else 3.0))
        else:  # the sampled rates' factors
            pairs.append((rng.uniform(1.0, 10.0), rng.gauss(0.0, 2.0)))
    return pairs


def ulps(got, exact):
    if mpmath.isinf(exact):
        return 0.0 if math.isinf(got) and (got > 0) == (exact > 0) else math.inf
    if exact == 0:
        return 0.0 if got == 0.0 else math.inf
    _, e = mpmath.frexp(exact)
    ulp = max(mpmath.mpf(2) ** (e - 53), mpmath.mpf(2) ** -1074)
    if math.isinf(got):
        got_value = mpmath.mpf(2) ** 1024
    else:
        got_value = mpmath.mpf(got)
    return float(abs(got_value - exact) / ulp)


def exact_of(name, arg):
    if name == "expm1":
        return mpmath.expm1(mpmath.mpf(arg))
    if name == "cos":
        return mpmath.cos(mpmath.mpf(arg))
    F, y = arg
    return mpmath.power(mpmath.mpf(F), mpmath.mpf(y))


def largest_error(chunk):
    name, args, results = chunk
    mpmath.mp.prec = PRECISION
    worst, at = 0.0, None
    for arg, got in zip(args, results):
        exact = exact_of(name, arg)
        if abs(exact) >= mpmath.mpf(2) ** 1024:
            exact = mpmath.inf if exact > 0 else -mpmath.inf
        error = ulps(got, exact)
        if error > worst:
            worst, at = error, arg
    return worst, at


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: host_math_error.py PROGRAM [COUNT]")
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 10**6
    rng = random.Random(SEED)
    mpmath.mp.prec = PRECISION
    failed = False
    workers = min(os.cpu_count() or 1, 4)
    for name, make in (("expm1", expm1_arguments), ("cos", cos_arguments), ("pow", pow_arguments)):
        args = make(count, rng)
        flat = [v for a in args for v in a] if name == "pow" else args
        out = subprocess.run([sys.argv[1], name], input=array.array("d", flat).tobytes(),
                             check=True, capture_output=True).stdout
        results = array.array("d", out)
        if len(results) != len(args):
            sys.exit("host_math_error.py: %d values of %s for %d arguments"
                     % (len(results), name, len(args)))
        size = (len(args) + workers - 1) // workers
        chunks = [(name, args[s : s + size], results[s : s + size])
                  for s in range(0, len(args), size)]
        with multiprocessing.Pool(workers) as pool:
            worst, at = max(pool.map(largest_error, chunks), key=lambda t: t[0])
        print("%s: largest error %.4f ulp over %d arguments, at %r" % (name, worst, len(args), at))
        failed |= worst > LIMIT
    specials = [("expm1", [math.nan, math.inf, -math.inf, 1e4, -1e4],
                 [math.nan, math.inf, -1.0, math.inf, -1.0]),
                ("cos", [math.nan, math.inf, 2.0**20], [math.nan, math.nan, math.nan]),
                ("pow", [0.0, 2.0, 0.0, -1.0, math.inf, 3.0, 1.0, math.nan, 2.0, math.inf,
                         0.5, math.inf, 7.0, 0.0, math.nan, 0.0, 2.0, 1e301, -2.0, 0.5],
                 [0.0, math.inf, math.inf, 1.0, math.inf, 0.0, 1.0, 1.0, math.inf, math.nan])]
    for name, args, want in specials:
        out = subprocess.run([sys.argv[1], name], input=array.array("d", args).tobytes(),
                             check=True, capture_output=True).stdout
        for k, (got, expected) in enumerate(zip(array.array("d", out), want)):
            same = (math.isnan(got) and math.isnan(expected)) or got == expected
            if not same:
                arg = args[2 * k : 2 * k + 2] if name == "pow" else args[k]
                print("%s(%r) = %r, not %r" % (name, arg, got, expected))
                failed = True
    if failed:
        sys.exit("host_math_error.py: beyond %g ulp, or a special value wrong" % LIMIT)


if __name__ == "__main__":
    main()
