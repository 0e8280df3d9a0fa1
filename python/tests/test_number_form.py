# SPDX-License-Identifier: BSD-3-Clause
"""The tool's form of a number, as the scan prints it: the shortest digits
that read back as the number, fixed or with an exponent, whichever is
shorter (fixed on a tie), and the special values by name."""

import math

import pytest

from bbnrates import scan


@pytest.mark.parametrize("x, text", [
    (math.nan, "nan"), (math.inf, "inf"), (-math.inf, "-inf"), (0.0, "0"), (-0.0, "-0"),
    (879.4, "879.4"), (100.0, "100"), (1e5, "1e+05"), (1234567.0, "1234567"),
    (123456789012.0, "123456789012"), (1e22, "1e+22"), (0.1, "0.1"), (1e-7, "1e-07"),
    (0.00016034804566847312, "0.00016034804566847312"), (-2.5e300, "-2.5e+300"),
    (5e-324, "5e-324"),
])
def test_shortest_form(x, text):
    assert scan.shortest(x) == text
    if not math.isnan(x):
        assert float(text) == x
