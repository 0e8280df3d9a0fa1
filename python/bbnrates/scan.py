# SPDX-License-Identifier: BSD-3-Clause
"""Monte Carlo scans of the freeze-out estimate, serially, on a local process
pool or on a Dask cluster, with the same numbers whichever runs them.

Sample i of a scan is the freeze-out run (``bbnrates.freezeout``) at the
deviates of draw i of the seed (``bbnrates.deviates``): both slot-1 rates
times 1.0006**q[1] or 0.9994**(-q[1]) and, with a lifetime spread, the
lifetime tau_n + tau_n_sigma * q[0].  A draw depends on the seed and its
index alone, so the samples are cut into chunks of consecutive indices and
the chunks may run anywhere, in any order; each chunk is one call of the
library's Monte Carlo entry point.  A serial scan (on ``threads`` of the
library's threads), a pool of worker processes and a Dask cluster give the
same Y_p to the bit, and the same mean, standard deviation and standard
error, which are summed in the order of the samples (as the ``bbnrates
freezeout --samples`` tool does, so a scan agrees with the tool too).

A script that runs a pool (``processes=``) must guard its top level with
``if __name__ == "__main__":``: the workers are fresh interpreters that
import the script again.

The library holds one thermal-history table per process, so every worker
process loads the table itself (once, on its first chunk); the table's path
must name the same file on every machine of a cluster.

    >>> from bbnrates import scan
    >>> result = scan.run(1000, seed=7)  # here, one thread per processor
    >>> result.mean, result.standard_deviation  # the standard deviation: Y_p's uncertainty
    (0.2510483064245232, 0.00014692119609382547)
    >>> scan.run(1000, seed=7, tau_n=879.4, tau_n_sigma=0.6).mean  # the defaults before 1.1
    0.25124974671083633

and beyond this process (a pool's script guards its top level)::

    result = scan.run(1000, seed=7, processes=4)                    # a local pool
    from dask.distributed import Client
    result = scan.run(1000, seed=7, client=Client(address))          # a Dask cluster

From the shell, with the tool's output:
``python3 -m bbnrates.scan --samples 1000 --seed 7
[--processes 4 | --scheduler ADDRESS] [FILE]``.
"""

from __future__ import annotations

import collections
import concurrent.futures
import decimal
import math
import multiprocessing
import os
import sys

import numpy

from . import _arrays, _command_line
from . import freezeout as _freezeout
from . import history as _history
from .deviates import _check_range, _whole

ScanResult = collections.namedtuple("ScanResult", "first Y_p mean standard_deviation standard_error")
ScanResult.__doc__ = """The samples first .. first + len(Y_p) - 1: Y_p of each, in
order (a numpy array), their mean, their sample standard deviation and the
standard error of the mean."""

# What every chunk of a scan shares.
_Draws = collections.namedtuple("_Draws", "path seed tau_n tau_n_sigma")

__all__ = ["CHUNKS_PER_WORKER", "MAX_CHUNK_SIZE", "ScanResult", "main", "report", "run",
           "run_chunk", "shortest"]

# Chunks away from this process: a few per worker thread, so that a slow
# worker holds up little, and none larger than a few seconds of work.
CHUNKS_PER_WORKER = 4
MAX_CHUNK_SIZE = 5000

MISSING_PACKAGE = ("a worker cannot import bbnrates ({error}): install the package, numpy "
                   "and libbbnrates.so on every worker (python3 -m pip install ./python from "
                   "a built checkout, or the same installation as here)")

_histories = {}  # path: ThermalHistory, the tables this process has loaded


def _history_of(path):
    history = _histories.get(path)
    if history is None:
        history = _histories[path] = _history.ThermalHistory(path)
    return history


def run_chunk(draws, start, stop, threads=1):
    """Y_p of the samples start .. stop - 1 (a numpy array), in this
    process: one call of the library's Monte Carlo entry point.  ``run``
    sends these calls to a pool's or a cluster's workers.

    Parameters
    ----------
    draws : tuple
        The scan's table path, seed, tau_n and tau_n_sigma, as ``run`` makes
        them.
    start, stop : int
        The draws start .. stop - 1.
    threads : int, optional
        The library's threads (default 1, the worker's own).

    Returns
    -------
    numpy.ndarray
        Y_p of each draw, in order.

    Raises
    ------
    TypeError, ValueError
        As ``freezeout.monte_carlo``.

    Examples
    --------
    >>> draws = (bbnrates.history.bundled_table(), 7, 879.4, 0.6)
    >>> bbnrates.scan.run_chunk(bbnrates.scan._Draws(*draws), 0, 3).shape
    (3,)
    """
    history = _history_of(draws.path)
    return _freezeout.monte_carlo(history, draws.seed, start, stop - start, draws.tau_n,
                                  draws.tau_n_sigma, threads)


def _chunk_size(samples: int, workers: int) -> int:
    """Draws per chunk for `workers` worker threads."""
    return max(1, min(MAX_CHUNK_SIZE, math.ceil(samples / (CHUNKS_PER_WORKER * workers))))


def _cluster_threads(client) -> int:
    try:
        return max(1, sum(client.nthreads().values()))
    except Exception:  # a client that cannot tell: one per processor here
        return os.cpu_count() or 1


def _on_cluster(client, every, starts, stops):
    futures = client.map(run_chunk, every, starts, stops)
    try:
        return client.gather(futures)
    except ModuleNotFoundError as missing:
        if missing.name is not None and missing.name.split(".")[0] in ("bbnrates", "numpy"):
            raise RuntimeError(MISSING_PACKAGE.format(error=missing)) from missing
        raise


def _chunks(first, samples, chunk_size):
    starts = list(range(first, first + samples, chunk_size))
    stops = [min(start + chunk_size, first + samples) for start in starts]
    return starts, stops


def _plan(samples, seed, tau_n, tau_n_sigma, path, first, chunk_size, processes, executor,
          client, threads):
    """The checked arguments of `run` as its chunks take them: (draws,
    starts, stops, processes, threads); nothing is loaded or run."""
    samples = _arrays.integer("samples", samples, 1, _arrays.INT_MAX)
    if sum(way is not None for way in (processes, executor, client)) > 1:
        raise ValueError("give at most one of processes, executor and client")
    here = processes is None and executor is None and client is None
    if processes is not None:
        processes = _arrays.integer("processes", processes, 1, _freezeout.MAX_THREADS)
    if chunk_size is None:
        if here:
            chunk_size = samples
        else:
            workers = (processes if processes is not None else _cluster_threads(client)
                       if client is not None else os.cpu_count() or 1)
            chunk_size = _chunk_size(samples, workers)
    chunk_size = _arrays.integer("chunk_size", chunk_size, 1, _arrays.INT_MAX)
    threads = _arrays.integer("threads", threads, 0, _freezeout.MAX_THREADS)
    tau, sigma = _freezeout.check_lifetime(tau_n, tau_n_sigma)
    seed = _whole("seed", seed)
    first = _whole("first", first)
    _check_range(first, samples)
    table = os.path.abspath(_history.table_path(path))
    draws = _Draws(table, seed, tau, sigma)
    starts, stops = _chunks(first, samples, chunk_size)
    return draws, starts, stops, processes, threads


def run(samples: int, seed: int = 0, tau_n: float = _freezeout.TAU_N,
        tau_n_sigma: float = _freezeout.TAU_N_SIGMA,
        path=None, first: int = 0, chunk_size: int | None = None, processes: int | None = None,
        executor=None, client=None, threads: int = 0) -> ScanResult:
    """The Monte Carlo freeze-out over the draws first .. first + samples - 1
    of ``seed``.

    Parameters
    ----------
    samples : int
        Number of draws, 1 to 2**31 - 1.
    seed, first : int, optional
        0 to 2**64 - 1.
    tau_n, tau_n_sigma : float, optional
        The lifetime tau_n + tau_n_sigma * q[0], s; tau_n_sigma from 0 to
        tau_n / 10.
    path : str, path-like or ThermalHistory, optional
        The thermal-history table (the bundled standard one by default): a
        bundled name ("standard", "precise"), the path of a table or a
        ThermalHistory; its file must be found at the same place on every
        machine of a cluster.
    chunk_size : int, optional
        Draws per chunk: all of them in one chunk when run here; on a pool,
        an executor or a cluster by default CHUNKS_PER_WORKER chunks per
        worker thread (the cluster's threads, the pool's processes, this
        machine's processors for an executor), at most MAX_CHUNK_SIZE draws
        each.
    processes : int, optional
        Run the chunks on a pool of this many fresh worker processes, 1 to
        1024 (the cap of the library's threads).
    executor : concurrent.futures.Executor, optional
        Run the chunks on the caller's executor.
    client : dask.distributed.Client, optional
        Run the chunks on the Dask cluster of this client.
    threads : int, optional
        The library's threads for a chunk run here, 0 to 1024; 0, the
        default, is one per processor (at most 1024), as the tool.  The
        results are the same bits for every count.

    Returns
    -------
    ScanResult
        ``first``, ``Y_p`` (numpy array), ``mean``, ``standard_deviation``,
        ``standard_error``.

    Raises
    ------
    TypeError
        For counts, seeds or indices that are not integers.
    ValueError
        For one out of range, more than one of processes, executor and
        client, or lifetimes as ``freezeout.monte_carlo`` refuses them.
    RuntimeError
        For a cluster whose workers cannot import the package: what to
        install on them.

    Examples
    --------
    >>> result = bbnrates.scan.run(1000, seed=7, tau_n=879.4, tau_n_sigma=0.6)
    >>> result.mean == bbnrates.freezeout.statistics(result.Y_p).mean, result.Y_p.shape
    (True, (1000,))
    >>> result.mean
    0.25124974671083633
    """
    draws, starts, stops, processes, threads = _plan(
        samples, seed, tau_n, tau_n_sigma, path, first, chunk_size, processes, executor, client,
        threads)
    every = [draws] * len(starts)

    if client is not None:
        chunks = _on_cluster(client, every, starts, stops)
    elif executor is not None:
        chunks = list(executor.map(run_chunk, every, starts, stops))
    elif processes is not None:
        # fresh interpreters: nothing of this process (threads, the loaded
        # table) is carried into the workers
        context = multiprocessing.get_context("spawn")
        with concurrent.futures.ProcessPoolExecutor(processes, mp_context=context) as pool:
            chunks = list(pool.map(run_chunk, every, starts, stops))
    else:
        chunks = [run_chunk(draws, start, stop, threads) for start, stop in zip(starts, stops)]

    Y_p = numpy.concatenate([numpy.asarray(chunk, dtype=numpy.float64) for chunk in chunks])
    found = _freezeout.statistics(Y_p)
    return ScanResult(first, Y_p, found.mean, found.standard_deviation, found.standard_error)


def shortest(x):
    """The tool's form of a number: the shortest digits that read back as x,
    written fixed or with an exponent, whichever is shorter (fixed on a tie).

    Parameters
    ----------
    x : float
        Any double, nan and infinities too.

    Returns
    -------
    str
        Its text.

    Raises
    ------
    TypeError
        For an x that is not a number.

    Examples
    --------
    >>> [bbnrates.scan.shortest(x) for x in (0.1, 1.5e-7, 250000.0, 1e22)]
    ['0.1', '1.5e-07', '250000', '1e+22']
    """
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
    """The lines that ``bbnrates freezeout --samples`` prints for the same run.

    Parameters
    ----------
    result : ScanResult
        The scan (``run``'s result).
    path : str
        The thermal-history table it ran through, as printed.
    seed : int
        Its seed.
    tau_n, tau_n_sigma : float
        Its lifetime and standard deviation, s.

    Returns
    -------
    str
        Six lines, each ending in a newline.

    Raises
    ------
    TypeError
        For a result that is not a ScanResult.

    Examples
    --------
    >>> result = bbnrates.scan.run(100, seed=7, tau_n=879.4, tau_n_sigma=0.6)
    >>> print(bbnrates.scan.report(result, "standard_history.txt", 7, 879.4, 0.6), end="")
    Monte Carlo freeze-out through the thermal history 'standard_history.txt':
    100 samples of seed 7, varied: slot-1 rates times 1.0006^q or 0.9994^-q, q ~ N(0, 1); tau_n = 879.4 s + 0.6 s x N(0, 1)
    Y_p = 0.25125 +/- 0.00017 (mean +/- standard deviation of the samples: the uncertainty from what was varied)
    mean Y_p = 0.25125313114291314
    standard deviation of Y_p = 0.00016842258428519493
    standard error of the mean = 1.7e-05 (how closely the samples fix the mean, not an uncertainty of Y_p)
    """
    return (
        f"Monte Carlo freeze-out through the thermal history '{_command_line.echoed(path)}':\n"
        f"{len(result.Y_p)} samples of seed {seed}, varied: slot-1 rates times 1.0006^q or "
        f"0.9994^-q, q ~ N(0, 1); tau_n = {shortest(tau_n)} s + {shortest(tau_n_sigma)} s "
        f"x N(0, 1)\n"
        f"Y_p = {_rounded_mean(result.mean, result.standard_deviation)} (mean +/- standard "
        f"deviation of the samples: the uncertainty from what was varied)\n"
        f"mean Y_p = {shortest(result.mean)}\n"
        f"standard deviation of Y_p = {shortest(result.standard_deviation)}\n"
        f"standard error of the mean = {result.standard_error:.2g} (how closely the samples "
        f"fix the mean, not an uncertainty of Y_p)\n"
    )


def _rounded_mean(mean: float, spread: float) -> str:
    """MEAN +/- SPREAD: the spread to two significant digits and the mean to
    the same decimal place; with no spread, the mean in full."""
    if not (spread > 0.0) or not math.isfinite(spread):
        return shortest(mean) + " +/- 0"
    decimals = max(0, 1 - math.floor(math.log10(spread)))
    return f"{mean:.{decimals}f} +/- {spread:.{decimals}f}"


def main(argv=None):
    """``python3 -m bbnrates.scan [FILE] --samples N ...``: a scan, printed as
    ``report`` gives it.

    Parameters
    ----------
    argv : list of str, optional
        The arguments (``sys.argv[1:]`` by default).

    Returns
    -------
    int
        The exit status, the tool's: 0 after the report, or after a
        one-line message on standard error 2 for a value out of range, 3 for
        a table that cannot be loaded, 4 for a run the library refuses, 1
        for an output that cannot be written.

    Raises
    ------
    SystemExit
        For arguments it cannot parse (status 2) or --help (0).

    Examples
    --------
    >>> bbnrates.scan.main(["--samples", "100", "--seed", "7", "--tau-n", "879.4",
    ...                     "--tau-n-sigma", "0.6"])
    Monte Carlo freeze-out through the thermal history '...standard_history.txt':
    100 samples of seed 7, varied: ...
    Y_p = 0.25125 +/- 0.00017 (mean +/- standard deviation of the samples: ...)
    mean Y_p = 0.25125313114291314
    ...
    0
    """
    parser = _command_line.ArgumentParser(
        prog="python3 -m bbnrates.scan",
        description="Monte Carlo freeze-out: the mean of Y_p and its spread, the standard "
        "deviation over seeded draws of the slot-1 rates and the neutron lifetime (878.4 s "
        "+- 0.5 s by default), which is the uncertainty those give Y_p; the standard error "
        "only says how closely the draws fix the mean.",
    )
    parser.add_argument("file", nargs="?", help="thermal-history table (default: the bundled one)")
    parser.add_argument("--history", metavar="NAME|FILE",
                        help="a bundled table, standard (the default) or precise, or the path "
                        "of a table")
    parser.add_argument("--samples", type=int, required=True)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--tau-n", type=float, default=_freezeout.TAU_N, help="s")
    parser.add_argument("--tau-n-sigma", type=float, default=_freezeout.TAU_N_SIGMA, help="s")
    parser.add_argument("--chunk-size", type=int, help=f"draws per chunk (default: all here; "
                        f"{CHUNKS_PER_WORKER} per worker, at most {MAX_CHUNK_SIZE}, on a pool "
                        f"or cluster)")
    parser.add_argument("--jobs", "--threads", dest="jobs", type=int, default=0,
                        help="the library's threads when run here, 0 to 1024 (default 0: one "
                        "per processor), as the tool's --jobs")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--processes", type=int, help="a local pool of this many processes")
    where.add_argument("--scheduler", help="the address of a Dask scheduler")
    arguments = parser.parse_args(argv)
    program = parser.prog
    # the tool's statuses: 2 for a bad option or value, 3 for a table that
    # cannot be loaded, 4 for a run the library refuses, 1 for an output
    # that cannot be written
    if arguments.file is not None and arguments.history is not None:
        parser.error("give either a table FILE or --history")
    try:
        path = _history.table_path(arguments.history if arguments.file is None
                                   else arguments.file)
    except OSError as error:
        return _command_line.failure(program, error, _command_line.EXIT_TABLE)
    client = None
    if arguments.scheduler is not None:
        from dask.distributed import Client

        client = Client(arguments.scheduler)
    try:
        options = (arguments.samples, arguments.seed, arguments.tau_n, arguments.tau_n_sigma, path)
        try:
            draws = _plan(*options, 0, arguments.chunk_size, arguments.processes, None, client,
                          arguments.jobs)[0]
        except (TypeError, ValueError) as error:
            return _command_line.failure(program, error, _command_line.EXIT_USAGE)
        if client is None:  # a cluster's workers load the file on their machines
            try:
                _history_of(draws.path)
            except (OSError, ValueError) as error:
                return _command_line.failure(program, error, _command_line.EXIT_TABLE)
        result = run(*options, chunk_size=arguments.chunk_size, processes=arguments.processes,
                     client=client, threads=arguments.jobs)
    except OSError as error:
        return _command_line.failure(program, error, _command_line.EXIT_TABLE)
    except (TypeError, ValueError) as error:
        return _command_line.failure(program, error, _command_line.EXIT_VALUE)
    except RuntimeError as error:
        return _command_line.failure(program, error, _command_line.EXIT_OUTPUT)
    finally:
        if client is not None:
            client.close()
    return _command_line.write_output(
        program, report(result, path, arguments.seed, arguments.tau_n, arguments.tau_n_sigma))


if __name__ == "__main__":
    from bbnrates.scan import main as _main

    sys.exit(_main())
