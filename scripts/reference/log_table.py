#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The constants and tables of the library's correctly rounded log
(src/math/log.h), in 400-bit arithmetic (mpmath):

    offset        the bits of 0x1.69p-1 = 0.705078125, where z's range
                  [offset, 2 offset) starts; 1.0 lies in the middle of
                  interval 75 (bits 1.0 - offset = 75.5 * 2^45)
    ln2_hi        ln 2 rounded to a multiple of 2^-42 (k*ln2_hi is exact and
                  k*ln2_hi + logc_hi[i] too, for |k| <= 1075)
    ln2_lo        ln 2 - ln2_hi, rounded
    ln2_lo2       ln 2 - ln2_hi - ln2_lo, rounded (the accurate path)
    invc[i]       1/c rounded to 20 significant bits, c the middle of
                  interval i (the 2^45 doubles from offset + i*2^45 on);
                  exactly 1 for the interval of 1.0
    logc_hi[i]    -ln invc[i] rounded to a multiple of 2^-42
    logc_lo[i]    -ln invc[i] - logc_hi[i], rounded
    logc_lo2[i]   -ln invc[i] - logc_hi[i] - logc_lo[i], rounded
    inverse[j]    1/(j + 1), j = 0..16, rounded to 128 bits: the high and
                  low 64 bits of the mantissa m in [2^127, 2^128) and the
                  exponent e of m*2^(e - 128)

    scripts/reference/log_table.py --check src/math/log.h
"""

import struct

import mpmath

from generated_block import main

mpmath.mp.prec = 400

OFFSET = 0x3FE6900000000000
STEP = 1 << 45
INTERVALS = 128
TERMS = 17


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


def three_parts(x, grid):
    hi = round_to_grid(x, grid)
    lo = mpmath.mpf(float(x - hi))
    return float(hi), float(lo), float(x - hi - lo)


def rows(items, per_line):
    return [
        "    " + " ".join(item + "," for item in items[k : k + per_line])
        for k in range(0, len(items), per_line)
    ]


def tables():
    invc, parts = [], ([], [], [])
    for i in range(INTERVALS):
        low = mpmath.mpf(double_of(OFFSET + i * STEP))
        high = mpmath.mpf(double_of(OFFSET + (i + 1) * STEP))
        if low <= 1 < high:
            inverse = mpmath.mpf(1)
        else:
            inverse = round_to_bits(2 / (low + high), 20)
        invc.append(float(inverse))
        for column, value in zip(parts, three_parts(-mpmath.log(inverse), -42)):
            column.append(value)
    return invc, parts


def wide(x):
    """x > 0 as (m >> 64, m & (2^64 - 1), e), m*2^(e - 128) = x rounded to 128 bits."""
    _, e = mpmath.frexp(x)  # x = f*2^e, f in [1/2, 1)
    m = int(mpmath.nint(x * mpmath.mpf(2) ** (128 - e)))
    if m == 1 << 128:
        m, e = 1 << 127, e + 1
    return m >> 64, m & ((1 << 64) - 1), e


def generate():
    ln2 = mpmath.log(2)
    ln2_hi, ln2_lo, ln2_lo2 = three_parts(ln2, -42)
    invc, (logc_hi, logc_lo, logc_lo2) = tables()
    block = [
        "constexpr std::uint64_t offset = 0x%016xull;  // 0x1.69p-1" % OFFSET,
        "constexpr double ln2_hi = %s;   // ln 2 on the grid of 2^-42" % hex_double(ln2_hi),
        "constexpr double ln2_lo = %s;   // ln 2 - ln2_hi" % hex_double(ln2_lo),
        "constexpr double ln2_lo2 = %s;  // ln 2 - ln2_hi - ln2_lo" % hex_double(ln2_lo2),
    ]
    for name, comment, values in (
        ("invc", "1/c in 20 bits, c the middle of interval i", invc),
        ("logc_hi", "-ln invc[i] on the grid of 2^-42", logc_hi),
        ("logc_lo", "-ln invc[i] - logc_hi[i]", logc_lo),
        ("logc_lo2", "-ln invc[i] - logc_hi[i] - logc_lo[i]", logc_lo2),
    ):
        block += ["", "// " + comment + ".", "constexpr double %s[%d] = {" % (name, INTERVALS)]
        block += rows([hex_double(v) for v in values], 4)
        block += ["};"]
    block += ["", "// 1/(j + 1) in 128 bits.", "constexpr WideConstant inverse[%d] = {" % TERMS]
    for j in range(TERMS):
        hi, lo, e = wide(mpmath.mpf(1) / (j + 1))
        block.append("    {0x%016xull, 0x%016xull, %d}," % (hi, lo, e))
    block += ["};"]
    return block


if __name__ == "__main__":
    main("log_table.py", generate)
