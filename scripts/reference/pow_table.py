#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The constants and tables of the logarithm inside the library's pow
(src/math/pow.h), in 400-bit arithmetic (mpmath):

    offset        the bits of 0x1.69p-1 = 0.705078125, where z's range
                  [offset, 2 offset) starts; 1.0 lies in the middle of
                  interval 75 (bits 1.0 - offset = 75.5 * 2^45)
    ln2_hi        ln 2 rounded to a multiple of 2^-48 (k*ln2_hi is exact
                  and k*ln2_hi + logc_hi[i] too, for |k| <= 4)
    ln2_lo        ln 2 - ln2_hi, rounded
    invc[i]       1/c rounded to 20 significant bits, c the middle of
                  interval i (the 2^45 doubles from offset + i*2^45 on);
                  exactly 1 for the interval of 1.0
    logc_hi[i]    -ln invc[i] rounded to a multiple of 2^-48
    logc_lo[i]    -ln invc[i] - logc_hi[i], rounded

    scripts/reference/pow_table.py --check src/math/pow.h
"""

import struct

import mpmath

from generated_block import main

mpmath.mp.prec = 400

OFFSET = 0x3FE6900000000000
STEP = 1 << 45
INTERVALS = 128


def hex_double(x):
    return "0x0p+0" if x == 0.0 else float(x).hex()


def double_of(u):
    return struct.unpack("<d", struct.pack("<Q", u))[0]


def round_to_grid(x, exponent):
    """x rounded to the nearest multiple of 2^exponent."""
    scale = mpmath.mpf(2) ** exponent
    return mpmath.nint(x / scale) * scale


def round_to_bits(x, bits):
    """x rounded to `bits` significant bits."""
    _, e = mpmath.frexp(x)
    return round_to_grid(x, e - bits)


def rows(items, per_line):
    return [
        "    " + " ".join(item + "," for item in items[k : k + per_line])
        for k in range(0, len(items), per_line)
    ]


def tables():
    invc, logc_hi, logc_lo = [], [], []
    for i in range(INTERVALS):
        low = mpmath.mpf(double_of(OFFSET + i * STEP))
        high = mpmath.mpf(double_of(OFFSET + (i + 1) * STEP))
        if low <= 1 < high:
            inverse = mpmath.mpf(1)
        else:
            inverse = round_to_bits(2 / (low + high), 20)
        logc = -mpmath.log(inverse)
        hi = round_to_grid(logc, -48)
        invc.append(float(inverse))
        logc_hi.append(float(hi))
        logc_lo.append(float(logc - hi))
    return invc, logc_hi, logc_lo


def generate():
    ln2 = mpmath.log(2)
    ln2_hi = round_to_grid(ln2, -48)
    invc, logc_hi, logc_lo = tables()
    block = [
        "constexpr std::uint64_t offset = 0x%016xull;  // 0x1.69p-1" % OFFSET,
        "constexpr double ln2_hi = %s;  // ln 2 on the grid of 2^-48" % hex_double(ln2_hi),
        "constexpr double ln2_lo = %s;  // ln 2 - ln2_hi" % hex_double(ln2 - ln2_hi),
    ]
    for name, comment, values in (
        ("invc", "1/c in 20 bits, c the middle of interval i", invc),
        ("logc_hi", "-ln invc[i] on the grid of 2^-48", logc_hi),
        ("logc_lo", "-ln invc[i] - logc_hi[i]", logc_lo),
    ):
        block += ["", "// " + comment + ".", "constexpr double %s[%d] = {" % (name, INTERVALS)]
        block += rows([hex_double(v) for v in values], 4)
        block += ["};"]
    return block


if __name__ == "__main__":
    main("pow_table.py", generate)
