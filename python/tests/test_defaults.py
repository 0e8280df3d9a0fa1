# SPDX-License-Identifier: BSD-3-Clause
"""Arguments left out take the defaults their documentation gives: each
call below gives what the same call with the values spelt out gives."""

import numpy
import pytest

import bbnrates
from bbnrates import freezeout as fz
from bbnrates import scan


@pytest.mark.parametrize("short, spelt_out", [
    (lambda: bbnrates.deviates(2024), lambda: bbnrates.deviates(2024, 0)),
    (lambda: bbnrates.draw(2024), lambda: bbnrates.deviates(2024, 0)),
    (lambda: bbnrates.draw(2024, draws=2), lambda: bbnrates.draw(2024, draws=2, first=0)),
    (lambda: fz.monte_carlo(), lambda: fz.monte_carlo(None, 0, 0, 1, 878.4, 0.5, 1)),
    (lambda: scan.run(3).Y_p, lambda: scan.run(3, 0, 878.4, 0.5, first=0, threads=1).Y_p),
    (lambda: numpy.array(bbnrates.rate_pn_sampled(1.5)),
     lambda: numpy.array(bbnrates.rate_pn_sampled(1.5, 878.4, 0.0))),
    (lambda: numpy.array(bbnrates.rate_pn(1.5)),
     lambda: numpy.array(bbnrates.rate_pn(1.5, 878.4, "central"))),
])
def test_left_out_is_the_documented_default(short, spelt_out):
    assert short().tolist() == spelt_out().tolist()
