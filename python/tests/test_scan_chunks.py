"""How a scan is cut for the workers that run it: chunks of 25 consecutive
draws by default on an executor or a cluster (all draws in one call when run
here), of the size asked for otherwise, and a pool of fresh interpreters
that load the table themselves."""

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

    def map(self, fn, draws, starts, stops):
        self.chunks += list(zip(starts, stops))
        return [fn(*chunk) for chunk in zip(draws, starts, stops)]

    def gather(self, futures):
        return list(futures)


@pytest.mark.parametrize("way", [RecordingExecutor, RecordingClient])
@pytest.mark.parametrize("samples, first, chunk_size, chunks", [
    (60, 0, None, [(0, 25), (25, 50), (50, 60)]),
    (25, 7, None, [(7, 32)]),
    (10, 100, 4, [(100, 104), (104, 108), (108, 110)]),
])
def test_chunks_of_an_executor_or_a_cluster(way, samples, first, chunk_size, chunks):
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
    with pytest.raises(OSError, match="Could not open file"):
        scan.run(4, seed=9, path=str(table), chunk_size=2, processes=2)
