#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The constants of the library's cos (src/math/cos.h), in 400-bit
arithmetic (mpmath):

    inv_pio2   2/pi, rounded
    pio2_1     pi/2 cut to 33 significant bits (q*pio2_1 is exact for
               |q| < 2^20)
    pio2_2     pi/2 - pio2_1, cut to 33 significant bits (q*pio2_2 exact too)
    pio2_3     pi/2 - pio2_1 - pio2_2, cut to 33 significant bits (exact too)
    pio2_4     pi/2 - pio2_1 - pio2_2 - pio2_3, rounded

    scripts/reference/cos_table.py --check src/math/cos.h
"""

import mpmath

from generated_block import main

mpmath.mp.prec = 400


def cut(x, bits):
    mantissa, exponent = mpmath.frexp(x)
    return mpmath.floor(mantissa * 2**bits) / 2**bits * mpmath.mpf(2) ** exponent


def generate():
    half_pi = mpmath.pi / 2
    p1 = cut(half_pi, 33)
    p2 = cut(half_pi - p1, 33)
    p3 = cut(half_pi - p1 - p2, 33)
    p4 = half_pi - p1 - p2 - p3
    return [
        "constexpr double inv_pio2 = %s;  // 2 / pi" % float(2 / mpmath.pi).hex(),
        "constexpr double pio2_1 = %s;    // pi / 2, high 33 bits" % float(p1).hex(),
        "constexpr double pio2_2 = %s;   // the next 33 bits" % float(p2).hex(),
        "constexpr double pio2_3 = %s;   // the next 33 bits" % float(p3).hex(),
        "constexpr double pio2_4 = %s;  // the rest" % float(p4).hex(),
    ]


if __name__ == "__main__":
    main("cos_table.py", generate)
