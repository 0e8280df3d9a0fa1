"""The freeze-out estimate of the ``bbnrates freezeout`` tool, step for step.

The neutron fraction X_n through the thermal history, from the slot-1 rates,

    dX_n/dt = -lambda_np X_n + lambda_pn (1 - X_n),

with lambda_np = f[1] (free neutron decay included: the fit tends to
1/tau_n at low T) and lambda_pn = r[1] of rate_pn at the table's T9(t),
each times a factor.  X_n starts in equilibrium,
lambda_pn / (lambda_np + lambda_pn), at the table's first row.  Each step is
exact for rates frozen at the step's geometric midpoint in time,

    X_n(t + h) = X_eq + (X_n(t) - X_eq) exp(-Lambda h),
    Lambda = lambda_np + lambda_pn,  X_eq = lambda_pn / Lambda,

on log-spaced steps (200 per e-fold of time) that end on every milestone
(T9 = 10, 3, 1.3, 1 inside the table, then the bottleneck).  Y_p = 2 X_n at
T9 = 0.87 (T = 75 keV), where the deuterium bottleneck opens.

The steps, and the order of the operations in each, are the tool's, and the
maths functions are the same C library's, so the same run gives the same
number here and in the tool, to the last digit.

A Monte Carlo sample (``sample_Y_p``) takes the deviates of draw i of a
seed (``bbnrates.deviates``): both slot-1 rates times
``slot1_factor(q[1])`` and the lifetime ``tau_n + tau_n_sigma * q[0]``.
"""

import collections
import ctypes
import math

from . import history as _history
from ._library import library, message_buffer, raise_for_status, variable
from .deviates import LIFETIME, deviates

DEUTERIUM_BOTTLENECK_T9 = 0.87
MILESTONES_T9 = (10.0, 3.0, 1.3, 1.0)
STEPS_PER_EFOLD = 200.0
TAU_N = 879.4  # s
MAX_RELATIVE_TAU_N_SIGMA = 0.1  # every drawn lifetime is then positive

# the factors of the high and low variants on both slot-1 rates
SLOT1_HIGH_FACTOR = 1.0006
SLOT1_LOW_FACTOR = 0.9994

Milestone = collections.namedtuple("Milestone", "T9 time X_n X_n_equilibrium")
Freezeout = collections.namedtuple("Freezeout", "start milestones Y_p")


def slot1_factor(q):
    """The factor rate_pn_sampled applies to both slot-1 rates at deviate q."""
    if q > 0.0:
        return math.pow(SLOT1_HIGH_FACTOR, q)
    if q < 0.0:
        return math.pow(SLOT1_LOW_FACTOR, -q)
    return 1.0 if q == 0.0 else q  # NaN stays NaN


class _Integrator:
    """One run through the loaded table: the library's interpolation and
    rate_pn called straight through ctypes."""

    def __init__(self, tau_n, factor_np, factor_pn):
        self.lib = library()
        self.tau_n = float(tau_n)
        self.factor_np = float(factor_np)
        self.factor_pn = float(factor_pn)
        self.f = (ctypes.c_double * 2)()
        self.r = (ctypes.c_double * 2)()
        self.y = ctypes.c_double()
        self.message = message_buffer()

    def interpolate(self, xcol, ycol, x):
        status = self.lib.interp_cosmo_data_checked(
            xcol, ycol, x, ctypes.byref(self.y), self.message, len(self.message)
        )
        raise_for_status(status, self.message)
        return self.y.value

    def np_rates(self, T9):
        self.lib.rate_pn(0, self.f, self.r, T9, T9, self.tau_n)
        return self.factor_np * self.f[1], self.factor_pn * self.r[1]

    @staticmethod
    def equilibrium(rates):
        total = rates[0] + rates[1]
        return rates[1] / total if total > 0.0 else 0.0

    def relax(self, X_n, rates, h):
        return X_n - (self.equilibrium(rates) - X_n) * math.expm1(-(rates[0] + rates[1]) * h)

    def T9_at_time(self, t):
        return self.interpolate(_history.COL_TIME, _history.COL_TEMPERATURE, t) / _history.MEV_PER_T9

    def advance(self, t_from, t_to, X_n):
        steps = max(1, int(math.ceil(STEPS_PER_EFOLD * math.log(t_to / t_from))))
        ratio = math.pow(t_to / t_from, 1.0 / steps)
        t = t_from
        for k in range(1, steps + 1):
            following = t_to if k == steps else t_from * math.pow(ratio, float(k))
            T9 = self.T9_at_time(math.sqrt(t * following))
            X_n = self.relax(X_n, self.np_rates(T9), following - t)
            t = following
        return X_n

    def run(self):
        data = variable("cosmo_data")
        rows = variable("COSMO_ROWS").value
        start_time = data[_history.COL_TIME][0] if rows > 0 else 0.0
        # interpolating at the first row refuses a table too short to use
        self.interpolate(_history.COL_TIME, _history.COL_TEMPERATURE, start_time)
        start_T = data[_history.COL_TEMPERATURE][0]
        start_T9 = start_T / _history.MEV_PER_T9
        start_X_n = self.equilibrium(self.np_rates(start_T9))
        start = Milestone(start_T9, start_time, start_X_n, start_X_n)

        stops = [T9 for T9 in MILESTONES_T9
                 if T9 * _history.MEV_PER_T9 < start_T and T9 > DEUTERIUM_BOTTLENECK_T9]
        stops.append(DEUTERIUM_BOTTLENECK_T9)
        milestones = []
        t, X_n = start_time, start_X_n
        for T9 in stops:
            t_stop = self.interpolate(_history.COL_TEMPERATURE, _history.COL_TIME,
                                      T9 * _history.MEV_PER_T9)
            X_n = self.advance(t, t_stop, X_n)
            milestones.append(Milestone(T9, t_stop, X_n, self.equilibrium(self.np_rates(T9))))
            t = t_stop
        return Freezeout(start, milestones, 2.0 * X_n)


def freezeout(history=None, tau_n=TAU_N, factor_np=1.0, factor_pn=1.0):
    """The freeze-out run through a ThermalHistory (the bundled table by
    default): a Freezeout of the first row, the milestones and Y_p.  The
    factors multiply lambda_np = f[1] and lambda_pn = r[1].  A table that does
    not reach a point of the run raises ValueError with the library's
    message."""
    history = history if history is not None else _history.ThermalHistory()
    with _history._table_lock:
        history._make_current()
        return _Integrator(tau_n, factor_np, factor_pn).run()


def check_tau_n_sigma(tau_n, tau_n_sigma):
    """Refuses a lifetime spread outside 0 .. tau_n / 10."""
    widest = MAX_RELATIVE_TAU_N_SIGMA * tau_n
    if not 0.0 <= tau_n_sigma <= widest:
        raise ValueError(f"tau_n_sigma must be from 0 to tau_n / 10 = {widest!r} s, "
                         f"not {tau_n_sigma!r}")


def sample_Y_p(history, seed, index, tau_n=TAU_N, tau_n_sigma=0.0):
    """Y_p of Monte Carlo sample ``index`` of ``seed``: the run with both
    slot-1 rates times slot1_factor(q[1]) and the lifetime
    tau_n + tau_n_sigma * q[0], q the deviates of that draw."""
    q = deviates(seed, index)
    factor = slot1_factor(q[1])
    drawn_tau_n = tau_n + tau_n_sigma * q[LIFETIME]
    return freezeout(history, drawn_tau_n, factor, factor).Y_p


def mean_and_deviation(values):
    """(mean, sample standard deviation) summed in order, as the tool does:
    mean = sum / n, sd = sqrt(sum (y - mean)**2 / (n - 1)), 0 for n = 1."""
    n = float(len(values))
    total = 0.0
    for y in values:
        total += y
    mean = total / n
    squares = 0.0
    for y in values:
        squares += (y - mean) * (y - mean)
    return mean, (math.sqrt(squares / (n - 1.0)) if n > 1.0 else 0.0)
