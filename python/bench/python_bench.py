# SPDX-License-Identifier: BSD-3-Clause
"""Speed of the Python package beside the library's C calls made through
ctypes, in one run, by hand (not a test):

    /usr/bin/python3 python/bench/python_bench.py [--dask]

  scalar calls      each public function on numbers, beside the bare C call
                    of the same work on buffers made beforehand; the goal is
                    at most 2 us more than the C call
  one-point arrays  the same with a one-element array (and a deviate
                    vector); the goal is at most 5 us more than the C call
  arrays of 1e5     one call on 1e5 points beside the library's batch call
                    on the same points into new output arrays, as the Python
                    call returns new ones (both then pay for fresh pages);
                    the goal is a ratio of at most 1.2
  figures           each figure of bbnrates.plot drawn and saved as a PNG;
                    the goal is at most 3 s
  Monte Carlo       2000 draws in process, on one thread and on the default
                    threads; with --dask, 1e4 draws on 4 local Dask workers

Each time is the fastest of several repeats, the two sides of a row taken
in turn, so a machine whose speed drifts moves both.  A row over its goal
is marked (missed).
"""

import ctypes
import os
import shutil
import sys
import tempfile
import time
import timeit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import numpy  # noqa: E402

import bbnrates  # noqa: E402
from bbnrates import freezeout, scan  # noqa: E402

SLOTS = bbnrates.RATE_SLOTS
POINTS = 100_000
SCALAR_GOAL_US = 2.0
ONE_POINT_GOAL_US = 5.0
BATCH_GOAL_RATIO = 1.2


def best(call, number, repeat=7):
    return min(timeit.repeat(call, number=number, repeat=repeat)) / number


def paired(python, c, number, rounds=3):
    """The fastest time of each side over rounds taken in turn."""
    times_python, times_c = [], []
    for _ in range(rounds):
        times_python.append(best(python, number))
        times_c.append(best(c, number))
    return min(times_python), min(times_c)


def pointer(array):
    return array.ctypes.data_as(ctypes.POINTER(ctypes.c_double))


def figures(folder):
    """Each figure drawn and saved, in a folder removed afterwards."""
    from bbnrates import plot

    print("-- figures, drawn and saved")
    try:
        start = time.perf_counter()
        plot.plot_rates(os.path.join(folder, "warm-up.png"), [12])
        print(f"{'first figure of a process (imports, fonts)':40s} "
              f"{time.perf_counter() - start:8.2f} s")
        for name, draw in (("rates page 12-23", lambda p: plot.plot_rates(p)),
                           ("rate of slot 19", lambda p: plot.plot_rate(19).figure.savefig(p)),
                           ("n<->p rates", plot.plot_np_rates),
                           ("freeze-out", plot.plot_freezeout),
                           ("Y_p of a 1000-draw scan", plot.plot_scan),
                           ("thermal history", plot.plot_history)):
            start = time.perf_counter()
            draw(os.path.join(folder, "figure.png"))
            took = time.perf_counter() - start
            print(f"{name:40s} {took:8.2f} s  <= 3 s{'' if took <= 3.0 else ' (missed)'}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    lib = bbnrates.library()
    vector = (ctypes.c_double * SLOTS)
    f, r, q_c = vector(), vector(), vector()
    y = ctypes.c_double()
    x = ctypes.c_double(1.0)
    history = bbnrates.ThermalHistory()
    q = bbnrates.draw(7)
    q_c[:] = q.tolist()
    one = numpy.array([1.0])
    t_one = numpy.array([10.0])
    mev = bbnrates.MEV_PER_T9

    scalar = [
        ("rate_pn(1.0)", lambda: bbnrates.rate_pn(1.0),
         lambda: lib.rate_pn_many(0, 1, x, None, 879.4, y, y, None, 0)),
        ("rate_weak()", lambda: bbnrates.rate_weak(), lambda: lib.rate_weak(0, f)),
        ("rate_all(1.0)", lambda: bbnrates.rate_all(1.0), lambda: lib.rate_all(0, f, 1.0)),
        ("bdf_rates(1.0, 1.0)", lambda: bbnrates.bdf_rates(1.0, 1.0),
         lambda: lib.bdf_rates(0, 0, f, r, 1.0, 1.0, 879.4, 1.0)),
        ("rate_pn_enu(1.0, 1.0, process=1)", lambda: bbnrates.rate_pn_enu(1.0, 1.0, process=1),
         lambda: lib.rate_pn_enu_checked(1, 100, 1.0, 1.0, 0.0, y, None, 0)),
        ("rate_pn_sampled(1.0, q=0.5)", lambda: bbnrates.rate_pn_sampled(1.0, q=0.5),
         lambda: lib.rate_pn_sampled_many(0.5, 1, x, None, 879.4, y, y, None, 0)),
        ("history.time(1.0)", lambda: history.time(1.0),
         lambda: lib.interp_cosmo_data_checked(1, 0, mev, y, None, 0)),
        ("history.temperature(10.0)", lambda: history.temperature(10.0),
         lambda: lib.interp_cosmo_data_checked(0, 1, 10.0, y, None, 0)),
        ("draw(7)", lambda: bbnrates.draw(7), lambda: lib.draw_deviates(7, 0, f, None, 0)),
    ]
    one_point = [
        ("rate_pn([1.0])", lambda: bbnrates.rate_pn(one),
         lambda: lib.rate_pn_many(0, 1, x, None, 879.4, y, y, None, 0)),
        ("rate_all([1.0])", lambda: bbnrates.rate_all(one), lambda: lib.rate_all(0, f, 1.0)),
        ("bdf_rates([1.0], [1.0])", lambda: bbnrates.bdf_rates(one, one),
         lambda: lib.bdf_rates(0, 0, f, r, 1.0, 1.0, 879.4, 1.0)),
        ("rate_pn_enu([1.0], [1.0], process=1)",
         lambda: bbnrates.rate_pn_enu(one, one, process=1),
         lambda: lib.rate_pn_enu_checked(1, 100, 1.0, 1.0, 0.0, y, None, 0)),
        ("history.temperature([10.0])", lambda: history.temperature(t_one),
         lambda: lib.interp_cosmo_data_checked(0, 1, 10.0, y, None, 0)),
        ("rate_pn_sampled(1.0, q=q)", lambda: bbnrates.rate_pn_sampled(1.0, q=q),
         lambda: lib.rate_pn_sampled_many(q[1], 1, x, None, 879.4, y, y, None, 0)),
        ("rate_weak_sampled(q)", lambda: bbnrates.rate_weak_sampled(q),
         lambda: lib.rate_weak_sampled(q_c, f)),
        ("rate_all_sampled(1.0, q)", lambda: bbnrates.rate_all_sampled(1.0, q),
         lambda: lib.rate_all_sampled(q_c, f, 1.0)),
        ("rate_all_sampled([1.0], q)", lambda: bbnrates.rate_all_sampled(one, q),
         lambda: lib.rate_all_sampled(q_c, f, 1.0)),
        ("bdf_rates_sampled(1.0, 1.0, q=q)", lambda: bbnrates.bdf_rates_sampled(1.0, 1.0, q=q),
         lambda: lib.bdf_rates_sampled(q_c, 0, f, r, 1.0, 1.0, 879.4, 1.0)),
    ]

    T9 = numpy.logspace(-1.5, 1.5, POINTS)
    times = numpy.logspace(-1, 4, POINTS)
    def new(*shape):  # the C host's outputs, made for each call
        return pointer(numpy.empty(shape))

    T9_table = T9[T9 < 99.0]  # the bundled table starts at T9 = 100
    T9_table_mev = T9_table * mev
    p = pointer
    batch = [
        ("rate_pn", lambda: bbnrates.rate_pn(T9),
         lambda: lib.rate_pn_many(0, POINTS, p(T9), None, 879.4, new(POINTS), new(POINTS),
                                  None, 0)),
        ("rate_all", lambda: bbnrates.rate_all(T9),
         lambda: lib.rate_all_many(0, POINTS, p(T9), new(POINTS, SLOTS))),
        ("bdf_rates", lambda: bbnrates.bdf_rates(T9, T9),
         lambda: lib.bdf_rates_many(0, 0, POINTS, p(T9), p(T9), 879.4, 1.0, new(POINTS, SLOTS),
                                    new(POINTS, SLOTS), None, 0)),
        ("rate_pn_enu", lambda: bbnrates.rate_pn_enu(T9, T9, process=1),
         lambda: lib.rate_pn_enu_many(1, 100, POINTS, p(T9), p(T9), 0.0, new(POINTS), None, 0)),
        ("history.temperature", lambda: history.temperature(times),
         lambda: lib.interp_cosmo_data_many(0, 1, POINTS, p(times), new(POINTS), None, 0)),
        ("history.time", lambda: history.time(T9_table),
         lambda: lib.interp_cosmo_data_many(1, 0, T9_table.size, p(T9_table_mev),
                                            new(T9_table.size), None, 0)),
        ("rate_pn_sampled", lambda: bbnrates.rate_pn_sampled(T9, q=q),
         lambda: lib.rate_pn_sampled_many(q[1], POINTS, p(T9), None, 879.4, new(POINTS),
                                          new(POINTS), None, 0)),
        ("rate_all_sampled", lambda: bbnrates.rate_all_sampled(T9, q),
         lambda: lib.bdf_rates_sampled_many(q_c, 0, POINTS, p(T9), p(T9), 879.4, 1.0,
                                            new(POINTS, SLOTS), new(POINTS, SLOTS), None, 0)),
        ("bdf_rates_sampled", lambda: bbnrates.bdf_rates_sampled(T9, T9, q=q),
         lambda: lib.bdf_rates_sampled_many(q_c, 0, POINTS, p(T9), p(T9), 879.4, 1.0,
                                            new(POINTS, SLOTS), new(POINTS, SLOTS), None, 0)),
    ]

    print(f"{'call':40s} {'Python':>10s} {'C':>10s} {'more':>10s}  goal")
    for title, rows, goal in (("scalar calls", scalar, SCALAR_GOAL_US),
                              ("one-point arrays", one_point, ONE_POINT_GOAL_US)):
        print(f"-- {title}")
        for name, python, c in rows:
            python_time, c_time = paired(python, c, 5000)
            more = (python_time - c_time) * 1e6
            missed = "" if more <= goal else " (missed)"
            print(f"{name:40s} {python_time * 1e6:8.2f}us {c_time * 1e6:8.2f}us "
                  f"{more:8.2f}us  <= {goal:g} us{missed}")
    print(f"-- arrays of {POINTS} points: per element")
    for name, python, c in batch:
        python_time, c_time = paired(python, c, 1, rounds=2)
        ratio = python_time / c_time
        missed = "" if ratio <= BATCH_GOAL_RATIO else " (missed)"
        print(f"{name:40s} {python_time / POINTS * 1e9:8.1f}ns {c_time / POINTS * 1e9:8.1f}ns "
              f"{ratio:9.3f}x  <= {BATCH_GOAL_RATIO:g}x{missed}")

    for threads, label in ((1, "one thread"), (None, "the default threads")):
        extra = {} if threads is None else {"threads": threads}
        start = time.perf_counter()
        scan.run(2000, seed=7, tau_n_sigma=0.6, **extra)
        print(f"Monte Carlo 2000 draws in process, {label}: "
              f"{time.perf_counter() - start:.3f} s")
    start = time.perf_counter()
    freezeout.freezeout()
    print(f"one freeze-out run: {(time.perf_counter() - start) * 1e3:.2f} ms")

    figures(tempfile.mkdtemp(prefix="bbnrates-bench-"))

    if "--dask" in sys.argv:
        from dask.distributed import Client, LocalCluster

        with LocalCluster(n_workers=4, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None) as cluster, Client(cluster) as client:
            scan.run(100, seed=7, client=client)  # workers load the table
            start = time.perf_counter()
            scan.run(10000, seed=7, tau_n_sigma=0.6, client=client)
            print(f"Monte Carlo 1e4 draws, 4 Dask workers: {time.perf_counter() - start:.3f} s")


if __name__ == "__main__":
    main()
