# SPDX-License-Identifier: BSD-3-Clause
"""Figures of the rates, the thermal history, the freeze-out and a Monte
Carlo scan, with matplotlib::

    plot_rate(19)                  one rate (slots 1-100) against T9 with its
                                   band from the low to the high variant, on
                                   new axes or on ax=
    plot_rates("p.png", slots)     the chosen slots (1-100), one panel each
                                   (at most PAGE_SLOTS make a legible page)
    plot_rate_pages(OUTDIR)        all 89 nuclear rates, PAGE_SLOTS to a page
    plot_np_rates("np.png")        the n<->p rates with their band, and their
                                   ratio beside the equilibrium ratio
    plot_freezeout("fo.png")       X_n through the freeze-out beside its
                                   equilibrium value
    plot_scan("scan.png", result)  the Y_p histogram of a scan: its mean and
                                   spread (the uncertainty), and the
                                   standard error of the mean
    plot_history("history.png")    the thermal history against time

Rates are drawn over the whole range of the bundled table, T9 = 0.01 to 100,
on log axes.  A rate of 0 (below a threshold, beyond a fit's range, or the
reverse n<->p fit below its cut-off) leaves a gap, and a triangle marks the
last point before it.  Where a curve or its band jumps between neighbouring
temperatures, because a fit changes branch or its deviation steps, a dotted
vertical line marks the place; jumps close together are shaded once as a
span.  The y axis shows at most 30 decades below a panel's highest value.
Slot 1 is drawn as the n->p rate f[1]; slots 2-11 are the constant decay
rates.  ``labels=`` (a file of ``SLOT LABEL [UNIT]`` lines, or a mapping;
``rates.read_labels``) names the panels.

From the shell, ``python3 -m bbnrates.plot OUTDIR [--history NAME|FILE] [--labels FILE]`` writes
every figure into OUTDIR and prints their paths.

matplotlib (and so numpy) must be installed; the figures are drawn on the
Agg canvas without pyplot, so no window opens and no backend is changed.
"""

import math
import os
import sys

from . import _arrays, _command_line, rates
from .history import MEV_PER_T9, ThermalHistory, as_history

__all__ = ["PAGE_SLOTS", "T9_RANGE", "main", "plot_freezeout", "plot_history", "plot_np_rates",
           "plot_rate", "plot_rate_pages", "plot_rates", "plot_scan", "steps"]

HISTORY_FILE = "history.png"
NP_RATES_FILE = "np-rates.png"
FREEZEOUT_FILE = "freezeout.png"
SCAN_FILE = "scan.png"

T9_RANGE = (0.01, 100.0)  # the bundled table's range
T9_POINTS = 801
PAGE_SLOTS = 12  # panels of a page of rates: four across, three down
PAGE_COLUMNS = 4
T9_LABEL = "$T_9$"

# The neutron-proton mass difference, MeV: the equilibrium ratio of the
# n<->p rates is lambda_pn / lambda_np = exp(-Q / kT).
Q_MEV = 1.29333236
# the late-time neutrino-to-photon temperature ratio, after pair annihilation
TNU_OVER_T_LATE = (4.0 / 11.0) ** (1.0 / 3.0)
SCAN_SAMPLES, SCAN_SEED, SCAN_TAU_N_SIGMA = 1000, 7, rates.TAU_N_SIGMA  # the figure's default scan

CENTRAL_COLOUR = "#1f4e9c"
BAND_COLOUR = "#f0a030"
SECOND_COLOUR = "#b8322a"
STEP_COLOUR = "#6b6b6b"
STEP_LABEL = "jump: the fit changes branch or its deviation steps"
CLUSTER_LABEL = "many jumps close together (deviation steps)"
ZERO_LABEL = "rate falls to 0 (a gap beyond)"
# Jumps less than a quarter of a decade apart are one cluster, drawn once as
# a shaded span; a panel's y axis shows at most DECADES_SHOWN decades below
# its highest value.
CLUSTER_DECADES = 0.25
DECADES_SHOWN = 30
NP_BAND_PERCENT = 0.06  # the n<->p rates' high and low variants: 1 +- 0.0006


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


def _temperatures(numpy, T9):
    if T9 is None:
        return numpy.logspace(math.log10(T9_RANGE[0]), math.log10(T9_RANGE[1]), T9_POINTS)
    return _arrays.temperatures("T9", T9).reshape(-1)


def _positive(numpy, values):
    # log axes: a rate of 0 leaves a gap
    return numpy.where(values > 0.0, values, numpy.nan)


def _jumps(numpy, values, window=8):
    """Indices i where log(values) jumps from point i to i + 1: its step
    there stands out from the steps beside it (ten times the local median
    of their second differences, and 0.1 per cent), or the values start or
    stop being positive."""
    positive = values > 0.0
    logs = numpy.log(numpy.where(positive, values, 1.0))
    step = numpy.diff(logs)
    bend = numpy.zeros(step.size)
    bend[1:-1] = numpy.abs(step[1:-1] - 0.5 * (step[:-2] + step[2:]))
    bend[~(positive[1:] & positive[:-1])] = 0.0
    padded = numpy.pad(bend, window, mode="edge")
    local = numpy.median(numpy.lib.stride_tricks.sliding_window_view(padded, 2 * window + 1),
                         axis=1)
    peak = numpy.zeros(step.size, dtype=bool)
    peak[1:-1] = (bend[1:-1] >= bend[:-2]) & (bend[1:-1] >= bend[2:])
    found = set(numpy.nonzero(peak & (bend > 10.0 * local + 1e-3))[0].tolist())
    found |= set(numpy.nonzero(positive[1:] != positive[:-1])[0].tolist())
    return found


def steps(T9, *curves):
    """The temperatures (geometric midpoints of neighbouring points of T9)
    where any of the curves jumps: one per place, a jump within three
    points of another being the same place.

    Parameters
    ----------
    T9 : numpy.ndarray
        Increasing temperatures, 10^9 K.
    *curves : numpy.ndarray
        Values at T9 (a rate, its variants), each of T9's shape.

    Returns
    -------
    list of float
        The places, coolest first.

    Raises
    ------
    ImportError
        Without matplotlib (or numpy): the message says what to install.

    Examples
    --------
    >>> import numpy
    >>> T9 = numpy.arange(1.0, 11.0)
    >>> bbnrates.plot.steps(T9, numpy.where(T9 < 5.5, 1.0, 2.0))
    [5.477225575051661]
    """
    numpy, _, _ = _matplotlib()
    T9 = numpy.asarray(T9, dtype=float)
    found = set()
    for curve in curves:
        found |= _jumps(numpy, numpy.asarray(curve, dtype=float))
    places = []
    for index in sorted(found):
        if not places or index - places[-1][-1] > 3:
            places.append([index])
        else:
            places[-1].append(index)
    middle = [place[len(place) // 2] for place in places]
    return [math.sqrt(T9[i] * T9[i + 1]) for i in middle]


def _cut_offs(numpy, T9, values, positive, halvings=60):
    """The temperatures where values start or stop being positive, each
    found to the bit by halving between its neighbouring points with
    positive(T9), the rate itself."""
    found = []
    for i in numpy.nonzero((values[1:] > 0.0) != (values[:-1] > 0.0))[0]:
        lo, hi = T9.item(i), T9.item(i + 1)
        above = positive(hi)
        for _ in range(halvings):
            middle = math.sqrt(lo * hi)
            if middle in (lo, hi):
                break
            lo, hi = (lo, middle) if positive(middle) == above else (middle, hi)
        found.append(hi if above else lo)
    return found


def clusters(places):
    """The jump places in runs, each place less than CLUSTER_DECADES from
    the one before it: [[0.1, 0.15, ...], [10.0]]."""
    runs = []
    for place in sorted(places):
        if runs and math.log10(place / runs[-1][-1]) < CLUSTER_DECADES:
            runs[-1].append(place)
        else:
            runs.append([place])
    return runs


def vanishing(numpy, values):
    """The indices of the last positive point before each stretch where
    values are 0 (at either end of the stretch)."""
    positive = values > 0.0
    ends = numpy.nonzero(positive[:-1] & ~positive[1:])[0].tolist()
    starts = (numpy.nonzero(~positive[:-1] & positive[1:])[0] + 1).tolist()
    return sorted(ends + starts)


def _y_range(numpy, panel, values):
    """At most DECADES_SHOWN decades below the highest positive value."""
    shown = values[values > 0.0]
    if panel.get_yscale() != "log" or shown.size == 0:
        return
    top, bottom = float(shown.max()), float(shown.min())
    if bottom < top * 10.0**-DECADES_SHOWN:
        panel.set_ylim(top * 10.0**-DECADES_SHOWN, top * 10.0)


def _draw_rate(numpy, panel, T9, central, low, high, band, small):
    """One rate on log axes: the central line, the low-to-high band, its
    jumps (a cluster of them once), the places where it falls to 0, and
    the y range cut to DECADES_SHOWN decades."""
    if band:
        panel.fill_between(T9, _positive(numpy, low), _positive(numpy, high), color=BAND_COLOUR,
                           alpha=0.45, linewidth=0, label="low to high variant")
    panel.plot(T9, _positive(numpy, central), color=CENTRAL_COLOUR,
               linewidth=1.2 if small else 1.6, label="central")
    single = many = 0
    for run in clusters(steps(T9, central, low, high) if band else steps(T9, central)):
        if len(run) == 1:
            panel.axvline(run[0], color=STEP_COLOUR, linestyle=":", linewidth=0.9,
                          label=STEP_LABEL if single == 0 else None)
            single += 1
        else:
            panel.axvspan(run[0], run[-1], color=STEP_COLOUR, alpha=0.15, linewidth=0,
                          label=CLUSTER_LABEL if many == 0 else None)
            many += 1
    ends = vanishing(numpy, central)
    if ends:
        panel.plot(T9[ends], central[ends], linestyle="none", marker="v",
                   markersize=5 if small else 7, color=SECOND_COLOUR, label=ZERO_LABEL)
    panel.set_xscale("log")
    panel.set_xlim(T9[0], T9[-1])
    if numpy.any(central > 0.0):
        panel.set_yscale("log")
        _y_range(numpy, panel, numpy.concatenate([central, high]) if band else central)
    panel.grid(True, which="major", linewidth=0.3, alpha=0.5)


def _slot(slot):
    return _arrays.integer("slot", slot, rates.NP_SLOT, rates.NUCLEAR_SLOTS[-1])


def _slot_rates(numpy, T9, variant, tau_n=rates.TAU_N):
    """The rates of slots 0-100 at each T9, one row each: slot 1 the n->p
    rate f[1], slots 2-11 the decay rates, 12-100 the nuclear rates."""
    vectors = rates.rate_all(T9, variant).copy()
    vectors[:, rates.NP_SLOT] = rates.rate_pn(T9, tau_n, variant)[0]
    decay = rates.rate_weak(variant)
    vectors[:, rates.DECAY_SLOTS.start:rates.DECAY_SLOTS.stop] = decay[
        rates.DECAY_SLOTS.start:rates.DECAY_SLOTS.stop]
    return vectors


def _titled(slot, labels):
    """"slot 13", or with a label "slot 13: d(p,g)3He"."""
    label = rates.label(slot, labels) if labels is not None else ""
    return f"slot {slot}: {label}" if label else f"slot {slot}"


def plot_rate(slot, ax=None, T9=None, band=True, labels=None):
    """One rate against T9 on log axes, with its band from the low to the
    high variant and its jumps marked.

    Parameters
    ----------
    slot : int
        A slot, 1 to 100 (1: the n->p rate; 2-11: the decay rates).
    ax : matplotlib.axes.Axes, optional
        The axes to draw on; a new figure's when not given.
    T9 : array_like, optional
        Temperatures, 10^9 K (801 log-spaced from 0.01 to 100 by default).
    band : bool, optional
        Draw the low-to-high band (default True).
    labels : str, path-like or mapping, optional
        The user's slot labels (``rates.read_labels``): the title names the
        slot's.

    Returns
    -------
    matplotlib.axes.Axes
        The axes, labelled: x T9, y the rate in the units of its fit.

    Raises
    ------
    ImportError
        Without matplotlib (or numpy): the message says what to install.
    TypeError, ValueError
        For a slot that is not an integer from 1 to 100, or temperatures
        the rate functions refuse; as ``rates.read_labels`` for labels.
    OSError
        For a labels file that cannot be read.

    Examples
    --------
    >>> bbnrates.plot.plot_rate(19).get_xlabel()
    '$T_9$'
    """
    numpy, Figure, _ = _matplotlib()
    slot = _slot(slot)
    T9 = _temperatures(numpy, T9)
    labels = rates.read_labels(labels) if labels is not None else None
    if ax is None:
        ax = Figure(figsize=(7.0, 4.6), dpi=100).subplots()
    central, low, high = (_slot_rates(numpy, T9, variant)[:, slot]
                          for variant in ("central", "low", "high"))
    _draw_rate(numpy, ax, T9, central, low, high, band, small=False)
    ax.set_xlabel(T9_LABEL)
    ax.set_ylabel(f"rate of slot {slot} (units of its fit)")
    kind = "Nuclear rate" if slot in rates.NUCLEAR_SLOTS else "Rate"
    ax.set_title(f"{kind}, {_titled(slot, labels)}")
    ax.legend(loc="best", fontsize=9)
    ax.figure.tight_layout()
    return ax


def plot_rates(path=None, slots=range(12, 12 + PAGE_SLOTS), T9=None, columns=None, labels=None):
    """One log-log panel per chosen slot: the central rate against T9, the
    band from the low to the high variant, the jumps marked.

    Parameters
    ----------
    path : str, optional
        Where to save a PNG.
    slots : sequence of int, optional
        The slots to draw, 1 to 100 (by default the first page, 12-23; 1 is
        the n->p rate, 2-11 the decay rates); PAGE_SLOTS or fewer stay
        legible.
    T9 : array_like, optional
        Temperatures, 10^9 K (801 log-spaced from 0.01 to 100 by default).
    columns : int, optional
        Panels per row (by default up to PAGE_COLUMNS).
    labels : str, path-like or mapping, optional
        The user's slot labels (``rates.read_labels``), shown in the panels'
        titles.

    Returns
    -------
    matplotlib.figure.Figure
        Sized from its panel count, with nothing clipped.

    Raises
    ------
    ImportError
        Without matplotlib (or numpy): the message says what to install.
    TypeError, ValueError
        For no slots, a slot that is not an integer from 1 to 100, or
        temperatures the rate functions refuse; as ``rates.read_labels``
        for labels.
    OSError
        For a labels file that cannot be read, or a PNG that cannot be
        written.

    Examples
    --------
    >>> len(bbnrates.plot.plot_rates(slots=[12, 13]).axes)
    2
    """
    numpy, Figure, ticker = _matplotlib()
    T9 = _temperatures(numpy, T9)
    slots = [_slot(s) for s in slots]
    if not slots:
        raise ValueError("slots must name at least one slot")
    columns = min(PAGE_COLUMNS, len(slots)) if columns is None else _arrays.integer(
        "columns", columns, 1, 100)
    columns = min(columns, len(slots))
    labels = rates.read_labels(labels) if labels is not None else None
    vectors = {variant: _slot_rates(numpy, T9, variant) for variant in ("central", "low", "high")}

    rows = math.ceil(len(slots) / columns)
    # a fixed layout in inches (quicker to draw than a constrained one):
    # panels of 2.55 x 1.85 in, 0.85 in between them for the tick labels,
    # margins of 1.05 in on the left, 0.25 in on the right, 0.75 in below and
    # 1.0 in above (a figure at least 5 in wide: its title's room)
    width, height = max(1.05 + 2.55 * columns + 0.85 * (columns - 1) + 0.25, 5.0), (
        0.75 + 1.85 * rows + 0.85 * (rows - 1) + 1.0)
    figure = Figure(figsize=(width, height), dpi=100)
    figure.subplots_adjust(left=1.05 / width, right=1.0 - 0.25 / width, bottom=0.75 / height,
                           top=1.0 - 1.0 / height, wspace=0.85 / 2.55, hspace=0.85 / 1.85)
    grid = figure.subplots(rows, columns, squeeze=False)
    for panel, slot in zip(grid.flat, slots):
        _draw_rate(numpy, panel, T9, vectors["central"][:, slot], vectors["low"][:, slot],
                   vectors["high"][:, slot], True, small=True)
        panel.set_title(_titled(slot, labels), fontsize=11, pad=3)
        panel.tick_params(which="both", labelsize=9)
        panel.xaxis.set_major_locator(ticker.LogLocator(numticks=6))
        panel.xaxis.set_minor_locator(ticker.NullLocator())
        shown = vectors["high"][:, slot][vectors["high"][:, slot] > 0.0]
        low_end = panel.get_ylim()[0] if panel.get_yscale() == "log" else 0.0
        shown = shown[shown >= low_end]
        if panel.get_yscale() == "log" and shown.size and shown.max() > 100.0 * shown.min():
            # many decades: a few labelled ones; within two, matplotlib's own
            # ticks label the values between the decades
            panel.yaxis.set_major_locator(ticker.LogLocator(numticks=5))
            panel.yaxis.set_minor_locator(ticker.NullLocator())
        elif panel.get_yscale() == "log" and shown.size and shown.max() < 10.0 * shown.min():
            # within a decade (a decay rate, constant): its value and the
            # band's edges, where matplotlib would crowd the minor ticks
            values = [vectors[v][:, slot] for v in ("low", "central", "high")]
            ticks = sorted({float(numpy.median(v)) for v in values if numpy.all(v > 0.0)})
            panel.yaxis.set_major_locator(ticker.FixedLocator(ticks))
            panel.yaxis.set_major_formatter(ticker.FuncFormatter(lambda y, _: f"{y:.4g}"))
            panel.yaxis.set_minor_locator(ticker.NullLocator())
    for panel in grid.flat[len(slots):]:
        panel.set_visible(False)
    for index, panel in enumerate(grid.flat[: len(slots)]):
        if index + columns >= len(slots):  # the lowest panel of its column
            panel.set_xlabel(T9_LABEL, fontsize=10)
        if index % columns == 0:
            panel.set_ylabel("rate (units of its fit)", fontsize=10)
    what = ("central rate (line), low to high variant (band), "
            "dotted: a jump where the fit changes branch or its deviation steps")
    kind = "Nuclear rate" if all(s in rates.NUCLEAR_SLOTS for s in slots) else "Rate"
    if len(slots) == 1:
        title = f"{kind} of slot {slots[0]}"
    elif slots == list(range(slots[0], slots[-1] + 1)):
        title = f"{kind}s of slots {slots[0]}-{slots[-1]} against $T_9$"
    else:
        title = f"{kind}s of slots {', '.join(map(str, slots))} against $T_9$"
    figure.suptitle(f"{title}\n{what}" if columns >= 3 else f"{title}\n" + what.replace(
        ", ", ",\n"), fontsize=12 if columns >= 3 else 9)
    if path is not None:
        figure.savefig(path)
    return figure


def plot_rate_pages(outdir, T9=None, labels=None):
    """All 89 nuclear rates, PAGE_SLOTS to a page, saved as
    OUTDIR/rates-FIRST-LAST.png (the panels named by `labels`, as in
    ``plot_rates``); returns the paths written.

    Parameters
    ----------
    outdir : str
        An existing folder for the PNG files.
    T9 : array_like, optional
        Temperatures, 10^9 K (801 log-spaced from 0.01 to 100 by default).
    labels : str, path-like or mapping, optional
        Slot labels, as in ``plot_rates``.

    Returns
    -------
    list of str
        The files written, in slot order.

    Raises
    ------
    ImportError
        Without matplotlib (or numpy): the message says what to install.
    OSError
        For a folder that cannot be written.

    Examples
    --------
    >>> bbnrates.plot.plot_rate_pages("figures")[:2]  # doctest: +SKIP
    ['figures/rates-12-23.png', 'figures/rates-24-35.png']
    """
    written = []
    slots = rates.NUCLEAR_SLOTS
    for start in range(0, len(slots), PAGE_SLOTS):
        page = slots[start:start + PAGE_SLOTS]
        path = os.path.join(outdir, f"rates-{page[0]}-{page[-1]}.png")
        plot_rates(path, page, T9, labels=labels)
        written.append(path)
    return written


def plot_np_rates(path=None, T9=None, tau_n=rates.TAU_N):
    """The n<->p rates of slot 1 against T9 with their band from the low to
    the high variant (+-0.06 per cent), and below them the ratio
    lambda_pn / lambda_np of the fits beside the equilibrium ratio
    exp(-Q / kT), Q = 1.29333 MeV, and at the foot the band itself, the
    variants of n->p over its central rate in per cent (labelled
    "±0.06 %").  The reverse fit is cut off below
    T9 = 5.929862032115561 / 5.10998997931 (about 1.16): a gap there, and a
    dotted line marks the cut-off.  Returns the Figure; saves a PNG to path
    when given.

    Parameters
    ----------
    path : str, optional
        Where to save a PNG.
    T9 : array_like, optional
        Temperatures, 10^9 K (log-spaced over the bundled table's range by
        default).
    tau_n : float, optional
        Neutron lifetime, s (default TAU_N).

    Returns
    -------
    matplotlib.figure.Figure
        Three panels stacked: the rates, their ratio, and the band in per
        cent.

    Raises
    ------
    ImportError
        Without matplotlib (or numpy): the message says what to install.
    TypeError, ValueError
        For temperatures or a lifetime that ``rate_pn`` refuses.

    Examples
    --------
    >>> len(bbnrates.plot.plot_np_rates().axes)
    3
    """
    numpy, Figure, _ = _matplotlib()
    T9 = _temperatures(numpy, T9)
    central = rates.rate_pn(T9, tau_n)
    low, high = rates.rate_pn(T9, tau_n, "low"), rates.rate_pn(T9, tau_n, "high")
    figure = Figure(figsize=(8.0, 9.6), dpi=100, layout="constrained")
    both, ratio, band = figure.subplots(3, 1, sharex=True, height_ratios=(3, 2, 1.4))
    for k, (name, colour) in enumerate(((r"n$\to$p, $\lambda_{np}$", CENTRAL_COLOUR),
                                        (r"p$\to$n, $\lambda_{pn}$", SECOND_COLOUR))):
        both.fill_between(T9, _positive(numpy, low[k]), _positive(numpy, high[k]),
                          color=BAND_COLOUR, alpha=0.6, linewidth=0,
                          label=f"low to high variant (\u00b1{NP_BAND_PERCENT:g} %)"
                          if k == 0 else None)
        both.plot(T9, _positive(numpy, central[k]), color=colour, linewidth=1.6, label=name)
    # the band is too narrow to be seen on the rates' axes: drawn here as the
    # variants over the central rate of n->p, in per cent
    with numpy.errstate(divide="ignore", invalid="ignore"):
        above = 100.0 * (high[0] / central[0] - 1.0)
        below = 100.0 * (low[0] / central[0] - 1.0)
    band.fill_between(T9, below, above, color=BAND_COLOUR, alpha=0.6, linewidth=0,
                      label=f"\u00b1{NP_BAND_PERCENT:g} %")
    band.axhline(0.0, color=CENTRAL_COLOUR, linewidth=1.2, label="central")
    band.set_xscale("log")
    band.set_ylim(-2.0 * NP_BAND_PERCENT, 2.0 * NP_BAND_PERCENT)
    band.set_ylabel("variant / central\n$-$ 1 (%)")
    band.grid(True, which="major", linewidth=0.4, alpha=0.5)
    band.legend(loc="lower right", fontsize=9, ncol=2)
    cut_off = _cut_offs(numpy, T9, central[1], lambda T: rates.rate_pn(T, tau_n)[1] > 0.0)
    fitted = central[1] / central[0]  # the decay keeps lambda_np above 0
    equilibrium = numpy.exp(-Q_MEV / (T9 * MEV_PER_T9))
    ratio.plot(T9, _positive(numpy, fitted), color=CENTRAL_COLOUR, linewidth=1.6,
               label=r"$\lambda_{pn}/\lambda_{np}$ of the fits")
    ratio.plot(T9, equilibrium, color=SECOND_COLOUR, linestyle="--", linewidth=1.3,
               label=r"equilibrium, $e^{-Q/kT}$")
    for panel in (both, ratio):
        for place in cut_off:
            panel.axvline(place, color=STEP_COLOUR, linestyle=":", linewidth=1.0,
                          label=f"reverse fit cut off below $T_9$ = {place:.3g}"
                          if panel is ratio else None)
        panel.set_xscale("log")
        panel.set_yscale("log")
        panel.grid(True, which="major", linewidth=0.4, alpha=0.5)
        panel.legend(loc="lower right", fontsize=9)
    both.set_xlim(T9[0], T9[-1])
    ratio.set_ylim(max(1e-12, numpy.nanmin(equilibrium)), 2.0)
    both.set_ylabel("rate (1/s)")
    ratio.set_ylabel("ratio")
    band.set_xlabel(T9_LABEL)
    figure.suptitle(f"Neutron-proton rates of slot 1, $\\tau_n$ = {tau_n:g} s", fontsize=13)
    if path is not None:
        figure.savefig(path)
    return figure


def plot_freezeout(path=None, history=None, tau_n=rates.TAU_N):
    """The neutron fraction X_n through the freeze-out against T9 (time
    running to the right, from the table's first row to the deuterium
    bottleneck at T9 = 0.87) beside its equilibrium value
    lambda_pn / (lambda_np + lambda_pn), with the run's milestones and Y_p.
    Returns the Figure; saves a PNG to path when given.

    Parameters
    ----------
    path : str, optional
        Where to save a PNG.
    history : ThermalHistory or str, optional
        The table: a ThermalHistory, a bundled name ('standard', 'precise')
        or a path (the bundled standard table by default).
    tau_n : float, optional
        Neutron lifetime, s (default TAU_N).

    Returns
    -------
    matplotlib.figure.Figure
        One panel.

    Raises
    ------
    ImportError
        Without matplotlib (or numpy): the message says what to install.
    TypeError, ValueError
        As ``history.as_history`` for the history, and as
        ``freezeout.track`` and ``freezeout.freezeout``.
    OSError, RuntimeError
        As ``history.as_history``, for a table that cannot be loaded.

    Examples
    --------
    >>> len(bbnrates.plot.plot_freezeout().axes)
    1
    """
    numpy, Figure, ticker = _matplotlib()
    from . import freezeout as _freezeout

    history = as_history(history)
    run = _freezeout.freezeout(history, tau_n)
    track = _freezeout.track(history, tau_n)
    figure = Figure(figsize=(8.0, 5.4), dpi=100, layout="constrained")
    axes = figure.subplots()
    axes.plot(track.T9, track.X_n, color=CENTRAL_COLOUR, linewidth=1.8, label="$X_n$")
    axes.plot(track.T9, track.X_n_equilibrium, color=SECOND_COLOUR, linestyle="--",
              linewidth=1.4, label=r"equilibrium, $\lambda_{pn}/(\lambda_{np}+\lambda_{pn})$")
    stops = run.milestones
    axes.plot([m.T9 for m in stops], [m.X_n for m in stops], "o", color=CENTRAL_COLOUR,
              markersize=5, label="milestones of the run")
    bottleneck = stops[-1]
    axes.annotate(f"$Y_p = 2X_n$ = {run.Y_p:.4f}\nat $T_9$ = {bottleneck.T9:g}",
                  (bottleneck.T9, bottleneck.X_n), xytext=(-20, -70), textcoords="offset points",
                  ha="right", fontsize=10, arrowprops=dict(arrowstyle="-", color="grey"))
    for place in _cut_offs(numpy, track.T9, track.X_n_equilibrium,
                           lambda T9: rates.rate_pn(T9, tau_n)[1] > 0.0):
        axes.axvline(place, color=STEP_COLOUR, linestyle=":", linewidth=1.0,
                     label=f"reverse fit cut off below $T_9$ = {place:.3g}: equilibrium 0")
    axes.set_xscale("log")
    axes.set_yscale("log")
    axes.set_xlim(track.T9[0], bottleneck.T9 * 0.9)
    axes.set_ylim(1e-4, 1.0)
    marks = [track.T9[0]] + [m.T9 for m in stops]
    axes.set_xticks(marks, [f"{t:g}" for t in marks])
    # 1 and 0.87 lie close together: each label leans away from the other
    for tick, t in zip(axes.get_xticklabels(), marks):
        if t == 1.0:
            tick.set_horizontalalignment("right")
        elif t == bottleneck.T9:
            tick.set_horizontalalignment("left")
    axes.xaxis.set_minor_locator(ticker.NullLocator())
    axes.set_xlabel(T9_LABEL + " (time runs to the right)")
    axes.set_ylabel("neutron fraction")
    axes.grid(True, which="major", linewidth=0.4, alpha=0.5)
    axes.legend(loc="lower left", fontsize=10)
    axes.set_title(f"Neutron freeze-out, $\\tau_n$ = {tau_n:g} s", fontsize=13)
    if path is not None:
        figure.savefig(path)
    return figure


def plot_scan(path=None, result=None, bins=40):
    """The histogram of Y_p over the samples of a scan (a ScanResult; by
    default scan.run(1000, seed=7), tau_n = 878.4 s +- 0.5 s), with its
    mean, one standard deviation either side (the spread of the samples:
    the uncertainty the varied slot-1 rates and lifetime give Y_p, which
    the title states) and the band of one standard error of the mean about
    it (how closely the samples fix the mean).  The legend stands beside
    the axes, clear of every line.  Returns the Figure; saves a PNG to path
    when given.

    Parameters
    ----------
    path : str, optional
        Where to save a PNG.
    result : ScanResult, optional
        The scan to draw (``scan.run``'s result).
    bins : int, optional
        Histogram bins (default 40).

    Returns
    -------
    matplotlib.figure.Figure
        One panel.

    Raises
    ------
    ImportError
        Without matplotlib (or numpy): the message says what to install.
    TypeError, ValueError
        As ``scan.run`` for the default scan.

    Examples
    --------
    >>> result = bbnrates.scan.run(100, seed=7)
    >>> len(bbnrates.plot.plot_scan(result=result).axes)
    1
    """
    numpy, Figure, ticker = _matplotlib()
    if result is None:
        from . import scan

        result = scan.run(SCAN_SAMPLES, seed=SCAN_SEED, tau_n_sigma=SCAN_TAU_N_SIGMA)
    bins = _arrays.integer("bins", bins, 1, 10_000)
    figure = Figure(figsize=(8.0, 5.0), dpi=100, layout="constrained")
    axes = figure.subplots()
    axes.hist(result.Y_p, bins=bins, color=BAND_COLOUR, edgecolor="white", linewidth=0.4,
              label=f"{len(result.Y_p)} samples")
    mean, error, deviation = result.mean, result.standard_error, result.standard_deviation
    axes.axvspan(mean - error, mean + error, color=CENTRAL_COLOUR, alpha=0.3, linewidth=0,
                 label=f"standard error of the mean, {error:.2g}")
    axes.axvline(mean, color=CENTRAL_COLOUR, linewidth=1.8, label=f"mean {mean:.7f}")
    label = f"standard deviation, {deviation:.2g}"
    for place in (mean - deviation, mean + deviation):
        axes.axvline(place, color=SECOND_COLOUR, linestyle="--", linewidth=1.2, label=label)
        label = None  # one entry in the legend for the two
    axes.xaxis.set_major_formatter(ticker.FormatStrFormatter("%.4f"))
    axes.set_xlabel("$Y_p$")
    axes.set_ylabel("samples per bin")
    axes.legend(loc="upper left", bbox_to_anchor=(1.02, 1.0), fontsize=9)
    axes.grid(True, axis="y", linewidth=0.4, alpha=0.5)
    from .scan import _rounded_mean

    axes.set_title(f"Monte Carlo $Y_p$ = {_rounded_mean(mean, deviation).replace('+/-', '±')} "
                   "(mean ± standard deviation;\nslot-1 rates and $\\tau_n$ varied)", fontsize=12)
    if path is not None:
        figure.savefig(path)
    return figure


def plot_history(path=None, history=None):
    """The thermal history against time (log axis, s): the photon and neutrino
    temperatures in T9, the ratio Tnu/T with its late value (4/11)^(1/3), and
    eta / eta_final with its early value 11/4 and late value 1.  `history` is a
    ThermalHistory, a bundled name or a path (the bundled standard table by
    default).  Saves a PNG to `path` when given; returns the matplotlib
    Figure.

    Parameters
    ----------
    path : str, optional
        Where to save a PNG.
    history : ThermalHistory or str, optional
        The table: a ThermalHistory, a bundled name ('standard', 'precise')
        or a path (the bundled standard table by default).

    Returns
    -------
    matplotlib.figure.Figure
        Three panels stacked: the temperatures, Tnu/T and eta / eta_final.

    Raises
    ------
    ImportError
        Without matplotlib (or numpy): the message says what to install.
    TypeError
        For a history that is neither a ThermalHistory nor a name or path.
    OSError, ValueError, RuntimeError
        As ``history.as_history``, for a table that cannot be found or
        loaded; OSError also for a PNG that cannot be written.

    Examples
    --------
    >>> len(bbnrates.plot.plot_history().axes)
    3
    """
    _, Figure, _ = _matplotlib()
    history = as_history(history)
    table = history.table()
    t, T9, Tnu9, eta_ratio = (table[column] for column in ("time", "T9", "Tnu9", "eta_ratio"))

    figure = Figure(figsize=(8.0, 9.0), dpi=100)
    temperature, ratio, density = figure.subplots(3, 1, sharex=True)

    temperature.loglog(t, T9, color=CENTRAL_COLOUR, label="photons, $T$")
    temperature.loglog(t, Tnu9, color=BAND_COLOUR, linestyle="--", label=r"neutrinos, $T_\nu$")
    temperature.set_ylabel("temperature, $T_9$")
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
    """``python3 -m bbnrates.plot OUTDIR [--history NAME|FILE] [--labels FILE]``:
    every figure into OUTDIR, whose paths it prints; the history (a bundled
    name or a table's path) is that of the freeze-out, scan and history
    figures, the labels name the rates pages' panels.

    Parameters
    ----------
    argv : list of str, optional
        The arguments (``sys.argv[1:]`` by default).

    Returns
    -------
    int
        The exit status, the tool's: 0, or after a one-line message on
        standard error 2 for a labels file that cannot be read or is
        malformed (before anything is made), 3 for a table that cannot be
        loaded, 4 for a run the library refuses on it, 1 for a figure or a
        line that cannot be written (or no matplotlib).

    Raises
    ------
    SystemExit
        For arguments it cannot parse (status 2) or --help (0).

    Examples
    --------
    >>> bbnrates.plot.main(["figures"])  # doctest: +SKIP
    figures/rates-12-23.png
    ...
    0
    """
    parser = _command_line.ArgumentParser(
        prog="python3 -m bbnrates.plot",
        description="Writes into OUTDIR the nuclear rates with their bands, "
        f"{PAGE_SLOTS} slots to a page (rates-12-23.png ...), {NP_RATES_FILE}, "
        f"{FREEZEOUT_FILE}, {SCAN_FILE} (a scan of {SCAN_SAMPLES} draws of seed {SCAN_SEED}, "
        f"tau_n_sigma {SCAN_TAU_N_SIGMA} s) and {HISTORY_FILE}, and prints their paths.",
    )
    parser.add_argument("outdir", metavar="OUTDIR", help="folder for the PNG files (made if missing)")
    parser.add_argument("--history", metavar="NAME|FILE",
                        help="thermal-history table of the history, freeze-out and scan figures: "
                        "standard (the default), precise, or the path of a table")
    parser.add_argument("--labels", metavar="FILE",
                        help="the slots' labels, lines 'SLOT LABEL [UNIT]', shown in the rates "
                        "pages' panel titles")
    options = parser.parse_args(argv)
    # the tool's statuses: 2 for a bad option, 3 for a table that cannot be
    # loaded, 4 for a run the library refuses on it, 1 for a figure or a
    # line that cannot be written (or no matplotlib, or no memory)
    try:  # the user's labels are read first, as an option's value
        labels = rates.read_labels(options.labels) if options.labels is not None else None
    except (OSError, ValueError) as error:
        return _command_line.failure(parser.prog, error, _command_line.EXIT_USAGE)
    try:
        os.makedirs(options.outdir, exist_ok=True)
    except OSError as error:
        return _command_line.failure(parser.prog, error, _command_line.EXIT_OUTPUT)
    try:
        history = ThermalHistory(options.history)
    except (OSError, ValueError) as error:
        return _command_line.failure(parser.prog, error, _command_line.EXIT_TABLE)
    except RuntimeError as error:
        return _command_line.failure(parser.prog, error, _command_line.EXIT_OUTPUT)
    try:
        written = plot_rate_pages(options.outdir, labels=labels)
        for name, draw in ((NP_RATES_FILE, lambda p: plot_np_rates(p)),
                           (FREEZEOUT_FILE, lambda p: plot_freezeout(p, history)),
                           (SCAN_FILE, lambda p: plot_scan(p, _scan_of(history))),
                           (HISTORY_FILE, lambda p: plot_history(p, history))):
            written.append(os.path.join(options.outdir, name))
            draw(written[-1])
    except ValueError as error:
        return _command_line.failure(parser.prog, error, _command_line.EXIT_VALUE)
    except (ImportError, OSError, RuntimeError) as error:
        return _command_line.failure(parser.prog, error, _command_line.EXIT_OUTPUT)
    return _command_line.write_output(parser.prog, "".join(path + "\n" for path in written))


def _scan_of(history):
    from . import scan

    return scan.run(SCAN_SAMPLES, seed=SCAN_SEED, tau_n_sigma=SCAN_TAU_N_SIGMA,
                    path=history.path)


if __name__ == "__main__":
    sys.exit(main())
