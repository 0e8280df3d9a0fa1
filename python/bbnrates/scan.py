"""Monte Carlo scans of the freeze-out estimate, serially, on a local process
pool or on a Dask cluster, with the same numbers whichever runs them.

Sample i of a scan is the freeze-out run (``bbnrates.freezeout``) at the
deviates of draw i of the seed (``bbnrates.deviates``): both slot-1 rates
times 1.0006**q[1] or 0.9994**(-q[1]) and, with a lifetime spread, the
lifetime tau_n + tau_n_sigma * q[0].  A draw depends on the seed and its
index alone, so the samples are cut into chunks of consecutive indices and
the chunks may run anywhere, in any order: a serial scan, a pool of worker
processes and a Dask cluster give the same Y_p to the bit, and the same mean
and standard deviation, which are summed in the order of the samples (as the
``bbnrates freezeout --samples`` tool does, so a scan agrees with the tool
too).

The library holds one thermal-history table per process, so every worker
process loads the table itself (once, on its first chunk); the table's path
must name the same file on every machine of a cluster.

    >>> from bbnrates import scan
    >>> result = scan.run(1000, seed=7, tau_n_sigma=0.6)              # serially
    >>> result = scan.run(1000, seed=7, tau_n_sigma=0.6, processes=4) # local pool
    >>> from dask.distributed import Client
    >>> result = scan.run(1000, seed=7, client=Client(address))       # Dask
    >>> result.mean, result.standard_deviation, result.Y_p[:3]

From the shell, with the tool's output:
``python3 -m bbnrates.scan --samples 1000 --seed 7 --tau-n-sigma 0.6
[--processes 4 | --scheduler ADDRESS] [FILE]``.
"""

import argparse
import collections
import concurrent.futures
import decimal
import math
import multiprocessing
import os
import sys

from . import deviates as _deviates
from . import freezeout as _freezeout
from . import history as _history

ScanResult = collections.namedtuple("ScanResult", "first Y_p mean standard_deviation")
ScanResult.__doc__ = """The samples first .. first + len(Y_p) - 1: Y_p of each, in
order, their mean and their sample standard deviation."""

# What every chunk of a scan shares.
_Draws = collections.namedtuple("_Draws", "path seed tau_n tau_n_sigma")

DEFAULT_CHUNK_SIZE = 25

_histories = {}  # path: ThermalHistory, the tables this process has loaded


def _history_of(path):
    history = _histories.get(path)
    if history is None:
        history = _histories[path] = _history.ThermalHistory(path)
    return history


def run_chunk(draws, start, stop):
    """Y_p of the samples start .. stop - 1 (a list), in this process."""
    history = _history_of(draws.path)
    return [
        _freezeout.sample_Y_p(history, draws.seed, index, draws.tau_n, draws.tau_n_sigma)
        for index in range(start, stop)
    ]


def _chunks(first, samples, chunk_size):
    starts = list(range(first, first + samples, chunk_size))
    stops = [min(start + chunk_size, first + samples) for start in starts]
    return starts, stops


def run(samples, seed=0, tau_n=_freezeout.TAU_N, tau_n_sigma=0.0, path=None, first=0,
        chunk_size=DEFAULT_CHUNK_SIZE, processes=None, executor=None, client=None):
    """The Monte Carlo freeze-out over the draws first .. first + samples - 1
    of ``seed``: a ScanResult.

    ``path`` is the thermal-history table (the bundled one by default).  The
    draws go out in chunks of ``chunk_size``: run here when none of the
    following is given, on a pool of ``processes`` fresh worker processes,
    on a ``concurrent.futures`` ``executor`` of the caller's, or on the Dask
    cluster of a ``dask.distributed`` ``client``.  Seeds and indices are
    whole numbers from 0 to 2**64 - 1; ``tau_n_sigma`` is from 0 to tau_n / 10.
    """
    if int(samples) != samples or samples < 1:
        raise ValueError(f"samples must be a whole number from 1 on, not {samples!r}")
    if int(chunk_size) != chunk_size or chunk_size < 1:
        raise ValueError(f"chunk_size must be a whole number from 1 on, not {chunk_size!r}")
    if sum(way is not None for way in (processes, executor, client)) > 1:
        raise ValueError("give at most one of processes, executor and client")
    _freezeout.check_tau_n_sigma(float(tau_n), float(tau_n_sigma))
    table = os.path.abspath(path if path is not None else _history.bundled_table())
    draws = _Draws(table, int(seed), float(tau_n), float(tau_n_sigma))
    for index in (first, first + samples - 1):  # a bad seed or index is refused here
        _deviates.Stream(draws.seed, index)
    starts, stops = _chunks(int(first), int(samples), int(chunk_size))
    every = [draws] * len(starts)

    if client is not None:
        futures = client.map(run_chunk, every, starts, stops)
        chunks = client.gather(futures)
    elif executor is not None:
        chunks = list(executor.map(run_chunk, every, starts, stops))
    elif processes is not None:
        # fresh interpreters: nothing of this process (threads, the loaded
        # table) is carried into the workers
        context = multiprocessing.get_context("spawn")
        with concurrent.futures.ProcessPoolExecutor(int(processes), mp_context=context) as pool:
            chunks = list(pool.map(run_chunk, every, starts, stops))
    else:
        chunks = [run_chunk(draws, start, stop) for start, stop in zip(starts, stops)]

    Y_p = [y for chunk in chunks for y in chunk]
    mean, deviation = _freezeout.mean_and_deviation(Y_p)
    return ScanResult(int(first), Y_p, mean, deviation)


def shortest(x):
    """The tool's form of a number: the shortest digits that read back as x,
    written fixed or with an exponent, whichever is shorter (fixed on a tie)."""
    if math.isnan(x) or math.isinf(x) or x == 0.0:
        return {"nan": "nan", "inf": "inf", "-inf": "-inf", "0.0": "0", "-0.0": "-0"}[repr(x)]
    sign, digits, exponent = decimal.Decimal(repr(x)).normalize().as_tuple()
    text = "".join(map(str, digits))
    point = len(text) + exponent  # digits before the decimal point
    if exponent >= 0:
        fixed = text + "0" * exponent
    elif point > 0:
        fixed = text[:point] + "." + text[point:]
    else:
        fixed = "0." + "0" * -point + text
    power = point - 1
    scientific = (text[0] + ("." + text[1:] if len(text) > 1 else "")
                  + ("e-" if power < 0 else "e+") + f"{abs(power):02d}")
    return ("-" if sign else "") + (fixed if len(fixed) <= len(scientific) else scientific)


def report(result, path, seed, tau_n, tau_n_sigma):
    """The lines that ``bbnrates freezeout --samples`` prints for the same run."""
    return (
        f"Monte Carlo freeze-out through the thermal history '{path}':\n"
        f"{len(result.Y_p)} samples of seed {seed}: slot-1 rates times 1.0006^q or "
        f"0.9994^-q, q ~ N(0, 1); tau_n = {shortest(tau_n)} s + {shortest(tau_n_sigma)} s "
        f"x N(0, 1)\n"
        f"mean Y_p = {shortest(result.mean)}\n"
        f"standard deviation of Y_p = {shortest(result.standard_deviation)}\n"
    )


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python3 -m bbnrates.scan",
        description="Monte Carlo freeze-out: the mean and standard deviation of Y_p "
        "over seeded draws of the slot-1 rates and the neutron lifetime.",
    )
    parser.add_argument("file", nargs="?", help="thermal-history table (default: the bundled one)")
    parser.add_argument("--samples", type=int, required=True)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--tau-n", type=float, default=_freezeout.TAU_N, help="s")
    parser.add_argument("--tau-n-sigma", type=float, default=0.0, help="s")
    parser.add_argument("--chunk-size", type=int, default=DEFAULT_CHUNK_SIZE)
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--processes", type=int, help="a local pool of this many processes")
    where.add_argument("--scheduler", help="the address of a Dask scheduler")
    arguments = parser.parse_args(argv)
    path = arguments.file if arguments.file is not None else _history.bundled_table()
    client = None
    if arguments.scheduler is not None:
        from dask.distributed import Client

        client = Client(arguments.scheduler)
    try:
        result = run(arguments.samples, arguments.seed, arguments.tau_n, arguments.tau_n_sigma,
                     path, chunk_size=arguments.chunk_size, processes=arguments.processes,
                     client=client)
    except (OSError, ValueError) as failure:
        parser.exit(2, f"{parser.prog}: {failure}\n")
    finally:
        if client is not None:
            client.close()
    sys.stdout.write(report(result, path, arguments.seed, arguments.tau_n, arguments.tau_n_sigma))
    return 0


if __name__ == "__main__":
    from bbnrates.scan import main as _main

    sys.exit(_main())
