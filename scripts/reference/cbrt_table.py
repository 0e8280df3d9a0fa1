#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The constants of the library's cbrt (src/math/cbrt.h), in 400-bit
arithmetic (mpmath): cbrt(2^r) rounded and 2^r for r = 0, 1, 2.

The polynomial P(s) ~ cbrt(m), s = 2m - 3, m in [1, 2), is not regenerated:
the committed coefficients come from a fit this script does not redo (they
are neither the minimax fit of the absolute nor of the relative error, whose
errors are 1.37e-6 and 1.23e-6).  --check measures them instead: the
largest error of P on [1, 2) must stay below the 1.6e-6 the header states,
which the Halley step of cbrt_core turns into about 1e-18.  --fit prints the
minimax fit of the relative error, for a new polynomial.

    scripts/reference/cbrt_table.py --check src/math/cbrt.h
"""

import re
import sys

import mpmath

from generated_block import main

mpmath.mp.prec = 400
stated_error = 1.6e-6


def generate():
    roots = ", ".join(["1.0"] + [float(mpmath.cbrt(2**r)).hex() for r in (1, 2)])
    return [
        "constexpr double cbrt_of_power_of_two[3] = {%s};" % roots,
        "constexpr double power_of_two[3] = {1.0, 2.0, 4.0};",
    ]


def committed_polynomial(text):
    m = re.search(r"constexpr double poly\[6\] = \{([^}]*)\};", text)
    return [float.fromhex(c.strip()) for c in m.group(1).split(",")] if m else None


def largest_error(coefficients, points=20000):
    worst = mpmath.mpf(0)
    for i in range(points + 1):
        s = mpmath.mpf(-1) + mpmath.mpf(2 * i) / points
        p = mpmath.mpf(0)
        for c in reversed(coefficients):
            p = p * s + mpmath.mpf(c)
        worst = max(worst, abs(p / mpmath.cbrt((s + 3) / 2) - 1))
    return worst


def check_polynomial(text):
    coefficients = committed_polynomial(text)
    if coefficients is None:
        return "no polynomial poly[6] found"
    error = largest_error(coefficients)
    if error >= stated_error:
        return "the cbrt polynomial's error %.3g is not below %.3g" % (error, stated_error)
    return None


def minimax_fit(n=6, rounds=12):
    """The minimax fit of the relative error of a polynomial of n
    coefficients to cbrt((s + 3)/2) on [-1, 1] (Remez exchange)."""
    mpmath.mp.prec = 160
    f = lambda s: mpmath.cbrt((s + 3) / 2)
    reference = [-mpmath.cos(mpmath.pi * i / n) for i in range(n + 1)]
    grid = [mpmath.mpf(-1) + mpmath.mpf(2 * i) / 4000 for i in range(4001)]
    for _ in range(rounds):
        A = mpmath.matrix(n + 1, n + 1)
        b = mpmath.matrix(n + 1, 1)
        for i, x in enumerate(reference):
            for k in range(n):
                A[i, k] = x**k
            A[i, n] = (-1) ** i * f(x)
            b[i] = f(x)
        solution = mpmath.lu_solve(A, b)
        c = [solution[k] for k in range(n)]
        error = lambda x: sum(c[k] * x**k for k in range(n)) / f(x) - 1
        values = [error(x) for x in grid]
        runs, current = [], [0]
        for i in range(1, len(grid)):
            if mpmath.sign(values[i]) != mpmath.sign(values[current[0]]):
                runs.append(current)
                current = [i]
            else:
                current.append(i)
        runs.append(current)
        if len(runs) != n + 1:
            break
        reference = [grid[max(run, key=lambda k: abs(values[k]))] for run in runs]
    return c, max(abs(v) for v in values)


if __name__ == "__main__":
    if sys.argv[1:] == ["--fit"]:
        coefficients, error = minimax_fit()
        print(", ".join(float(c).hex() for c in coefficients))
        print("largest relative error %.3g" % error)
    else:
        main("cbrt_table.py", generate, check_polynomial)
