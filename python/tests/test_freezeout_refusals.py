# SPDX-License-Identifier: BSD-3-Clause
"""The freeze-out never reports a number that is not one: a table from cold
to hot runs forward in time, arguments that make no rates are refused with
ValueError, and the library's thread cap holds in the package too."""

import math

import pytest

import bbnrates
from bbnrates import freezeout as fz
from bbnrates import scan


@pytest.fixture(scope="module")
def cold_to_hot(tmp_path_factory):
    with open(bbnrates.history.bundled_table()) as table:
        lines = table.readlines()
    path = tmp_path_factory.mktemp("cold_to_hot") / "cold_to_hot.txt"
    path.write_text("".join(reversed(lines)))
    return str(path)


def test_a_table_from_cold_to_hot_runs_forward_in_time(cold_to_hot):
    forward = fz.freezeout()
    backward = fz.freezeout(bbnrates.ThermalHistory(cold_to_hot))
    assert [m.T9 for m in backward.milestones] == [m.T9 for m in forward.milestones]
    assert backward.Y_p == pytest.approx(forward.Y_p, rel=1e-9)
    samples = fz.monte_carlo(bbnrates.ThermalHistory(cold_to_hot), seed=3, count=4,
                             tau_n_sigma=1.0)
    assert samples.tolist() == pytest.approx(fz.monte_carlo(seed=3, count=4, tau_n_sigma=1.0)
                                             .tolist(), rel=1e-9)
    found = scan.run(4, seed=3, tau_n_sigma=1.0, path=cold_to_hot)
    assert math.isfinite(found.mean)


def test_a_track_from_cold_to_hot_stops_at_every_point(cold_to_hot):
    forward = fz.track(points=20)
    backward = fz.track(bbnrates.ThermalHistory(cold_to_hot), points=20)
    assert backward.T9.shape == forward.T9.shape == (22,)
    assert backward.T9.tolist() == pytest.approx(forward.T9.tolist(), rel=1e-12)
    assert backward.X_n.tolist() == pytest.approx(forward.X_n.tolist(), rel=1e-9)


@pytest.mark.parametrize("arguments, message", [
    (dict(factor_pn=-1.0), "freezeout_run: factor_pn = -1 is not a finite number of 0 or more."),
    (dict(factor_np=-0.5), "freezeout_run: factor_np = -0.5 is not a finite number of 0 or more."),
    (dict(tau_n=1e-307),
     "freezeout_run: the neutron fraction comes out as -nan at T9 = 10 (t = 1.00808 s): the "
     "lifetime, the factors or the table's times are beyond what the run can integrate."),
])
def test_runs_that_make_no_numbers_are_refused(arguments, message):
    with pytest.raises(ValueError) as refused:
        fz.freezeout(**arguments)
    assert str(refused.value) == message


def test_thread_counts_are_capped_at_1024():
    assert fz.MAX_THREADS == 1024
    assert fz.monte_carlo(count=2, threads=1024).tolist() == fz.monte_carlo(count=2).tolist()
    with pytest.raises(ValueError, match="threads"):
        fz.monte_carlo(count=2, threads=1025)
    with pytest.raises(ValueError, match="threads"):
        scan.run(2, threads=1025)
    with pytest.raises(ValueError, match="processes"):
        scan.run(2, processes=1025)


@pytest.fixture(scope="module")
def partial_tables(tmp_path_factory):
    """The bundled table cut to its hot rows (T9 100 to 2.5) and to its cold
    ones (T9 0.4 to 0.01): neither covers the run."""
    with open(bbnrates.history.bundled_table()) as table:
        lines = table.readlines()
    folder = tmp_path_factory.mktemp("partial_tables")
    tables = {}
    for name, rows in (("hot", lines[:400]), ("cold", lines[600:])):
        tables[name] = folder / f"{name}.txt"
        tables[name].write_text("".join(rows))
    return tables


BEFORE_THE_TABLE = "Could not find i such that x is between x[i] and x[i+1]"
PAST_THE_TABLE = "Cannot perform interpolation: index out of range for x = 7.497e-02."


@pytest.mark.parametrize("run, table, message", [
    (lambda history: fz.freezeout(history), "hot", BEFORE_THE_TABLE),
    (lambda history: fz.track(history), "hot", BEFORE_THE_TABLE),
    (lambda history: fz.monte_carlo(history, count=2), "hot", BEFORE_THE_TABLE),
    (lambda history: fz.freezeout(history), "cold", PAST_THE_TABLE),
    (lambda history: fz.track(history), "cold", None),  # refused before a lookup
    (lambda history: fz.monte_carlo(history, count=2), "cold", PAST_THE_TABLE),
], ids=["freezeout-hot", "track-hot", "monte_carlo-hot", "freezeout-cold", "track-cold",
        "monte_carlo-cold"])
def test_a_table_that_does_not_cover_the_run_is_a_value_error(partial_tables, run, table, message):
    with pytest.raises(ValueError) as refused:
        run(bbnrates.ThermalHistory(str(partial_tables[table])))
    assert type(refused.value) is ValueError
    if message is not None:
        assert str(refused.value) == message
