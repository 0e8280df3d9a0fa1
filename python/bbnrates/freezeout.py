# SPDX-License-Identifier: BSD-3-Clause
"""The freeze-out estimate of the ``bbnrates freezeout`` tool, computed by
the library (``freezeout_run`` and its relatives in bbnrates/host.h, whose
comments state the run in full).

The neutron fraction X_n through the thermal history, from the slot-1 rates,

    dX_n/dt = -lambda_np X_n + lambda_pn (1 - X_n),

with lambda_np = f[1] (free neutron decay included: the fit tends to
1/tau_n at low T) and lambda_pn = r[1] of rate_pn at the table's T9(t),
each times a factor and the ratio of the Born rates at the table's T_nu and
at the standard history's (``rate_pn_born``; exactly 1 on the standard
history).  X_n starts in equilibrium at the table's earliest row
no hotter than the slot-1 fit's range (T9 <= RATE_PN_MAX_T9 = 150; a table
hotter throughout is refused) and is carried on log-spaced steps, each exact for rates frozen at its
geometric midpoint, through the milestones T9 = 10, 3, 1.3, 1 to the deuterium
bottleneck at T9 = 0.87 (T = 75 keV), where Y_p = 2 X_n.  The tool makes the
same call, so the same run gives the same number here and in the tool, to
the bit.

A Monte Carlo sample takes the deviates of draw i of a seed
(``bbnrates.deviates``): both slot-1 rates times the factor of
``rate_pn_sampled`` at q[1], and the lifetime tau_n + tau_n_sigma * q[0].
``monte_carlo`` runs many draws in one library call, on the library's own
threads (the interpreter lock is released during the call).
"""

from __future__ import annotations

import collections
import ctypes
from typing import Optional

import numpy

from . import _arrays
from ._arrays import double_pointer as _p
from . import history as _history
from ._library import library as _library
from ._library import message_buffer as _message_buffer
from ._library import raise_for_status as _raise_for_status
from .deviates import UINT64_MAX
from .deviates import _check_range, _whole
from .rates import TAU_N, TAU_N_SIGMA

__all__ = ["DEUTERIUM_BOTTLENECK_T9", "FREEZEOUT_COLUMNS", "FREEZEOUT_ROWS", "Freezeout",
           "MAX_RELATIVE_TAU_N_SIGMA", "Milestone", "Statistics", "TAU_N", "TAU_N_SIGMA", "check_lifetime",
           "MAX_THREADS", "freezeout", "mean_and_deviation", "monte_carlo", "sample_Y_p", "statistics", "Track",
           "track"]

DEUTERIUM_BOTTLENECK_T9 = 0.87
MAX_RELATIVE_TAU_N_SIGMA = 0.1  # every drawn lifetime is then positive
FREEZEOUT_COLUMNS = 4
FREEZEOUT_ROWS = 6
FREEZEOUT_STEPS_PER_EFOLD = 200.0
MAX_THREADS = 1024  # the most threads of one Monte Carlo call (HOST_MAX_THREADS)

Milestone = collections.namedtuple("Milestone", "T9 time X_n X_n_equilibrium")
Freezeout = collections.namedtuple("Freezeout", "start milestones Y_p")
Statistics = collections.namedtuple("Statistics", "mean standard_deviation standard_error")


def _current(history):
    history = _history.as_history(history)
    history._make_current()
    return history


def check_lifetime(tau_n, tau_n_sigma=0.0) -> tuple[float, float]:
    """(tau_n, tau_n_sigma) as floats: tau_n finite and positive, s;
    tau_n_sigma from 0 to tau_n / 10, s.  ValueError naming the argument.

    Parameters
    ----------
    tau_n : float
        Neutron lifetime, s.
    tau_n_sigma : float, optional
        Its standard deviation in a Monte Carlo, s (default 0).

    Returns
    -------
    tuple of float
        ``(tau_n, tau_n_sigma)``.

    Raises
    ------
    TypeError
        For arguments that are not numbers.
    ValueError
        For a tau_n that is not finite and positive, or a tau_n_sigma outside
        0 to tau_n / 10.

    Examples
    --------
    >>> bbnrates.freezeout.check_lifetime(879.4, 0.6)
    (879.4, 0.6)
    >>> bbnrates.freezeout.check_lifetime(879.4, 100)
    Traceback (most recent call last):
    ...
    ValueError: tau_n_sigma must be from 0 to tau_n / 10 = 87.94 s, not 100.0
    """
    tau = _arrays.scalar("tau_n", _arrays.positive("tau_n", tau_n, "s"))
    sigma = _arrays.scalar("tau_n_sigma", _arrays.finite("tau_n_sigma", tau_n_sigma))
    widest = MAX_RELATIVE_TAU_N_SIGMA * tau
    if not 0.0 <= sigma <= widest:
        raise ValueError(f"tau_n_sigma must be from 0 to tau_n / 10 = {widest!r} s, not {sigma!r}")
    return tau, sigma


def freezeout(history=None, tau_n: float = TAU_N, factor_np: float = 1.0,
              factor_pn: float = 1.0) -> Freezeout:
    """The freeze-out run through a thermal history.

    Parameters
    ----------
    history : ThermalHistory, str or path-like, optional
        The table (the bundled standard one by default): a ThermalHistory,
        a bundled name ("standard", "precise") or the path of a table.
    tau_n : float, optional
        Neutron lifetime, s (default 878.4).
    factor_np, factor_pn : float, optional
        Factors on lambda_np = f[1] and lambda_pn = r[1] (finite).

    Returns
    -------
    Freezeout
        ``start`` (the first row, a Milestone of T9, time in s, X_n and its
        equilibrium value), ``milestones`` (T9 = 10, 3, 1.3, 1 where the
        table is hotter, then the bottleneck) and ``Y_p``: an estimate
        without a network, about 0.004 above network results (0.247), from
        the fixed stop, the neutrons that decay after it and no dependence
        on the baryon density.

    Raises
    ------
    TypeError
        For a history that is none of those, or arguments that are not
        numbers.
    OSError
        For a table file that cannot be opened.
    ValueError
        For a tau_n that is not finite and positive, factors that are not
        finite, or a table that does not reach a point of the run.

    Examples
    --------
    >>> run = bbnrates.freezeout.freezeout()
    >>> run.Y_p
    0.2510572438713335
    >>> [m.T9 for m in run.milestones]
    [10.0, 3.0, 1.3, 1.0, 0.87]
    >>> round(bbnrates.freezeout.freezeout("precise").Y_p - run.Y_p, 6)  # the hotter nu_e seen
    4.7e-05
    """
    tau, _ = check_lifetime(tau_n)
    f_np = _arrays.scalar("factor_np", _arrays.finite("factor_np", factor_np))
    f_pn = _arrays.scalar("factor_pn", _arrays.finite("factor_pn", factor_pn))
    rows = numpy.empty((FREEZEOUT_ROWS, FREEZEOUT_COLUMNS))
    n_rows, Y_p = ctypes.c_int(), ctypes.c_double()
    message = _message_buffer()
    with _history._table_lock:
        _current(history)
        status = _library().freezeout_run(tau, f_np, f_pn, _p(rows), ctypes.byref(n_rows),
                                         ctypes.byref(Y_p), message, len(message))
    _raise_for_status(status, message)
    found = [Milestone(*map(float, row)) for row in rows[: n_rows.value]]
    return Freezeout(found[0], found[1:], Y_p.value)


def monte_carlo(history=None, seed: int = 0, first: int = 0, count: int = 1,
                tau_n: float = TAU_N, tau_n_sigma: float = TAU_N_SIGMA, threads: int = 0,
                out: Optional[numpy.ndarray] = None) -> numpy.ndarray:
    """Y_p of the Monte Carlo draws first .. first + count - 1 of seed.

    Parameters
    ----------
    history : ThermalHistory, str or path-like, optional
        The table (the bundled standard one by default): a ThermalHistory,
        a bundled name ("standard", "precise") or the path of a table.
    seed, first : int
        0 to 2**64 - 1.
    count : int
        Number of draws, 0 to 2**31 - 1.
    tau_n, tau_n_sigma : float
        The lifetime tau_n + tau_n_sigma * q[0], s; tau_n_sigma from 0 to
        tau_n / 10.
    threads : int, optional
        The library's threads, 0 to MAX_THREADS = 1024; 0, the default, is
        one per processor (at most 1024), as ``bbnrates freezeout --samples``
        runs.  Every Y_p is the same bits for every thread count.
    out : numpy.ndarray, optional
        A float64 array of shape (count,) to fill.

    Returns
    -------
    numpy.ndarray
        Y_p of each draw, in order.

    Raises
    ------
    TypeError
        For a history that is not a ThermalHistory, a bundled name or a
        path, or a seed, index, count or thread count that is not an
        integer.
    ValueError
        For one out of range, draws past 2**64 - 1, a tau_n that is not
        finite and positive or a tau_n_sigma outside 0 to tau_n / 10.

    Examples
    --------
    >>> Y_p = bbnrates.freezeout.monte_carlo(seed=7, count=1000, tau_n=879.4, tau_n_sigma=0.6)
    >>> bbnrates.freezeout.statistics(Y_p).mean
    0.25124974671083633
    """
    seed = _whole("seed", seed)
    first = _whole("first", first)
    count = _arrays.integer("count", count, 0, _arrays.INT_MAX)
    _check_range(first, count)
    threads = _arrays.integer("threads", threads, 0, MAX_THREADS)
    tau, sigma = check_lifetime(tau_n, tau_n_sigma)
    result = _arrays.output("out", out, (count,))
    message = _message_buffer()
    with _history._table_lock:
        _current(history)
        status = _library().freezeout_monte_carlo(seed, first, count, tau, sigma, threads,
                                                 _p(result), message, len(message))
    _raise_for_status(status, message)
    return result


def sample_Y_p(history, seed: int, index: int, tau_n: float = TAU_N,
               tau_n_sigma: float = TAU_N_SIGMA) -> float:
    """Y_p of Monte Carlo draw ``index`` of ``seed``: the one value of
    ``monte_carlo(history, seed, index, 1, tau_n, tau_n_sigma)``, the form
    release 1.0.0 had, kept as an alias.

    Parameters
    ----------
    history : ThermalHistory or None
        The table (None: the bundled one).
    seed, index : int
        The draw, each 0 to 2**64 - 1.
    tau_n, tau_n_sigma : float, optional
        The lifetime tau_n + tau_n_sigma * q[0], s.

    Returns
    -------
    float
        Y_p of the draw.

    Raises
    ------
    TypeError, ValueError
        As ``monte_carlo``.

    Examples
    --------
    >>> bbnrates.freezeout.sample_Y_p(None, 7, 3) == bbnrates.freezeout.monte_carlo(
    ...     seed=7, first=3)[0]
    True
    """
    return monte_carlo(history, seed, index, 1, tau_n, tau_n_sigma).item(0)


def statistics(values) -> Statistics:
    """The mean, sample standard deviation and standard error of the mean
    of values, summed in order as the tool does (the library's
    ``sample_statistics``): mean = sum / n, sd = sqrt(sum (y - mean)**2 /
    (n - 1)) (0 for n = 1), standard error = sd / sqrt(n).

    Parameters
    ----------
    values : array_like
        The values (Y_p of a Monte Carlo, say), any shape, read in C order.

    Returns
    -------
    Statistics
        ``mean``, ``standard_deviation`` and ``standard_error``.

    Raises
    ------
    TypeError
        For values that are not numbers.
    ValueError
        For no values at all.

    Examples
    --------
    >>> bbnrates.freezeout.statistics([0.25, 0.2501, 0.2499, 0.2502])
    Statistics(mean=0.25005, standard_deviation=0.00012909944487356635, standard_error=6.454972243678317e-05)
    """
    _arrays.check_size(values)
    array = numpy.ascontiguousarray(_arrays.floats("values", values), dtype=numpy.float64)
    flat = array.reshape(-1)
    _arrays.check_count(flat.size)
    mean, deviation, error = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
    message = _message_buffer()
    status = _library().sample_statistics(flat.size, _p(flat),
                                         ctypes.byref(mean), ctypes.byref(deviation),
                                         ctypes.byref(error), message, len(message))
    _raise_for_status(status, message)
    return Statistics(mean.value, deviation.value, error.value)


def mean_and_deviation(values) -> tuple[float, float]:
    """(mean, sample standard deviation) of values: the first two of
    ``statistics(values)``, the form release 1.0.0 had, kept as an alias.

    Parameters
    ----------
    values : array_like
        The values, any shape.

    Returns
    -------
    tuple of float
        ``(mean, standard_deviation)``.

    Raises
    ------
    TypeError, ValueError
        As ``statistics``.

    Examples
    --------
    >>> bbnrates.freezeout.mean_and_deviation([0.25, 0.2501, 0.2499, 0.2502])
    (0.25005, 0.00012909944487356635)
    """
    found = statistics(values)
    return found.mean, found.standard_deviation


Track = collections.namedtuple("Track", "T9 time X_n X_n_equilibrium")

TRACK_POINTS = 200


def track(history=None, tau_n: float = TAU_N, points: int = TRACK_POINTS) -> Track:
    """X_n through the freeze-out at many temperatures, for a figure: the
    run of ``freezeout`` with `points` milestones log-spaced in T9 from the
    table's first row to the bottleneck (the library's freezeout_run_custom,
    200 steps per factor e in time as the standard run; the extra stops
    move X_n by a few parts in 10^7 at most).

    Parameters
    ----------
    history : ThermalHistory, optional
        The table (the bundled one by default).
    tau_n : float, optional
        Neutron lifetime, s (default TAU_N).
    points : int, optional
        Milestones between the first row and the bottleneck, 1 to 10**6
        (default 200).

    Returns
    -------
    Track
        numpy arrays ``T9``, ``time`` (s), ``X_n`` and ``X_n_equilibrium``,
        from the first row to the bottleneck, hottest first.

    Raises
    ------
    TypeError, ValueError
        As ``freezeout``, and for `points` outside 1 to 10**6.

    Examples
    --------
    >>> found = bbnrates.freezeout.track(points=50)
    >>> found.T9.shape, float(found.T9[-1]), bool(abs(2 * found.X_n[-1] - 0.2510572) < 1e-6)
    ((52,), 0.87, True)
    """
    tau, _ = check_lifetime(tau_n)
    points = _arrays.integer("points", points, 1, 10**6)
    with _history._table_lock:
        table = _current(history)
        T9 = table.table()["T9"]
        first = max(T9.item(0), T9.item(-1))  # the hottest row, whichever end it is
        milestones = numpy.geomspace(first, DEUTERIUM_BOTTLENECK_T9, points + 2)[1:-1].copy()
        rows = numpy.empty((points + 2, FREEZEOUT_COLUMNS))
        n_rows, Y_p = ctypes.c_int(), ctypes.c_double()
        message = _message_buffer()
        status = _library().freezeout_run_custom(
            tau, 1.0, 1.0, _p(milestones), points, FREEZEOUT_STEPS_PER_EFOLD, _p(rows),
            ctypes.byref(n_rows), ctypes.byref(Y_p), message, len(message))
    _raise_for_status(status, message)
    return Track(*numpy.ascontiguousarray(rows[: n_rows.value].T))
