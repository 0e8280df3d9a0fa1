# SPDX-License-Identifier: BSD-3-Clause
"""The scan's ways of running: the same 200 draws serially, on a local pool
of two processes and on a local Dask cluster of two worker processes give
the same numbers, to the bit; and the module runs from the shell."""

import concurrent.futures
import os
import subprocess
import sys
import warnings

import pytest

from support import REPOSITORY

from bbnrates import scan

DRAWS = dict(samples=200, seed=20240917, tau_n_sigma=0.6, chunk_size=16)


def test_serial_pool_and_dask_cluster_agree_exactly():
    distributed = pytest.importorskip("dask.distributed")
    serial = scan.run(**DRAWS)
    pooled = scan.run(**DRAWS, processes=2)
    # worker processes of their own, each loading the table itself; the
    # scheduler and the workers listen on the loopback interface only
    with warnings.catch_warnings():
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="tornado")
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            clustered = scan.run(**DRAWS, client=client)
            workers = client.run(lambda: __import__("os").getpid())
    assert len(set(workers.values())) == 2
    assert len(serial.Y_p) == 200
    for other in (pooled, clustered):
        assert other.Y_p.tolist() == serial.Y_p.tolist()
        assert other[2:] == serial[2:]


def test_module_runs_from_the_shell_without_warnings():
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    run = subprocess.run([sys.executable, "-W", "error", "-m", "bbnrates.scan", "--samples", "20",
                          "--seed", "7", "--tau-n-sigma", "0.6", "--jobs", "2"],
                         env=environment, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stderr == ""
    expected = scan.run(20, seed=7, tau_n_sigma=0.6)
    assert f"mean Y_p = {scan.shortest(expected.mean)}" in run.stdout.splitlines()


def test_module_blames_the_argument_it_refuses():
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    run = subprocess.run([sys.executable, "-m", "bbnrates.scan", "--samples", "3", "--tau-n", "nan"],
                         env=environment, capture_output=True, text=True, timeout=120)
    assert run.returncode == 2
    assert run.stderr == "python3 -m bbnrates.scan: tau_n must be finite and positive, not nan s\n"


class LocalClient:
    """Stands in for a dask.distributed client: runs the chunks here, and
    records them; `missing` makes the workers lack a module."""

    def __init__(self, nthreads, missing=None):
        self.worker_threads, self.missing, self.chunks = nthreads, missing, []

    def nthreads(self):
        return self.worker_threads

    def map(self, function, *columns):
        self.chunks = [(start, stop) for _, start, stop in zip(*columns)]
        return [function(*arguments) for arguments in zip(*columns)]

    def gather(self, futures):
        if self.missing:
            raise ModuleNotFoundError(f"No module named '{self.missing}'", name=self.missing)
        return futures


@pytest.mark.parametrize("samples, threads, chunks", [(200, {"a": 2, "b": 2}, 16),
                                                      (40, {"a": 1}, 4),
                                                      (120, {"a": 1}, 6),
                                                      (3, {"a": 8, "b": 8}, 3)])
def test_a_cluster_gets_a_few_bounded_chunks_per_worker_thread(samples, threads, chunks,
                                                                monkeypatch):
    monkeypatch.setattr(scan, "MAX_CHUNK_SIZE", 20)  # the bound, on a scale quick to run
    client = LocalClient(threads)
    result = scan.run(samples, seed=3, client=client)
    assert len(client.chunks) == chunks
    assert all(0 < stop - start <= scan.MAX_CHUNK_SIZE for start, stop in client.chunks)
    assert [start for start, _ in client.chunks][0] == 0 and client.chunks[-1][1] == samples
    assert result.Y_p.tolist() == scan.run(samples, seed=3).Y_p.tolist()


def test_a_worker_without_the_package_is_told_what_to_install():
    with pytest.raises(RuntimeError, match="a worker cannot import bbnrates .*install the package"):
        scan.run(20, client=LocalClient({"a": 1}, missing="bbnrates"))
    with pytest.raises(ModuleNotFoundError):  # what the package does not need stays as it is
        scan.run(20, client=LocalClient({"a": 1}, missing="pandas"))


def test_a_pool_of_two_gets_more_than_one_chunk_each():
    class Recording(concurrent.futures.ThreadPoolExecutor):
        def map(self, function, *columns):
            self.chunks = len(columns[0])
            return super().map(function, *columns)

    with Recording(2) as executor:
        scan.run(100, seed=3, executor=executor)
    assert executor.chunks >= 2 * scan.CHUNKS_PER_WORKER


def test_a_scan_runs_on_the_table_it_is_given():
    import bbnrates
    from bbnrates import history

    precise = history.bundled_table("precise")
    on_precise = scan.run(20, seed=5, tau_n_sigma=0.6, path=precise)
    expected = bbnrates.freezeout.monte_carlo(bbnrates.ThermalHistory(precise), 5, 0, 20,
                                              tau_n_sigma=0.6)
    assert on_precise.Y_p.tolist() == list(expected)
    assert on_precise.Y_p.tolist() != scan.run(20, seed=5, tau_n_sigma=0.6).Y_p.tolist()
