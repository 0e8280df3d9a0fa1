# SPDX-License-Identifier: BSD-3-Clause
"""Monte Carlo sampling: the seeded deviates, the sampled rates over arrays,
the freeze-out run, and agreement with the bbnrates tool."""

import concurrent.futures
import csv
import io
import math
import os
import pathlib
import re
import subprocess
import sys

import numpy
import pytest

from support import REPOSITORY

import bbnrates
from bbnrates import RATE_SLOTS, scan
from bbnrates import freezeout as fz

TOOL = os.environ.get("BBNRATES_TOOL")
needs_tool = pytest.mark.skipif(not TOOL, reason="BBNRATES_TOOL does not name the built tool")


def tool(*arguments):
    done = subprocess.run([TOOL, *arguments], capture_output=True, text=True, check=False)
    assert done.returncode == 0, f"bbnrates {' '.join(arguments)}: {done.returncode} {done.stderr}"
    return done.stdout


# (seed, draw, entry, q): the same numbers as the tool's tests
FIXED = [(2024, 0, 0, 2.3886255984108016), (2024, 0, 1, 0.48015604640037923),
         (2024, 0, 2, -0.96049862781507866), (2024, 0, 3, -0.29192793240238962),
         (2024, 199, 0, -0.53730062719259297), (2024, 199, 1, 1.5346473403324912),
         (0, 0, 0, -1.8839083333524405), (0, 0, 100, 0.18799806618462711)]


@pytest.mark.parametrize("seed, index, entry, q", FIXED)
def test_fixed_draws_of_fixed_seeds(seed, index, entry, q):
    assert bbnrates.deviates(seed, index)[entry] == q


def test_a_matrix_is_its_draws_one_by_one():
    matrix = bbnrates.draw(2024, draws=3, first=198)
    assert matrix.shape == (3, RATE_SLOTS)
    assert matrix.tolist() == [bbnrates.deviates(2024, i).tolist() for i in (198, 199, 200)]
    assert bbnrates.draw(2024, first=199)[1] == 1.5346473403324912


@pytest.mark.parametrize("seed, index, exception", [(-1, 0, ValueError), (2**64, 0, ValueError),
                                                   (1.0, 0, TypeError), (0, -2, ValueError),
                                                   (0, 2**64, ValueError), (True, 0, TypeError)])
def test_seeds_and_indices_are_64_bit_integers(seed, index, exception):
    assert bbnrates.deviates(2**64 - 1, 2**64 - 1).shape == (RATE_SLOTS,)
    with pytest.raises(exception, match="seed" if index == 0 else "index"):
        bbnrates.deviates(seed, index)


T9S = [0.004, 0.08, 0.9, 1.3, 2.5, 9.9, 47.0]


@pytest.mark.parametrize("value, variant", [(1.0, "high"), (-1.0, "low"), (0.0, "central")])
def test_unit_deviates_are_the_variants(value, variant):
    q = numpy.full(RATE_SLOTS, value)
    assert bbnrates.rate_all_sampled(T9S, q).tolist() == bbnrates.rate_all(T9S, variant).tolist()
    sampled = numpy.array(bbnrates.rate_pn_sampled(T9S, 878.4, q))
    assert sampled.tolist() == numpy.array(bbnrates.rate_pn(T9S, 878.4, variant)).tolist()
    assert numpy.array(bbnrates.rate_pn_sampled(T9S, q=value)).tolist() == sampled.tolist()
    assert bbnrates.rate_weak_sampled(q).tolist() == bbnrates.rate_weak(variant).tolist()
    # one vector as a list of numbers, on a number: the same rates
    assert bbnrates.rate_all_sampled(2.5, q.tolist()).tolist() == \
        bbnrates.rate_all(2.5, variant).tolist()
    rows = numpy.array([q, numpy.full(RATE_SLOTS, 0.25)])  # a vector of deviates per draw
    assert bbnrates.rate_weak_sampled(rows).tolist() == \
        [bbnrates.rate_weak_sampled(row).tolist() for row in rows]
    sampled = bbnrates.bdf_rates_sampled(T9S, T9S, 879.4, q, scale_flags=5, scale=1.7)
    plain = bbnrates.bdf_rates(T9S, T9S, 879.4, variant, scale_flags=5, scale=1.7)
    assert [v.tolist() for v in sampled] == [v.tolist() for v in plain]


def test_draws_come_first_in_the_shape_and_each_is_its_own_call():
    q = bbnrates.draw(5, draws=4)
    grid = numpy.array([[0.3, 1.0], [2.0, 8.0]])
    vectors = bbnrates.rate_all_sampled(grid, q)
    assert vectors.shape == (4, 2, 2, RATE_SLOTS)
    assert vectors[2, 1, 0].tolist() == bbnrates.rate_all_sampled(2.0, q[2]).tolist()
    forward, reverse = bbnrates.bdf_rates_sampled(grid, grid, 879.4, q)
    assert forward.shape == reverse.shape == (4, 2, 2, RATE_SLOTS)
    assert forward[3, 0, 1].tolist() == bbnrates.bdf_rates_sampled(1.0, 1.0, 879.4, q[3])[0].tolist()
    f1, _ = bbnrates.rate_pn_sampled(grid, 880.0, q)
    assert f1.shape == (4, 2, 2)
    assert f1[1, 1, 1] == bbnrates.rate_pn_sampled(8.0, 880.0, q[1][1])[0]


@pytest.mark.parametrize("q", [0.37, -2.5, 8.5, 1.0, -1.0])
def test_slot_1_deviate_is_a_power_of_the_variant_factor(q):
    central = bbnrates.rate_pn(2.0, 879.4)
    factor = 1.0006**q if q > 0 else 0.9994 ** (-q)
    assert bbnrates.rate_pn_sampled(2.0, 879.4, q) == (factor * central[0], factor * central[1])


@pytest.mark.parametrize("bad, exception", [(numpy.zeros(100), ValueError), ([], ValueError),
                                            (numpy.full(RATE_SLOTS, math.nan), ValueError),
                                            ("q", TypeError)])
def test_deviate_vectors_have_a_slot_each(bad, exception):
    with pytest.raises(exception, match="q"):
        bbnrates.rate_all_sampled(1.0, bad)


def test_freezeout_run_gives_the_milestones_in_order():
    run = fz.freezeout()
    assert fz.freezeout(bbnrates.bundled_table()) == run  # a path names the table too
    assert [m.T9 for m in run.milestones] == [10.0, 3.0, 1.3, 1.0, 0.87]
    assert run.start.T9 == pytest.approx(100.0)
    assert run.Y_p == 2.0 * run.milestones[-1].X_n
    assert 0.24 < run.Y_p < 0.26
    faster = fz.freezeout(tau_n=870.0)
    assert faster.Y_p < run.Y_p  # a shorter lifetime leaves fewer neutrons


def test_monte_carlo_is_the_same_bits_for_every_thread_count_and_split():
    serial = fz.monte_carlo(seed=11, first=3, count=40, tau_n_sigma=0.5, threads=1)
    for threads in (2, 7, 0):
        assert fz.monte_carlo(seed=11, first=3, count=40, tau_n_sigma=0.5,
                              threads=threads).tolist() == serial.tolist()
    parts = [fz.monte_carlo(seed=11, first=3 + k, count=1, tau_n_sigma=0.5) for k in range(40)]
    assert numpy.concatenate(parts).tolist() == serial.tolist()
    one = fz.sample_Y_p(None, 11, 10, tau_n_sigma=0.5)
    assert one == serial[7] and type(one) is float  # a Python float, not a numpy scalar


@pytest.mark.parametrize("arguments, exception, name", [
    (dict(tau_n=math.nan), ValueError, "tau_n must"),
    (dict(tau_n=-1.0), ValueError, "tau_n must"),
    (dict(tau_n_sigma=88.0), ValueError, "tau_n_sigma"),
    (dict(count=2**31), ValueError, "count"),
    (dict(count=1.0), TypeError, "count"),
    (dict(threads=-1), ValueError, "threads"),
    (dict(seed="7"), TypeError, "seed"),
    (dict(first=2**64 - 1, count=2), ValueError, "2\\*\\*64"),
    (dict(history="no-such-table.txt"), FileNotFoundError, "no-such-table.txt"),
    (dict(history=pathlib.Path("table.txt")), FileNotFoundError, "table.txt"),
    (dict(history=42), TypeError, "history must be None, a bundled name .* not int"),
])
def test_monte_carlo_refuses_bad_arguments_by_name(arguments, exception, name):
    with pytest.raises(exception, match=name):
        fz.monte_carlo(**{"count": 3, **arguments})


def test_statistics_are_summed_in_order():
    values = [0.25, 0.2501, 0.2499, 0.2502]
    found = fz.statistics(values)
    mean = math.fsum(values) / 4
    assert found.mean == pytest.approx(mean, rel=1e-15)
    deviation = math.sqrt(math.fsum((y - mean) ** 2 for y in values) / 3)
    assert found.standard_deviation == pytest.approx(deviation, rel=1e-12)
    assert found.standard_error == found.standard_deviation / 2.0
    assert fz.statistics([0.3]).standard_deviation == 0.0
    with pytest.raises(ValueError, match="at least one"):
        fz.statistics([])


@needs_tool
def test_draw_of_a_seed_gives_the_tools_rates():
    text = tool("rates", "--T9", "0.5,2", "--draw", "2024", "--tau-n", "880", "--format", "csv")
    rows = list(csv.reader(io.StringIO(text)))
    q = bbnrates.deviates(2024, 0)
    assert len(rows) == 3
    for row in rows[1:]:
        T9 = float(row[0])
        forward, reverse = bbnrates.rate_pn_sampled(T9, 880.0, q)
        vector = list(bbnrates.rate_weak_sampled(q))[:12] + list(bbnrates.rate_all_sampled(T9, q))[12:]
        assert [float(cell) for cell in row] == [T9, forward, reverse] + vector[2:]


@needs_tool
@pytest.mark.parametrize("samples, seed, tau_n, tau_n_sigma", [
    ("30", "7", "879.4", "0.6"), ("1", "3", "879.4", "0"), ("200", "2024", "885.5", "0")])
def test_the_module_prints_the_tools_lines(samples, seed, tau_n, tau_n_sigma):
    table = bbnrates.bundled_table()
    arguments = [table, "--samples", samples, "--seed", seed, "--tau-n", tau_n,
                 "--tau-n-sigma", tau_n_sigma]
    printed = tool("freezeout", *arguments)
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    module = subprocess.run([sys.executable, "-m", "bbnrates.scan", *arguments], env=environment,
                            capture_output=True, text=True, timeout=120)
    assert module.returncode == 0, module.stderr
    assert module.stdout == printed
    assert len(printed.splitlines()) == 6


@pytest.fixture(scope="module")
def serial_scan():
    return scan.run(24, seed=5, tau_n_sigma=0.4, chunk_size=5)


def test_pool_threads_and_library_threads_give_the_serial_numbers(serial_scan):
    pooled = scan.run(24, seed=5, tau_n_sigma=0.4, chunk_size=5, processes=2)
    with concurrent.futures.ThreadPoolExecutor(3) as threads:
        threaded = scan.run(24, seed=5, tau_n_sigma=0.4, chunk_size=7, executor=threads)
    in_one_call = scan.run(24, seed=5, tau_n_sigma=0.4, threads=4)
    for other in (pooled, threaded, in_one_call):
        assert other.Y_p.tolist() == serial_scan.Y_p.tolist()
        assert other[2:] == serial_scan[2:]


def test_a_sample_depends_on_its_index_alone(serial_scan):
    later = scan.run(4, seed=5, tau_n_sigma=0.4, first=20, chunk_size=3)
    assert later.Y_p.tolist() == serial_scan.Y_p[20:].tolist()
    assert later.first == 20
    assert 0.245 < serial_scan.mean < 0.26


@pytest.mark.parametrize("arguments, exception, message", [
    ({"samples": 0}, ValueError, "samples"),
    ({"samples": 3, "tau_n_sigma": 88.0}, ValueError, "tau_n / 10"),
    ({"samples": 3, "tau_n": math.nan}, ValueError, "tau_n must be finite and positive"),
    ({"samples": 3, "processes": 2, "executor": object()}, ValueError, "at most one"),
    ({"samples": 3, "seed": -4}, ValueError, "seed"),
    ({"samples": 3, "first": -1}, ValueError, "first"),
    ({"samples": 3, "chunk_size": 0}, ValueError, "chunk_size"),
    ({"samples": 2.0}, TypeError, "samples"),
    ({"samples": 3, "processes": 0}, ValueError, "processes"),
    ({"samples": "3"}, TypeError, "samples"),
])
def test_scan_refuses_bad_arguments_by_name(arguments, exception, message):
    with pytest.raises(exception, match=re.escape(message)):
        scan.run(**arguments)
