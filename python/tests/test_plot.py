# SPDX-License-Identifier: BSD-3-Clause
"""The figures: what each line and band plots against the package's own
values, the places where a fit jumps, the sizes and the shell entry."""

import math
import os
import subprocess
import sys

import numpy
import pytest

from support import REPOSITORY, write

matplotlib = pytest.importorskip("matplotlib")
import matplotlib.colors  # noqa: E402
import matplotlib.patches  # noqa: E402
import matplotlib.ticker  # noqa: E402
from matplotlib import image  # noqa: E402

import bbnrates  # noqa: E402
from bbnrates import plot, scan  # noqa: E402
from bbnrates import freezeout as fz  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
WHOLE_TABLE = [0.01, 100.0]


def run_plot(*arguments):
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    return subprocess.run([sys.executable, "-m", "bbnrates.plot", *arguments], env=environment,
                          capture_output=True, text=True, timeout=600)


def drawn(path):
    with open(path, "rb") as png:
        assert png.read(8) == PNG_SIGNATURE
    pixels = image.imread(path)
    assert float(pixels[..., :3].std()) > 0.05  # far from a blank page
    return pixels.shape[1], pixels.shape[0]


def assert_inside(figure):
    """Every title, label and tick label lies on the canvas."""
    from matplotlib.backends.backend_agg import FigureCanvasAgg

    canvas_agg = FigureCanvasAgg(figure)
    canvas_agg.draw()
    renderer = canvas_agg.get_renderer()
    canvas = figure.bbox
    boxes = [(text.get_text(), text.get_window_extent(renderer)) for text in figure.texts
             if text.get_visible() and text.get_text()]
    if figure._suptitle is not None:
        boxes.append(("title", figure._suptitle.get_window_extent(renderer)))
    # an axes' tight box holds what it draws: ticks, tick labels, labels, title
    boxes += [(axes.get_title() or "axes", axes.get_tightbbox(renderer))
              for axes in figure.axes if axes.get_visible()]
    for what, box in boxes:
        assert box.x0 >= canvas.x0 - 1 and box.x1 <= canvas.x1 + 1, what
        assert box.y0 >= canvas.y0 - 1 and box.y1 <= canvas.y1 + 1, what


def gapped(values):
    """What a log axis is given for a rate: NaN where it is 0."""
    values = numpy.asarray(values, dtype=float)
    return numpy.where(values > 0.0, values, numpy.nan).tolist()


def same(left, right):
    return numpy.array_equal(numpy.asarray(left, dtype=float), numpy.asarray(right, dtype=float),
                             equal_nan=True)


def lines_by_label(axes):
    return {line.get_label(): line for line in axes.get_lines()}


def band_points(collection):
    """The points of a fill_between band (one polygon per stretch where both
    edges are numbers)."""
    return {(x, y) for path in collection.get_paths() for x, y in path.vertices}


def assert_band(collection, T9, low, high):
    points = band_points(collection)
    edges = {(x, y) for x, lo, hi in zip(T9, low, high) if lo > 0.0 and hi > 0.0
             for y in (lo, hi)}
    assert edges <= points and points <= edges | {(x, y) for x, y in points if x in (T9[0], T9[-1])}


def assert_gridded_and_banded(axes):
    """A panel read against its major grid, its bands filled without an edge
    line that would hide the central curve inside a narrow band."""
    assert axes.get_xgridlines() and all(line.get_visible() for line in axes.get_xgridlines())
    assert axes.get_ygridlines() and all(line.get_visible() for line in axes.get_ygridlines())
    for band in axes.collections:
        assert list(band.get_linewidth()) == [0.0]


def step_marks(axes):
    return [line.get_xdata()[0] for line in axes.get_lines()
            if line.get_linestyle() == ":" and line.get_xdata()[0] == line.get_xdata()[1]]


def test_every_figure_is_drawn_from_the_shell(tmp_path):
    outdir = tmp_path / "figures"
    run = run_plot(str(outdir))
    assert run.returncode == 0, run.stderr
    pages = [f"rates-{first}-{min(first + 11, 100)}.png" for first in range(12, 101, 12)]
    names = pages + ["np-rates.png", "freezeout.png", "scan.png", "history.png"]
    assert run.stdout.splitlines() == [str(outdir / name) for name in names]
    assert sorted(os.listdir(outdir)) == sorted(names)
    for name in names:
        width, height = drawn(outdir / name)
        assert width >= 700 and height >= 400, name


def test_a_bad_labels_file_is_a_usage_error_before_anything_is_made(tmp_path):
    labels = write(tmp_path, "labels.txt", "13 d(p,g)3He\n13 again\n")
    run = run_plot(str(tmp_path / "figures"), "--labels", labels)
    assert run.returncode == 2
    assert run.stderr == (f"python3 -m bbnrates.plot: labels file '{labels}' line 2: slot 13 "
                          f"named twice\n")
    assert not os.path.exists(tmp_path / "figures")


def test_a_bad_table_is_reported_without_a_traceback(tmp_path):
    bad = write(tmp_path, "bad.dat", "not a table\n")
    run = run_plot(str(tmp_path / "figures"), "--history", bad)
    assert run.returncode == 3  # the tool's status for a table it cannot load
    assert run.stderr == (f"python3 -m bbnrates.plot: Wrong number of columns/row in file "
                          f"'{bad}'.\npython3 -m bbnrates.plot: line 1, 'not a table', does not "
                          f"begin with six numbers: every line of the table is a row of six "
                          f"numbers\n")
    assert os.listdir(tmp_path / "figures") == []


def test_without_matplotlib_the_figures_say_what_to_install(monkeypatch):
    monkeypatch.setitem(sys.modules, "matplotlib.figure", None)  # as if not installed
    with pytest.raises(ImportError, match=r"^bbnrates\.plot needs matplotlib and numpy \(.*\); "
                                          r"on Debian: apt-get install python3-matplotlib "
                                          r"python3-numpy$"):
        plot.plot_history()


def test_no_folder_is_a_usage_error():
    run = run_plot()
    assert run.returncode == 2
    assert "usage: python3 -m bbnrates.plot" in run.stderr


@pytest.mark.parametrize("slots, columns, panels, title", [
    ([19], None, (1, 1), "Nuclear rate of slot 19"),
    ([12, 19, 20, 23], 2, (2, 2), "Nuclear rates of slots 12, 19, 20, 23 against $T_9$"),
    (list(range(12, 24)), None, (3, 4), "Nuclear rates of slots 12-23 against $T_9$"),
    ([96, 97, 98, 99, 100], None, (2, 4), "Nuclear rates of slots 96-100 against $T_9$")])
def test_each_panel_plots_its_slot_over_the_whole_table(tmp_path, slots, columns, panels, title):
    figure = plot.plot_rates(str(tmp_path / "rates.png"), slots=slots, columns=columns)
    assert figure._suptitle.get_text().splitlines()[0] == title
    rows, across = panels
    width, height = figure.get_size_inches()
    shown = [axes for axes in figure.axes if axes.get_visible()]
    # every panel 1.85 in high, and 2.55 in wide unless the figure's least
    # width (5 in, for its title) widens a single column
    for axes in shown:
        box = axes.get_position()
        assert box.height * height == pytest.approx(1.85, abs=0.005)
        assert box.width * width == pytest.approx(2.55, abs=0.005) or across == 1
    assert [axes.get_title() for axes in shown] == [f"slot {slot}" for slot in slots]
    T9 = numpy.logspace(-2, 2, plot.T9_POINTS)
    central, low, high = (bbnrates.rate_all(T9, v) for v in ("central", "low", "high"))
    for index, axes in enumerate(shown):  # T9 under the lowest panel of each column
        assert axes.get_xlabel() == ("$T_9$" if index + panels[1] >= len(slots) else "")
    for axes, slot in zip(shown, slots):
        line = lines_by_label(axes)["central"]
        assert same(line.get_xdata(), T9) and same(line.get_ydata(), gapped(central[:, slot]))
        assert line.get_color() == plot.CENTRAL_COLOUR
        assert_band(axes.collections[0], T9, low[:, slot], high[:, slot])
        assert same(axes.collections[0].get_facecolor()[0],
                    matplotlib.colors.to_rgba(plot.BAND_COLOUR, 0.45))
        assert list(axes.get_xlim()) == WHOLE_TABLE
        assert axes.get_xlabel() in ("", "$T_9$") and axes.get_xscale() == "log"
        assert_gridded_and_banded(axes)
    assert_inside(figure)
    drawn(tmp_path / "rates.png")


@pytest.mark.parametrize("slot, places", [(12, [1.5]), (16, [2.5]), (20, [4.0]),
                                          (19, [0.1, 0.15, 0.25, 10.0]), (13, [])])
def test_jumps_are_found_where_the_fit_changes_branch(slot, places):
    T9 = numpy.logspace(-2, 2, plot.T9_POINTS)
    found = plot.steps(T9, *(bbnrates.rate_all(T9, v)[:, slot] for v in ("central", "low", "high")))
    for place in places:  # within two grid steps of each branch change
        assert min(abs(math.log(m / place)) for m in found) < 0.025, (place, found)
    if not places:  # one fit everywhere: nothing to mark
        assert found == []


def test_jumps_a_few_points_apart_are_one_place():
    # the curve leaves 0 and comes back at 10, 12, 14 and 16: a chain of
    # changes one point apart, each within three points of the one before,
    # marked once at its middle; two far apart are two places
    T9 = numpy.logspace(-2, 2, 41)
    chain, apart = numpy.ones(41), numpy.ones(41)
    chain[[10, 12, 14, 16]] = 0.0
    apart[[10, 30]] = 0.0
    assert plot.steps(T9, chain) == [math.sqrt(T9[13] * T9[14])]
    assert plot.steps(T9, apart) == [math.sqrt(T9[10] * T9[11]), math.sqrt(T9[30] * T9[31])]


def test_one_rate_on_given_or_new_axes(tmp_path):
    from matplotlib.figure import Figure

    axes = plot.plot_rate(19)
    T9 = numpy.logspace(-2, 2, plot.T9_POINTS)
    found = plot.steps(T9, *(bbnrates.rate_all(T9, v)[:, 19] for v in ("central", "low", "high")))
    # the deviation steps from 0.1 to 5 are one cluster, shaded once; the
    # fit's end at 10 a line of its own
    runs = plot.clusters(found)
    assert [len(run) for run in runs] == [len(found) - 1, 1]
    assert step_marks(axes) == [found[-1]]
    [span] = axes.patches
    xs = span.get_xy()[:, 0]
    assert (xs.min(), xs.max()) == pytest.approx((found[0], found[-2]), rel=1e-12)
    assert axes.get_xscale() == axes.get_yscale() == "log"
    assert axes.get_xlabel() == "$T_9$" and "slot 19" in axes.get_ylabel()
    assert len(axes.collections) == 1
    # the legend names the line, the band and (once) the jumps
    legend = [text.get_text() for text in axes.get_legend().get_texts()]
    assert sorted(legend) == sorted(["central", "low to high variant", plot.STEP_LABEL,
                                     plot.CLUSTER_LABEL, plot.ZERO_LABEL])
    assert_inside(axes.figure)
    axes.figure.savefig(tmp_path / "rate.png")
    drawn(tmp_path / "rate.png")

    mine = Figure().subplots()
    assert plot.plot_rate(30, ax=mine, T9=[0.5, 1.0, 2.0], band=False) is mine
    assert len(mine.collections) == 0
    line = lines_by_label(mine)["central"]
    assert line.get_xdata().tolist() == [0.5, 1.0, 2.0]
    assert same(line.get_ydata(), gapped(bbnrates.rate_all([0.5, 1.0, 2.0])[:, 30]))
    for bad in (0, 101, 2**32):
        with pytest.raises(ValueError, match="slot"):
            plot.plot_rate(bad)
    with pytest.raises(ValueError, match="at least one slot"):
        plot.plot_rates(slots=[])


def test_the_np_figure_plots_both_rates_their_ratio_and_the_equilibrium():
    figure = plot.plot_np_rates()
    rates_axes, ratio_axes, band_axes = figure.axes
    T9 = numpy.logspace(-2, 2, plot.T9_POINTS)
    forward, reverse = bbnrates.rate_pn(T9)
    lines = lines_by_label(rates_axes)
    assert same(lines[r"n$\to$p, $\lambda_{np}$"].get_ydata(), gapped(forward))
    assert same(lines[r"p$\to$n, $\lambda_{pn}$"].get_ydata(), gapped(reverse))
    assert all(same(line.get_xdata(), T9) for line in lines.values() if line.get_linestyle() != ":")
    ratio = lines_by_label(ratio_axes)
    assert same(ratio[r"$\lambda_{pn}/\lambda_{np}$ of the fits"].get_ydata(),
                gapped(reverse / forward))
    equilibrium = numpy.exp(-plot.Q_MEV / (T9 * bbnrates.MEV_PER_T9))
    assert same(ratio[r"equilibrium, $e^{-Q/kT}$"].get_ydata(), equilibrium)
    # the cut-off, found to the bit: the reverse rate is 0 there and above 0 just past it
    [cut_off] = [x for x in step_marks(ratio_axes)]
    assert bbnrates.rate_pn(cut_off)[1] > 0.0
    assert bbnrates.rate_pn(cut_off * (1 - 2e-16))[1] == 0.0
    assert "1.16" in [label for label in ratio.keys() if "cut off" in label][0]
    for axes in figure.axes:
        assert_gridded_and_banded(axes)
    assert len(rates_axes.collections) == 2  # a band for each rate
    # the band itself, in per cent of the central n->p rate, labelled
    [band] = band_axes.collections
    assert band.get_label() == "\u00b10.06 %"
    heights = sorted({round(y, 9) for _, y in band_points(band)})
    assert heights == [-0.06, 0.06]
    low, high = band_axes.get_ylim()
    assert low < -0.06 and high > 0.06 and high - low < 0.5  # the band fills the panel
    assert_inside(figure)


def test_the_freezeout_figure_plots_x_n_and_its_equilibrium_through_the_run():
    figure = plot.plot_freezeout()
    [axes] = figure.axes
    found, run = fz.track(), fz.freezeout()
    lines = lines_by_label(axes)
    assert same(lines["$X_n$"].get_xdata(), found.T9) and same(lines["$X_n$"].get_ydata(), found.X_n)
    equilibrium = [line for label, line in lines.items() if label.startswith("equilibrium")][0]
    assert same(equilibrium.get_ydata(), found.X_n_equilibrium)
    stops = lines["milestones of the run"]
    assert stops.get_xdata().tolist() == [m.T9 for m in run.milestones]
    assert stops.get_ydata().tolist() == [m.X_n for m in run.milestones]
    assert f"{run.Y_p:.4f}" in axes.texts[0].get_text()
    # the reverse rate's cut-off, where the equilibrium drops to 0, marked to
    # the bit: the rate positive at the mark, 0 one step below it
    [cut_off] = step_marks(axes)
    assert bbnrates.rate_pn(cut_off)[1] > 0.0
    assert bbnrates.rate_pn(math.nextafter(cut_off, 0.0))[1] == 0.0
    # the track ends at the bottleneck within the steps it adds
    assert found.T9[-1] == 0.87 and abs(2.0 * found.X_n[-1] / run.Y_p - 1.0) < 1e-6
    # its columns are plain arrays, each contiguous (for a C call, or a file)
    assert all(column.flags.c_contiguous for column in found)
    assert_inside(figure)


def test_the_scan_figure_without_a_result_draws_its_documented_scan():
    # scan.run(1000, seed=7) with the lifetime's spread, in 40 bins
    spread = bbnrates.rates.TAU_N_SIGMA
    assert (plot.SCAN_SAMPLES, plot.SCAN_SEED, plot.SCAN_TAU_N_SIGMA) == (1000, 7, spread)
    expected = scan.run(1000, seed=7, tau_n_sigma=spread)
    [axes] = plot.plot_scan().axes
    bars = [patch for patch in axes.patches if isinstance(patch, matplotlib.patches.Rectangle)]
    counts, edges = numpy.histogram(expected.Y_p, bins=40)
    assert [bar.get_height() for bar in bars] == counts.tolist()
    assert numpy.allclose([bar.get_x() for bar in bars], edges[:-1], rtol=1e-12, atol=0.0)
    assert "1000 samples" in lines_by_label(axes).keys() | {p.get_label() for p in axes.patches}


def test_the_scan_figure_is_the_histogram_of_its_samples_with_mean_and_error():
    result = scan.run(300, seed=11, tau_n_sigma=0.6)
    figure = plot.plot_scan(result=result, bins=25)
    [axes] = figure.axes
    counts, edges = numpy.histogram(result.Y_p, bins=25)
    bars = [patch for patch in axes.patches if isinstance(patch, matplotlib.patches.Rectangle)]
    assert [bar.get_height() for bar in bars] == counts.tolist()
    assert numpy.allclose([bar.get_x() for bar in bars], edges[:-1], rtol=1e-12, atol=0.0)
    lines = {label: line for label, line in lines_by_label(axes).items()}
    mean = [line for label, line in lines.items() if label.startswith("mean")][0]
    assert list(mean.get_xdata()) == [result.mean, result.mean]
    [error] = [p for p in axes.patches if p.get_label().startswith("standard error")]
    xs = error.get_xy()[:, 0]
    assert (xs.min(), xs.max()) == (result.mean - result.standard_error,
                                    result.mean + result.standard_error)
    deviations = sorted(line.get_xdata()[0] for line in axes.get_lines()
                        if line.get_linestyle() == "--")
    assert deviations == [result.mean - result.standard_deviation,
                          result.mean + result.standard_deviation]
    # the legend names each thing drawn once, the two deviations as one
    labels = [text.get_text() for text in axes.get_legend().get_texts()]
    assert len(labels) == len(set(labels)) == 4
    assert sum(label.startswith("standard deviation") for label in labels) == 1
    # the title leads with the spread, the uncertainty
    assert scan._rounded_mean(result.mean, result.standard_deviation).replace("+/-", "±") \
        in axes.get_title()
    # the legend stands clear of the axes, so of the deviation lines
    figure.canvas.draw()
    legend_box = axes.get_legend().get_window_extent()
    assert legend_box.x0 >= axes.get_window_extent().x1


def test_the_history_figure_plots_each_column_against_time():
    figure = plot.plot_history()
    temperature, ratio, density = figure.axes
    table = bbnrates.ThermalHistory().table()
    photons, neutrinos = temperature.get_lines()
    for line, column in ((photons, table["T9"]), (neutrinos, table["Tnu9"]),
                         (ratio.get_lines()[0], table["Tnu9"] / table["T9"]),
                         (density.get_lines()[0], table["eta_ratio"])):
        assert same(line.get_xdata(), table["time"]) and same(line.get_ydata(), column)
    # one palette: a panel's single curve in the central colour
    assert [panel.get_lines()[0].get_color() for panel in (ratio, density)] == \
        [plot.CENTRAL_COLOUR] * 2
    # the limits the curves tend to, as dotted lines across the panel: Tnu/T's
    # late value, eta's early and late ones
    assert reference_levels(ratio) == [(4.0 / 11.0) ** (1.0 / 3.0)]
    assert reference_levels(density) == [11.0 / 4.0, 1.0]
    # the three panels stacked over one time axis, the temperatures on top
    boxes = [panel.get_position() for panel in (temperature, ratio, density)]
    assert len({(box.x0, box.x1) for box in boxes}) == 1
    assert boxes[0].y0 > boxes[1].y0 > boxes[2].y0
    assert_inside(figure)


def reference_levels(axes):
    return [line.get_ydata()[0] for line in axes.get_lines()
            if line.get_linestyle() == ":" and line.get_ydata()[0] == line.get_ydata()[1]]


def test_the_examples_in_the_figures_docstrings_give_their_outputs(monkeypatch):
    import doctest

    monkeypatch.chdir(REPOSITORY)
    failed, tried = doctest.testmod(plot, extraglobs={"bbnrates": bbnrates},
                                    optionflags=doctest.ELLIPSIS)
    assert failed == 0
    assert tried > 0


def test_a_vanishing_rate_is_marked_and_the_y_range_cut():
    T9 = numpy.logspace(-2, 2, plot.T9_POINTS)
    figure = plot.plot_rates(slots=[19, 22, 68])
    by_slot = dict(zip((19, 22, 68), figure.axes))
    central = bbnrates.rate_all(T9)
    for slot, above in ((19, 10.0), (22, 13.0)):
        [mark] = [line for line in by_slot[slot].get_lines() if line.get_label() == plot.ZERO_LABEL]
        [x] = mark.get_xdata()
        # the last point before the rate is 0 for good
        assert central[:, slot][T9 > x].max() == 0.0 and above <= x < above * 1.05, (slot, x)
        assert mark.get_ydata()[0] == central[T9 == x, slot][0]
    assert not [line for line in by_slot[68].get_lines() if line.get_label() == plot.ZERO_LABEL]
    # slot 68 spans some 180 decades: 30 are shown below its highest value
    high = bbnrates.rate_all(T9, "high")[:, 68]
    low_end, high_end = by_slot[68].get_ylim()
    assert low_end == pytest.approx(max(high.max(), central[:, 68].max()) * 1e-30, rel=1e-12)
    assert high_end > high.max()
    # a rate within 30 decades keeps matplotlib's own range
    assert by_slot[22].get_ylim()[0] < central[:, 22][central[:, 22] > 0].min()


def test_each_panels_ticks_follow_the_decades_its_rate_spans():
    figure = plot.plot_rates(slots=[2, 46, 78, 68])
    by_slot = dict(zip((2, 46, 78, 68), figure.axes))
    # within a decade (slot 2, a decay rate): its value and the band's edges
    fixed = by_slot[2].yaxis.get_major_locator()
    assert isinstance(fixed, matplotlib.ticker.FixedLocator) and len(fixed.locs) == 3
    low_end, high_end = by_slot[2].get_ylim()
    assert low_end < fixed.locs[0] < fixed.locs[1] < fixed.locs[2] < high_end
    assert isinstance(by_slot[2].yaxis.get_minor_locator(), matplotlib.ticker.NullLocator)
    # between one and two decades (x 13.8 and x 95): matplotlib's own ticks
    for slot in (46, 78):
        assert type(by_slot[slot].yaxis.get_major_locator()) is matplotlib.ticker.LogLocator
        assert type(by_slot[slot].yaxis.get_minor_locator()) is matplotlib.ticker.LogLocator
    # many decades: a few labelled ones, no minor ticks
    assert isinstance(by_slot[68].yaxis.get_major_locator(), matplotlib.ticker.LogLocator)
    assert isinstance(by_slot[68].yaxis.get_minor_locator(), matplotlib.ticker.NullLocator)


def test_slots_of_every_kind_and_their_labels(tmp_path):
    labels = write(tmp_path, "labels.txt", "# mine\n1 n<->p 1/s\n13 d(p,g)3He\n")
    figure = plot.plot_rates(slots=[1, 2, 11, 13], labels=labels)
    T9 = numpy.logspace(-2, 2, plot.T9_POINTS)
    assert [axes.get_title() for axes in figure.axes if axes.get_visible()] == [
        "slot 1: n<->p [1/s]", "slot 2", "slot 11", "slot 13: d(p,g)3He"]
    assert figure._suptitle.get_text().splitlines()[0] == (
        "Rates of slots 1, 2, 11, 13 against $T_9$")
    drawn_of = [lines_by_label(axes)["central"].get_ydata() for axes in figure.axes[:4]]
    assert same(drawn_of[0], gapped(bbnrates.rate_pn(T9)[0]))
    assert same(drawn_of[1], gapped(numpy.full(T9.size, bbnrates.rate_weak()[2])))
    assert same(drawn_of[2], gapped(numpy.full(T9.size, bbnrates.rate_weak()[11])))
    assert same(drawn_of[3], gapped(bbnrates.rate_all(T9)[:, 13]))
    axes = plot.plot_rate(13, labels={13: "d(p,g)3He"})
    assert axes.get_title() == "Nuclear rate, slot 13: d(p,g)3He"
    assert bbnrates.rates.label(13, labels) == "d(p,g)3He"
    assert bbnrates.rates.label(1, labels) == "n<->p [1/s]"
    assert bbnrates.rates.label(14, labels) == ""
    for text, message in (("12\n", "line 1: wants 'SLOT LABEL"), ("12 a\n12 b\n", "line 2: slot 12 "
                                                                  "named twice"),
                          ("101 x\n", "line 1: wants")):
        with pytest.raises(ValueError, match=message):
            bbnrates.rates.read_labels(write(tmp_path, "bad.txt", text))
    with pytest.raises(ValueError, match="slot"):
        bbnrates.rates.label(0, labels)
