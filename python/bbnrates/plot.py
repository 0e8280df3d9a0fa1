"""Figures of the rates, the thermal history, the freeze-out and a Monte
Carlo scan, with matplotlib.

    plot_rate(19)                  one nuclear rate against T9 with its band
                                   from the low to the high variant, on new
                                   axes or on ax=
    plot_rates("p.png", slots)     the chosen nuclear slots, one panel each
                                   (at most PAGE_SLOTS make a legible page)
    plot_rate_pages(OUTDIR)        all 89 nuclear rates, PAGE_SLOTS to a page
    plot_np_rates("np.png")        the n<->p rates with their band, and their
                                   ratio beside the equilibrium ratio
    plot_freezeout("fo.png")       X_n through the freeze-out beside its
                                   equilibrium value
    plot_scan("scan.png", result)  the Y_p histogram of a scan, its mean and
                                   standard error
    plot_history("history.png")    the thermal history against time

Rates are drawn over the whole range of the bundled table, T9 = 0.01 to 100,
on log axes.  A rate of 0 (below a threshold, beyond a fit's range, or the
reverse n<->p fit below its cut-off) leaves a gap.  Where a curve or its
band jumps between neighbouring temperatures, because a fit changes branch
or its deviation steps, a dotted vertical line marks the place.

From the shell, ``python3 -m bbnrates.plot OUTDIR [--history FILE]`` writes
every figure into OUTDIR and prints their paths.

matplotlib (and so numpy) must be installed; the figures are drawn on the
Agg canvas without pyplot, so no window opens and no backend is changed.
"""

import math
import os
import sys

from . import _arrays, _command_line, rates
from .history import MEV_PER_T9, ThermalHistory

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
SCAN_SAMPLES, SCAN_SEED, SCAN_TAU_N_SIGMA = 1000, 7, 0.6  # the figure's default scan

CENTRAL_COLOUR = "#1f4e9c"
BAND_COLOUR = "#f0a030"
SECOND_COLOUR = "#b8322a"
STEP_COLOUR = "#6b6b6b"
STEP_LABEL = "jump: the fit changes branch or its deviation steps"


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
    points of another being the same place."""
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


def _draw_rate(numpy, panel, T9, central, low, high, band, small):
    """One rate on log axes: the central line, the low-to-high band and its
    jumps."""
    if band:
        panel.fill_between(T9, _positive(numpy, low), _positive(numpy, high), color=BAND_COLOUR,
                           alpha=0.45, linewidth=0, label="low to high variant")
    panel.plot(T9, _positive(numpy, central), color=CENTRAL_COLOUR,
               linewidth=1.2 if small else 1.6, label="central")
    for k, place in enumerate(steps(T9, central, low, high) if band else steps(T9, central)):
        panel.axvline(place, color=STEP_COLOUR, linestyle=":", linewidth=0.9,
                      label=STEP_LABEL if k == 0 else None)
    panel.set_xscale("log")
    panel.set_xlim(T9[0], T9[-1])
    if numpy.any(central > 0.0):
        panel.set_yscale("log")
    panel.grid(True, which="major", linewidth=0.3, alpha=0.5)


def _slot(slot):
    return _arrays.integer("slot", slot, rates.NUCLEAR_SLOTS[0], rates.NUCLEAR_SLOTS[-1])


def plot_rate(slot, ax=None, T9=None, band=True):
    """One nuclear rate against T9 on log axes, with its band from the low to
    the high variant and its jumps marked.

    Parameters
    ----------
    slot : int
        A nuclear slot, 12 to 100.
    ax : matplotlib.axes.Axes, optional
        The axes to draw on; a new figure's when not given.
    T9 : array_like, optional
        Temperatures, 10^9 K (801 log-spaced from 0.01 to 100 by default).
    band : bool, optional
        Draw the low-to-high band (default True).

    Returns
    -------
    matplotlib.axes.Axes
        The axes, labelled: x T9, y the rate in the units of its fit.
    """
    numpy, Figure, _ = _matplotlib()
    slot = _slot(slot)
    T9 = _temperatures(numpy, T9)
    if ax is None:
        ax = Figure(figsize=(7.0, 4.6), dpi=100).subplots()
    central, low, high = (rates.rate_all(T9, variant)[:, slot] for variant in ("central", "low",
                                                                                "high"))
    _draw_rate(numpy, ax, T9, central, low, high, band, small=False)
    ax.set_xlabel(T9_LABEL)
    ax.set_ylabel(f"rate of slot {slot} (units of its fit)")
    ax.set_title(f"Nuclear rate, slot {slot}")
    ax.legend(loc="best", fontsize=9)
    ax.figure.tight_layout()
    return ax


def plot_rates(path=None, slots=range(12, 12 + PAGE_SLOTS), T9=None, columns=None):
    """One log-log panel per chosen nuclear slot: the central rate against
    T9, the band from the low to the high variant, the jumps marked.

    Parameters
    ----------
    path : str, optional
        Where to save a PNG.
    slots : sequence of int, optional
        The slots to draw, 12 to 100 (by default the first page, 12-23);
        PAGE_SLOTS or fewer stay legible.
    T9 : array_like, optional
        Temperatures, 10^9 K (801 log-spaced from 0.01 to 100 by default).
    columns : int, optional
        Panels per row (by default up to PAGE_COLUMNS).

    Returns
    -------
    matplotlib.figure.Figure
        Sized from its panel count, with nothing clipped.
    """
    numpy, Figure, ticker = _matplotlib()
    T9 = _temperatures(numpy, T9)
    slots = [_slot(s) for s in slots]
    if not slots:
        raise ValueError("slots must name at least one slot")
    columns = min(PAGE_COLUMNS, len(slots)) if columns is None else _arrays.integer(
        "columns", columns, 1, 100)
    columns = min(columns, len(slots))
    vectors = {variant: rates.rate_all(T9, variant) for variant in ("central", "low", "high")}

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
        panel.set_title(f"slot {slot}", fontsize=11, pad=3)
        panel.tick_params(which="both", labelsize=9)
        panel.xaxis.set_major_locator(ticker.LogLocator(numticks=6))
        panel.xaxis.set_minor_locator(ticker.NullLocator())
        shown = vectors["high"][:, slot][vectors["high"][:, slot] > 0.0]
        if panel.get_yscale() == "log" and shown.size and shown.max() > 100.0 * shown.min():
            # many decades: a few labelled ones; within two, matplotlib's own
            # ticks label the values between the decades
            panel.yaxis.set_major_locator(ticker.LogLocator(numticks=5))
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
    if len(slots) == 1:
        title = f"Nuclear rate of slot {slots[0]}"
    elif slots == list(range(slots[0], slots[-1] + 1)):
        title = f"Nuclear rates of slots {slots[0]}-{slots[-1]} against $T_9$"
    else:
        title = f"Nuclear rates of slots {', '.join(map(str, slots))} against $T_9$"
    figure.suptitle(f"{title}\n{what}" if columns >= 3 else f"{title}\n" + what.replace(
        ", ", ",\n"), fontsize=12 if columns >= 3 else 9)
    if path is not None:
        figure.savefig(path)
    return figure


def plot_rate_pages(outdir, T9=None):
    """All 89 nuclear rates, PAGE_SLOTS to a page, saved as
    OUTDIR/rates-FIRST-LAST.png; returns the paths written."""
    written = []
    slots = rates.NUCLEAR_SLOTS
    for start in range(0, len(slots), PAGE_SLOTS):
        page = slots[start:start + PAGE_SLOTS]
        path = os.path.join(outdir, f"rates-{page[0]}-{page[-1]}.png")
        plot_rates(path, page, T9)
        written.append(path)
    return written


def plot_np_rates(path=None, T9=None, tau_n=rates.TAU_N):
    """The n<->p rates of slot 1 against T9 with their band from the low to
    the high variant (+-0.06 per cent), and below them the ratio
    lambda_pn / lambda_np of the fits beside the equilibrium ratio
    exp(-Q / kT), Q = 1.29333 MeV.  The reverse fit is cut off below
    T9 = 5.929862032115561 / 5.10998997931 (about 1.16): a gap there, and a
    dotted line marks the cut-off.  Returns the Figure; saves a PNG to path
    when given."""
    numpy, Figure, _ = _matplotlib()
    T9 = _temperatures(numpy, T9)
    central = rates.rate_pn(T9, tau_n)
    low, high = rates.rate_pn(T9, tau_n, "low"), rates.rate_pn(T9, tau_n, "high")
    figure = Figure(figsize=(8.0, 8.0), dpi=100, layout="constrained")
    both, ratio = figure.subplots(2, 1, sharex=True, height_ratios=(3, 2))
    for k, (name, colour) in enumerate(((r"n$\to$p, $\lambda_{np}$", CENTRAL_COLOUR),
                                        (r"p$\to$n, $\lambda_{pn}$", SECOND_COLOUR))):
        both.fill_between(T9, _positive(numpy, low[k]), _positive(numpy, high[k]),
                          color=BAND_COLOUR, alpha=0.6, linewidth=0,
                          label="low to high variant (+-0.06 %)" if k == 0 else None)
        both.plot(T9, _positive(numpy, central[k]), color=colour, linewidth=1.6, label=name)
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
    ratio.set_xlabel(T9_LABEL)
    figure.suptitle(f"Neutron-proton rates of slot 1, $\\tau_n$ = {tau_n:g} s", fontsize=13)
    if path is not None:
        figure.savefig(path)
    return figure


def plot_freezeout(path=None, history=None, tau_n=rates.TAU_N):
    """The neutron fraction X_n through the freeze-out against T9 (time
    running to the right, from the table's first row to the deuterium
    bottleneck at T9 = 0.87) beside its equilibrium value
    lambda_pn / (lambda_np + lambda_pn), with the run's milestones and Y_p.
    Returns the Figure; saves a PNG to path when given."""
    numpy, Figure, ticker = _matplotlib()
    from . import freezeout as _freezeout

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
    # the milestones' temperatures, but 1, too close to 0.87 to be read beside it
    axes.set_xticks(marks, ["" if t == 1.0 else f"{t:g}" for t in marks])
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
    default scan.run(1000, seed=7, tau_n_sigma=0.6)), with its mean, the
    band of one standard error of the mean about it and one standard
    deviation either side.  Returns the Figure; saves a PNG to path when
    given."""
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
    axes.legend(loc="upper right", fontsize=9)
    axes.grid(True, axis="y", linewidth=0.4, alpha=0.5)
    from .scan import _rounded_mean

    axes.set_title(f"Monte Carlo $Y_p$ = {_rounded_mean(mean, error).replace('+/-', '±')} "
                   "(mean ± standard error of the mean)", fontsize=12)
    if path is not None:
        figure.savefig(path)
    return figure


def plot_history(path=None, history=None):
    """The thermal history against time (log axis, s): the photon and neutrino
    temperatures in T9, the ratio Tnu/T with its late value (4/11)^(1/3), and
    eta / eta_final with its early value 11/4 and late value 1.  `history` is a
    ThermalHistory (the bundled table by default).  Saves a PNG to `path` when
    given; returns the matplotlib Figure."""
    _, Figure, _ = _matplotlib()
    history = ThermalHistory() if history is None else history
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
    parser = _command_line.ArgumentParser(
        prog="python3 -m bbnrates.plot",
        description="Writes into OUTDIR the nuclear rates with their bands, "
        f"{PAGE_SLOTS} slots to a page (rates-12-23.png ...), {NP_RATES_FILE}, "
        f"{FREEZEOUT_FILE}, {SCAN_FILE} (a scan of {SCAN_SAMPLES} draws of seed {SCAN_SEED}, "
        f"tau_n_sigma {SCAN_TAU_N_SIGMA} s) and {HISTORY_FILE}, and prints their paths.",
    )
    parser.add_argument("outdir", metavar="OUTDIR", help="folder for the PNG files (made if missing)")
    parser.add_argument("--history", metavar="FILE",
                        help="thermal-history table of the history, freeze-out and scan figures "
                        "(default: the bundled one)")
    options = parser.parse_args(argv)
    # the tool's statuses: 2 for a bad option, 3 for a table that cannot be
    # loaded, 4 for a run the library refuses on it, 1 for a figure or a
    # line that cannot be written (or no matplotlib, or no memory)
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
        written = plot_rate_pages(options.outdir)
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
