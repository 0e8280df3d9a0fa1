"""Figures of the rates and of the thermal history, with matplotlib.

    plot_rate(19)                one rate against T9 with its band, on new
                                 axes or on ax=
    plot_rates("rates.png")      the 89 nuclear rates against T9, one small
                                 panel per slot, log axes, the central rate
                                 with the band between its low and high variants
    plot_history("history.png")  the thermal history against time: T9 (and
                                 Tnu9), Tnu/T and eta / eta_final

From the shell, ``python3 -m bbnrates.plot OUTDIR [--history FILE]`` writes
OUTDIR/rates.png and OUTDIR/history.png.

matplotlib (and so numpy) must be installed; the figures are drawn on the
Agg canvas without pyplot, so no window opens and no backend is changed.
"""

import argparse
import math
import os
import sys

from . import rates
from .history import ThermalHistory

RATES_FILE = "rates.png"
HISTORY_FILE = "history.png"

# the late-time neutrino-to-photon temperature ratio, after pair annihilation
TNU_OVER_T_LATE = (4.0 / 11.0) ** (1.0 / 3.0)

CENTRAL_COLOUR = "#1f4e9c"
BAND_COLOUR = "#f0a030"


def _matplotlib():
    """numpy, matplotlib's Figure and its ticker module, or an ImportError
    that says what to install."""
    try:
        import numpy
        from matplotlib import ticker
        from matplotlib.figure import Figure
    except ImportError as missing:
        raise ImportError(
            f"bbnrates.plot needs matplotlib and numpy ({missing}); on Debian: "
            "apt-get install python3-matplotlib python3-numpy"
        ) from None
    return numpy, Figure, ticker


def _positive(numpy, values):
    # log axes: a rate of 0 (below a threshold, or clamped) leaves a gap
    return numpy.where(values > 0.0, values, numpy.nan)


def _few_ticks(ticker, panel, values):
    # a rate may span tens of decades: then a few labelled decades and no
    # minor ticks keep 89 small panels legible (and quick to draw); a rate
    # within a few decades keeps matplotlib's own ticks
    positive = values[values > 0.0]
    if positive.size and positive.max() > 1e3 * positive.min():
        panel.yaxis.set_major_locator(ticker.LogLocator(numticks=4))
        panel.yaxis.set_minor_locator(ticker.NullLocator())


def _draw_rate(numpy, ticker, panel, T9, central, low, high, band, slot, small):
    """One slot on log axes: the central rate and its low-to-high band."""
    if band:
        panel.fill_between(T9, _positive(numpy, low), _positive(numpy, high), color=BAND_COLOUR,
                           alpha=0.45, linewidth=0, label="low to high")
    panel.plot(T9, _positive(numpy, central), color=CENTRAL_COLOUR, linewidth=1.1 if small else 1.6,
               label="central")
    panel.set_xscale("log")
    panel.set_xlim(T9[0], T9[-1])
    if numpy.any(central > 0.0):
        panel.set_yscale("log")
        if small:
            _few_ticks(ticker, panel, numpy.concatenate((low, high)))
    panel.grid(True, which="major", linewidth=0.3, alpha=0.5)


def _temperatures(numpy, T9):
    return numpy.logspace(-2.0, 1.0, 240) if T9 is None else numpy.asarray(T9, dtype=float)


def plot_rate(slot, ax=None, T9=None, band=True):
    """One rate against T9 on log axes, with its band from the low to the high
    variant.

    Parameters
    ----------
    slot : int
        A nuclear slot, 12 to 100.
    ax : matplotlib.axes.Axes, optional
        The axes to draw on; a new figure's when not given.
    T9 : array_like, optional
        Temperatures, 10^9 K (240 log-spaced from 0.01 to 10 by default).
    band : bool, optional
        Draw the low-to-high band (default True).

    Returns
    -------
    matplotlib.axes.Axes
        The axes, labelled: x T9, y the rate in the units of its fit.
    """
    numpy, Figure, ticker = _matplotlib()
    from . import _arrays

    slot = _arrays.integer("slot", slot, rates.NUCLEAR_SLOTS[0], rates.NUCLEAR_SLOTS[-1])
    T9 = _temperatures(numpy, T9)
    if ax is None:
        ax = Figure(figsize=(6.0, 4.2), dpi=100).subplots()
    central = rates.rate_all(T9, "central")[:, slot]
    low = rates.rate_all(T9, "low")[:, slot]
    high = rates.rate_all(T9, "high")[:, slot]
    _draw_rate(numpy, ticker, ax, T9, central, low, high, band, slot, small=False)
    ax.set_xlabel("$T_9$ ($10^9$ K)")
    ax.set_ylabel(f"rate of slot {slot} (units of its fit)")
    ax.set_title(f"Nuclear rate, slot {slot}")
    ax.legend(loc="best", fontsize=9)
    ax.figure.tight_layout()
    return ax


def plot_rates(path=None, T9=None, slots=rates.NUCLEAR_SLOTS, columns=None):
    """One log-log panel per nuclear slot: the central rate against T9 and the
    band from the low to the high variant.

    Parameters
    ----------
    path : str, optional
        Where to save a PNG.
    T9 : array_like, optional
        Temperatures, 10^9 K (240 log-spaced from 0.01 to 10 by default).
    slots : sequence of int, optional
        The slots to draw (all of 12-100 by default).
    columns : int, optional
        Panels per row (by default up to 9, fewer for fewer slots).

    Returns
    -------
    matplotlib.figure.Figure
        Sized from its panel count, with nothing clipped.
    """
    numpy, Figure, ticker = _matplotlib()
    from . import _arrays

    T9 = _temperatures(numpy, T9)
    slots = [_arrays.integer("slots", s, rates.NUCLEAR_SLOTS[0], rates.NUCLEAR_SLOTS[-1])
             for s in slots]
    if not slots:
        raise ValueError("slots must name at least one slot")
    if columns is None:
        columns = min(9, math.ceil(math.sqrt(len(slots) * 1.5)))
    columns = _arrays.integer("columns", columns, 1, 100)
    columns = min(columns, len(slots))
    central = rates.rate_all(T9, "central")
    high = rates.rate_all(T9, "high")
    low = rates.rate_all(T9, "low")

    rows = math.ceil(len(slots) / columns)
    figure = Figure(figsize=(max(2.3 * columns, 4.5), 2.0 * rows + 1.0), dpi=100,
                    layout="constrained")
    grid = figure.subplots(rows, columns, squeeze=False)
    for panel, slot in zip(grid.flat, slots):
        _draw_rate(numpy, ticker, panel, T9, central[:, slot], low[:, slot], high[:, slot], True,
                   slot, small=True)
        panel.set_title(f"slot {slot}", fontsize=8, pad=2)
        panel.tick_params(which="both", labelsize=6, pad=1)
        panel.xaxis.set_minor_locator(ticker.NullLocator())
    for panel in grid.flat[len(slots):]:
        panel.set_visible(False)
    for index, panel in enumerate(grid.flat[: len(slots)]):
        if index + columns >= len(slots):  # the lowest panel of its column
            panel.set_xlabel("$T_9$ ($10^9$ K)", fontsize=7, labelpad=1)
        if index % columns == 0:
            panel.set_ylabel("rate (fit units)", fontsize=7, labelpad=1)
    title = ("Nuclear rates against $T_9$: central (line), low to high variant (band)"
             if columns >= 4 else "Nuclear rates:\ncentral (line), low to high (band)")
    figure.suptitle(title, fontsize=11 if columns >= 3 else 9)
    if path is not None:
        figure.savefig(path)
    return figure


def plot_history(path=None, history=None):
    """The thermal history against time (log axis, s): the photon and neutrino
    temperatures in T9, the ratio Tnu/T with its late value (4/11)^(1/3), and
    eta / eta_final with its early value 11/4 and late value 1.  `history` is a
    ThermalHistory (the bundled table by default).  Saves a PNG to `path` when
    given; returns the matplotlib Figure."""
    numpy, Figure, _ = _matplotlib()
    history = ThermalHistory() if history is None else history
    table = history.table()
    t = numpy.asarray(table["time"])
    T9 = numpy.asarray(table["T9"])
    Tnu9 = numpy.asarray(table["Tnu9"])
    eta_ratio = numpy.asarray(table["eta_ratio"])

    figure = Figure(figsize=(8.0, 9.0), dpi=100)
    temperature, ratio, density = figure.subplots(3, 1, sharex=True)

    temperature.loglog(t, T9, color=CENTRAL_COLOUR, label="photons, $T$")
    temperature.loglog(t, Tnu9, color=BAND_COLOUR, linestyle="--", label=r"neutrinos, $T_\nu$")
    temperature.set_ylabel("temperature ($T_9$, $10^9$ K)")
    temperature.legend(loc="upper right")

    ratio.semilogx(t, Tnu9 / T9, color=CENTRAL_COLOUR)
    ratio.axhline(TNU_OVER_T_LATE, color="grey", linestyle=":", linewidth=1)
    ratio.annotate("$(4/11)^{1/3}$", (t[0], TNU_OVER_T_LATE), xytext=(4, 4),
                   textcoords="offset points", color="grey", fontsize=9)
    ratio.set_ylabel(r"$T_\nu\,/\,T$")

    density.semilogx(t, eta_ratio, color=CENTRAL_COLOUR)
    for level, text, above in ((11.0 / 4.0, "11/4", False), (1.0, "1", True)):
        density.axhline(level, color="grey", linestyle=":", linewidth=1)
        density.annotate(text, (t[-1], level), xytext=(-6, 4 if above else -4),
                         textcoords="offset points", ha="right", va="bottom" if above else "top",
                         color="grey", fontsize=9)
    density.set_ylabel(r"$\eta\,/\,\eta_{\rm final}$")
    density.set_xlabel("time (s)")

    for panel in (temperature, ratio, density):
        panel.grid(True, which="major", linewidth=0.4, alpha=0.5)
    temperature.set_xlim(t[0], t[-1])
    figure.suptitle(f"Thermal history: {os.path.basename(history.path)}", fontsize=12)
    figure.subplots_adjust(left=0.11, right=0.97, bottom=0.06, top=0.94, hspace=0.08)
    if path is not None:
        figure.savefig(path)
    return figure


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python3 -m bbnrates.plot",
        description=f"Writes OUTDIR/{RATES_FILE} (the nuclear rates with their high/low "
        f"bands) and OUTDIR/{HISTORY_FILE} (the thermal history).",
    )
    parser.add_argument("outdir", metavar="OUTDIR", help="folder for the PNG files (made if missing)")
    parser.add_argument("--history", metavar="FILE",
                        help="thermal-history table to draw (default: the bundled one)")
    options = parser.parse_args(argv)
    try:
        os.makedirs(options.outdir, exist_ok=True)
        history = ThermalHistory(options.history)
        written = [os.path.join(options.outdir, RATES_FILE), os.path.join(options.outdir, HISTORY_FILE)]
        plot_rates(written[0])
        plot_history(written[1], history)
    except (ImportError, OSError, ValueError, RuntimeError) as failure:
        print(f"{parser.prog}: {failure}", file=sys.stderr)
        return 1
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
