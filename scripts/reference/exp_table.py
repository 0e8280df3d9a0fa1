#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The constants and tables of the library's exp (src/math/exp.h), in 400-bit
arithmetic (mpmath):

    inv_ln2_n       128/ln 2, rounded
    ln2_n_hi        ln 2/128 cut to 34 significant bits (k*hi is exact for
                    |k| < 2^19, and |k| <= 128*745/ln 2 < 2^18)
    ln2_n_lo        ln 2/128 - ln2_n_hi, rounded
    overflow_above  the largest double x whose exp rounds to a finite double,
                    exp(x) < 2^1024 - 2^970
    zero_below      -1075 ln 2 rounded: below it exp(x) rounds to 0
    table[j]        a pair, 16 bytes, read with one load:
      .bits         the bits of T[j] = 2^(j/128) rounded, minus j << 45
      .tail         (2^(j/128) - T[j]) / T[j], rounded

    scripts/reference/exp_table.py --check src/math/exp.h
"""

import math
import struct

import mpmath

from generated_block import main

mpmath.mp.prec = 400


def hex_double(x):
    return "0x0p+0" if x == 0.0 else float(x).hex()


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def largest_double_below(limit):
    d = float(limit)
    return math.nextafter(d, -math.inf) if mpmath.mpf(d) > limit else d


def rows(items, per_line):
    return [
        "    " + " ".join(item + "," for item in items[k : k + per_line])
        for k in range(0, len(items), per_line)
    ]


def generate():
    ln2 = mpmath.log(2)
    step = ln2 / 128
    mantissa, exponent = mpmath.frexp(step)
    hi = mpmath.floor(mantissa * 2**34) / 2**34 * mpmath.mpf(2) ** exponent
    overflow = largest_double_below(mpmath.log(mpmath.mpf(2) ** 1024 - mpmath.mpf(2) ** 970))
    table = []
    for j in range(128):
        exact = mpmath.power(2, mpmath.mpf(j) / 128)
        t = float(exact)
        table.append(
            "{0x%016xull, %s}"
            % (
                (bits(t) - (j << 45)) % 2**64,
                hex_double(float((exact - mpmath.mpf(t)) / mpmath.mpf(t))),
            )
        )
    return (
        [
            "constexpr double inv_ln2_n = %s;  // 128 / ln 2" % hex_double(128 / ln2),
            "constexpr double ln2_n_hi = %s;   // ln 2 / 128, high 34 bits" % hex_double(hi),
            "constexpr double ln2_n_lo = %s;  // ln 2 / 128 - ln2_n_hi" % hex_double(step - hi),
            "constexpr double overflow_above = %s;  // largest x with a finite exp"
            % hex_double(overflow),
            "constexpr double zero_below = %s;     // exp(x) rounds to 0 below"
            % hex_double(-1075 * ln2),
            "",
            "// j = 0..127: {bits of 2^(j/128) minus j << 45, (2^(j/128) - T[j]) / T[j]}.",
            "constexpr Entry table[128] = {",
        ]
        + rows(table, 1)
        + ["};"]
    )


if __name__ == "__main__":
    main("exp_table.py", generate)
