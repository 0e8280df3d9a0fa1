"""Speed of the Python package beside the library's C calls, by hand (not a
test): python3 python/bench/python_bench.py [--dask]

  scalar rate_all        Python bbnrates.rate_all(1.0) and the bare C call
  arrays of 1e5 points   rate_pn, bdf_rates, ThermalHistory.temperature and
                         rate_pn_enu, each one call
  Monte Carlo            2000 draws serially (one library thread); with
                         --dask, 1e4 draws on 4 local Dask workers
"""

import ctypes
import os
import sys
import time
import timeit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import numpy  # noqa: E402

import bbnrates  # noqa: E402
from bbnrates import scan  # noqa: E402


def best(statement, number, repeat=5):
    return min(timeit.repeat(statement, number=number, repeat=repeat)) / number


def main():
    lib = bbnrates.library()
    vector = (ctypes.c_double * 101)()
    c_call = lib.rate_all
    python = best(lambda: bbnrates.rate_all(1.0), 20000)
    bare = best(lambda: c_call(0, vector, 1.0), 20000)
    print(f"rate_all scalar: Python {python * 1e6:.2f} us, ctypes C call {bare * 1e6:.2f} us, "
          f"difference {(python - bare) * 1e6:.2f} us")

    T9 = numpy.logspace(-1.5, 1.5, 100000)
    history = bbnrates.ThermalHistory()
    times = numpy.logspace(-1, 4, 100000)
    for name, call in [("rate_pn", lambda: bbnrates.rate_pn(T9)),
                       ("bdf_rates", lambda: bbnrates.bdf_rates(T9, T9)),
                       ("temperature", lambda: history.temperature(times)),
                       ("rate_pn_enu", lambda: bbnrates.rate_pn_enu(T9, T9, process=1))]:
        print(f"{name} on 1e5 points: {best(call, 1, 3) * 1e3:.1f} ms")

    start = time.perf_counter()
    scan.run(2000, seed=7, tau_n_sigma=0.6, threads=1)
    print(f"Monte Carlo 2000 draws, one thread: {time.perf_counter() - start:.3f} s")

    if "--dask" in sys.argv:
        from dask.distributed import Client, LocalCluster

        with LocalCluster(n_workers=4, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None) as cluster, Client(cluster) as client:
            scan.run(100, seed=7, client=client)  # workers load the table
            start = time.perf_counter()
            scan.run(10000, seed=7, tau_n_sigma=0.6, client=client, chunk_size=2500)
            print(f"Monte Carlo 1e4 draws, 4 Dask workers: {time.perf_counter() - start:.3f} s")


if __name__ == "__main__":
    main()
