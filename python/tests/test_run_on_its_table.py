# SPDX-License-Identifier: BSD-3-Clause
"""A run through a thermal history uses that table, whichever table was
loaded last."""

import bbnrates
from bbnrates import freezeout as fz
from bbnrates import ThermalHistory


def test_each_run_uses_the_table_it_is_given(tmp_path):
    lines = open(bbnrates.bundled_table()).read().splitlines(keepends=True)
    cooler = tmp_path / "from_T9_6.txt"
    cooler.write_text("".join(lines[300:]))  # starts near T9 = 6.4, after T9 = 10
    standard, later = ThermalHistory(), ThermalHistory(str(cooler))
    assert len(fz.freezeout(later).milestones) == len(fz.freezeout(standard).milestones) - 1
    first = fz.freezeout(standard).Y_p, fz.monte_carlo(standard, seed=5, count=2).tolist()
    second = fz.freezeout(later).Y_p, fz.monte_carlo(later, seed=5, count=2).tolist()
    assert first != second
    # each again, the other loaded last
    assert (fz.freezeout(standard).Y_p, fz.monte_carlo(standard, seed=5, count=2).tolist()) == first
    assert (fz.freezeout(later).Y_p, fz.monte_carlo(later, seed=5, count=2).tolist()) == second
