"""bbnrates: reaction rates and the thermal history for big-bang
nucleosynthesis, from Python.

Pure Python over ctypes: it loads libbbnrates.so (see ``bbnrates._library``
for where it looks; ``BBNRATES_LIBRARY`` names it outright) on first use.

    >>> import bbnrates
    >>> forward, reverse = bbnrates.rate_pn(1.0, tau_n=880.0)   # 1/s
    >>> nuclear = bbnrates.rate_all([0.1, 1.0, 10.0])            # slots 12-100
    >>> history = bbnrates.ThermalHistory()                      # bundled table
    >>> history.time(1.0)                                        # s at T9 = 1
    >>> q = bbnrates.draw(seed=7, draws=100)                     # deviates per slot
    >>> sampled = bbnrates.rate_all_sampled(1.0, q)              # one vector per draw
    >>> bbnrates.scan.run(1000, seed=7, processes=4).mean        # Monte Carlo Y_p

Units: T9 and Tnu9 in 10^9 K, tau_n and times in s, rates in 1/s.  Failures
that would end a C host raise OSError, ValueError or RuntimeError here.
"""

from . import freezeout, scan
from ._library import library, library_path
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
    bdf_rates,
    bdf_rates_sampled,
    rate_all,
    rate_all_sampled,
    rate_pn,
    rate_pn_enu,
    rate_pn_sampled,
    rate_weak,
    rate_weak_sampled,
)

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
    "ThermalHistory",
    "bdf_rates",
    "bdf_rates_sampled",
    "bundled_table",
    "deviates",
    "draw",
    "freezeout",
    "library",
    "library_path",
    "rate_all",
    "rate_all_sampled",
    "rate_pn",
    "rate_pn_enu",
    "rate_pn_sampled",
    "rate_weak",
    "rate_weak_sampled",
    "scan",
]
