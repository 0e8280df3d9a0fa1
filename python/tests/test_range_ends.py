# SPDX-License-Identifier: BSD-3-Clause
"""Arguments at the ends of their ranges: the ends are accepted, one step
past them is refused by name, and nothing out of range is wrapped into a
valid draw."""

import math

import numpy
import pytest

import bbnrates
from bbnrates import freezeout as fz
from bbnrates import scan

UINT64_MAX = 2**64 - 1


@pytest.mark.parametrize("arguments", [
    dict(first=-3), dict(first=-1), dict(seed=-3), dict(first=2**64), dict(seed=2**64),
])
def test_monte_carlo_refuses_draws_outside_64_bits(arguments):
    name = next(iter(arguments))
    with pytest.raises(ValueError, match=f"{name} must be from 0 to {UINT64_MAX}"):
        fz.monte_carlo(**{"count": 1, **arguments})


def test_the_last_draw_is_the_one_before_2_to_the_64():
    last = fz.monte_carlo(seed=UINT64_MAX, first=UINT64_MAX - 1, count=2)
    assert last[1] == fz.sample_Y_p(None, UINT64_MAX, UINT64_MAX)
    assert 0.2 < last[1] < 0.3
    assert scan.run(2, seed=UINT64_MAX, first=UINT64_MAX - 1).Y_p.tolist() == last.tolist()
    assert bbnrates.draw(UINT64_MAX, draws=2, first=UINT64_MAX - 1)[1].tolist() == \
        bbnrates.deviates(UINT64_MAX, UINT64_MAX).tolist()
    for past in (lambda: fz.monte_carlo(first=UINT64_MAX, count=2),
                 lambda: scan.run(2, first=UINT64_MAX),
                 lambda: bbnrates.draw(0, draws=2, first=UINT64_MAX)):
        with pytest.raises(ValueError, match=r"pass 2\*\*64 - 1"):
            past()


# 880 / 10 is 88 in binary too: a spread of exactly tau_n / 10
def test_a_spread_of_exactly_a_tenth_of_the_lifetime_is_accepted():
    checked = fz.check_lifetime(880, numpy.float32(88.0))
    assert checked == (880.0, 88.0) and [type(v) for v in checked] == [float, float]
    widest = fz.monte_carlo(seed=4, count=2, tau_n=880.0, tau_n_sigma=88.0)
    assert widest.tolist() == scan.run(2, seed=4, tau_n=880.0, tau_n_sigma=88.0).Y_p.tolist()
    assert widest[0] != fz.monte_carlo(seed=4, count=1, tau_n=880.0)[0]
    for past in (math.nextafter(88.0, 89.0), -5e-324):
        with pytest.raises(ValueError) as refused:
            fz.monte_carlo(seed=4, count=2, tau_n=880.0, tau_n_sigma=past)
        assert str(refused.value) == f"tau_n_sigma must be from 0 to tau_n / 10 = 88.0 s, not {past!r}"


def test_scan_from_the_shell_accepts_the_widest_spread(capsys):
    assert scan.main(["--samples", "2", "--seed", "4", "--tau-n", "880", "--tau-n-sigma", "88"]) == 0
    assert "tau_n = 880 s + 88 s x N(0, 1)" in capsys.readouterr().out


def test_no_draws_is_an_empty_matrix():
    assert bbnrates.draw(3, draws=0).shape == (0, bbnrates.RATE_SLOTS)
    assert bbnrates.draw(3, draws=0, first=UINT64_MAX).shape == (0, bbnrates.RATE_SLOTS)
    assert fz.monte_carlo(seed=3, first=UINT64_MAX, count=0).shape == (0,)
