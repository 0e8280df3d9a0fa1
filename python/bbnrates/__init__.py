# SPDX-License-Identifier: BSD-3-Clause
"""bbnrates: reaction rates and the thermal history for big-bang
nucleosynthesis, from Python (numpy arrays over ctypes; libbbnrates.so is
loaded on first use, see ``bbnrates.library_path``).

    >>> import bbnrates, numpy
    >>> forward, reverse = bbnrates.rate_pn(1.0)                  # 1/s, tau_n = 878.4 s
    >>> bbnrates.rate_all(numpy.logspace(-2, 1, 50)).shape        # a rate vector per T9
    (50, 101)
    >>> history = bbnrates.ThermalHistory()                       # the bundled table
    >>> history.time(1.0)                                         # s at T9 = 1
    168.1089250423804
    >>> q = bbnrates.draw(seed=7, draws=100)                      # deviates, (100, 101)
    >>> bbnrates.rate_all_sampled([1.0, 3.0], q).shape
    (100, 2, 101)
    >>> bbnrates.freezeout.freezeout().Y_p                        # freeze-out Y_p
    0.2510572438713335
    >>> bbnrates.scan.run(1000, seed=7).standard_deviation        # Monte Carlo, every processor
    0.00014692119609382547

One calling convention: temperatures first, then ``tau_n`` (default
878.4 s), then the variant or the deviates, then options as keywords.
Numbers and arrays broadcast; results are numpy arrays (a float where every
argument is a number).  Units: T9 and Tnu9 in 10^9 K, tau_n and times in s;
slot 1 and slots 2-11 in 1/s, slots 12-100 in the units of their fits.

Entry points
------------
::

    rate_pn, rate_pn_sampled          n<->p rates of slot 1, 1/s
    rate_weak, rate_weak_sampled      the ten decay rates, slots 2-11, 1/s
    rate_all, rate_all_sampled        the 89 nuclear rates, slots 12-100
    bdf_rates, bdf_rates_sampled      a host's per-step rate vectors
    rate_pn_enu                       the integrated n<->p processes 1-4
    rate_pn_born                      the same converged, and the neutrino factors
    ThermalHistory                    the thermal-history table and its lookups
    draw                              the seeded unit-Gaussian deviates (deviates:
                                      its alias from release 1.0.0)
    freezeout                         the freeze-out run and its Monte Carlo
    scan                              Monte Carlo scans on a pool or Dask
    plot                              figures (matplotlib)

Bad arguments raise TypeError or ValueError naming the argument; failures
that would end a C host raise OSError, ValueError or RuntimeError.
"""

from __future__ import annotations as _annotations

import importlib as _importlib

from . import freezeout
from ._library import library, library_path
from ._version import __version__
from .deviates import deviates, draw
from .history import (
    COL_DTDT,
    COL_NB_ETA,
    COL_NEUTRINO_TEMPERATURE,
    COL_RATE,
    COL_TEMPERATURE,
    COL_TIME,
    MEV_PER_T9,
    ThermalHistory,
    bundled_table,
)
from .rates import (
    BDF_SCALE_DECAY,
    BDF_SCALE_NP,
    BDF_SCALE_NUCLEAR,
    CENTRAL,
    DECAY_SLOTS,
    HIGH,
    LOW,
    NUCLEAR_SLOTS,
    RATE_SLOTS,
    TAU_N,
    bdf_rates,
    bdf_rates_sampled,
    rate_all,
    rate_all_sampled,
    rate_pn,
    rate_pn_born,
    rate_pn_enu,
    rate_pn_sampled,
    rate_weak,
    rate_weak_sampled,
)

# Imported on first use: ``python3 -m bbnrates.scan`` then runs the module
# once, and matplotlib is loaded only for a figure.
_LAZY = ("scan", "plot")


def __getattr__(name):
    if name in _LAZY:
        return _importlib.import_module(f"{__name__}.{name}")
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


def __dir__():
    return sorted(__all__)


__all__ = [
    "BDF_SCALE_DECAY",
    "BDF_SCALE_NP",
    "BDF_SCALE_NUCLEAR",
    "CENTRAL",
    "COL_DTDT",
    "COL_NB_ETA",
    "COL_NEUTRINO_TEMPERATURE",
    "COL_RATE",
    "COL_TEMPERATURE",
    "COL_TIME",
    "DECAY_SLOTS",
    "HIGH",
    "LOW",
    "MEV_PER_T9",
    "NUCLEAR_SLOTS",
    "RATE_SLOTS",
    "TAU_N",
    "ThermalHistory",
    "__version__",
    "bdf_rates",
    "bdf_rates_sampled",
    "bundled_table",
    "deviates",
    "draw",
    "freezeout",
    "library",
    "library_path",
    "plot",
    "rate_all",
    "rate_all_sampled",
    "rate_pn",
    "rate_pn_born",
    "rate_pn_enu",
    "rate_pn_sampled",
    "rate_weak",
    "rate_weak_sampled",
    "scan",
]
