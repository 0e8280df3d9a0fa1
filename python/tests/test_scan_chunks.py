# SPDX-License-Identifier: BSD-3-Clause
"""How a scan is cut for the workers that run it: by default a few chunks of
consecutive draws per worker thread on an executor or a cluster, none larger
than MAX_CHUNK_SIZE (all draws in one call when run here), of the size asked
for otherwise, and a pool of fresh interpreters that load the table
themselves."""

import concurrent.futures
import os
import shutil

import pytest

import bbnrates
from bbnrates import scan


class RecordingExecutor(concurrent.futures.ThreadPoolExecutor):
    """An executor that keeps the (start, stop) of every chunk it is given."""

    def __init__(self):
        super().__init__(2)
        self.chunks = []

    def map(self, fn, *iterables, **options):
        draws, starts, stops = (list(each) for each in iterables)
        self.chunks += list(zip(starts, stops))
        return super().map(fn, draws, starts, stops, **options)


class RecordingClient:
    """A stand-in for a Dask client: map runs each chunk here, gather hands
    the results back."""

    def __init__(self):
        self.chunks = []

    def nthreads(self):
        return {"tcp://a": 2, "tcp://b": 1}  # three worker threads, as the executor below

    def map(self, fn, draws, starts, stops):
        self.chunks += list(zip(starts, stops))
        return [fn(*chunk) for chunk in zip(draws, starts, stops)]

    def gather(self, futures):
        return list(futures)


def cut(first, samples, size):
    return [(start, min(start + size, first + samples))
            for start in range(first, first + samples, size)]


@pytest.mark.parametrize("way", [RecordingExecutor, RecordingClient])
@pytest.mark.parametrize("samples, first, chunk_size, largest, chunks", [
    (60, 0, None, 5000, cut(0, 60, 5)),   # 4 chunks for each of 3 threads
    (25, 7, None, 5000, cut(7, 25, 3)),
    (60, 0, None, 4, cut(0, 60, 4)),      # none larger than MAX_CHUNK_SIZE
    (10, 100, 4, 5000, [(100, 104), (104, 108), (108, 110)]),
])
def test_chunks_of_an_executor_or_a_cluster(monkeypatch, way, samples, first, chunk_size,
                                            largest, chunks):
    monkeypatch.setattr(scan.os, "cpu_count", lambda: 3)
    monkeypatch.setattr(scan, "MAX_CHUNK_SIZE", largest)
    runner = way()
    key = "executor" if way is RecordingExecutor else "client"
    result = scan.run(samples, seed=3, first=first, chunk_size=chunk_size, tau_n_sigma=0.2,
                      **{key: runner})
    assert runner.chunks == chunks
    here = scan.run(samples, seed=3, first=first, tau_n_sigma=0.2)
    assert result.Y_p.tolist() == here.Y_p.tolist()
    assert result[2:] == here[2:]
    if key == "executor":
        runner.shutdown()


def test_pool_workers_are_fresh_interpreters_that_load_the_table(tmp_path):
    table = tmp_path / "history.txt"
    shutil.copyfile(bbnrates.bundled_table(), table)
    scan.run(4, seed=9, path=str(table))  # this process loads the table
    os.remove(table)
    # a forked worker would have this process's table; a fresh one finds no file
    with pytest.raises(FileNotFoundError, match="No such file or directory"):
        scan.run(4, seed=9, path=str(table), chunk_size=2, processes=2)
