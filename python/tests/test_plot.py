"""The figures: rendered through the command-line entry and the functions,
sized from their panel count, with nothing drawn outside the canvas."""

import os
import subprocess
import sys

import pytest

from support import REPOSITORY, write

matplotlib = pytest.importorskip("matplotlib")
from matplotlib import image  # noqa: E402

from bbnrates import plot  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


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


def test_both_figures_are_drawn_from_the_shell(tmp_path):
    outdir = tmp_path / "figures"
    run = run_plot(str(outdir))
    assert run.returncode == 0, run.stderr
    expected = [str(outdir / "rates.png"), str(outdir / "history.png")]
    assert run.stdout.splitlines() == expected
    for path, (least_width, least_height) in zip(expected, ((1500, 1500), (700, 800))):
        width, height = drawn(path)
        assert width >= least_width and height >= least_height


def test_a_bad_table_is_reported_without_a_traceback(tmp_path):
    bad = write(tmp_path, "bad.dat", "not a table\n")
    run = run_plot(str(tmp_path / "figures"), "--history", bad)
    assert run.returncode == 1
    assert run.stderr == f"python3 -m bbnrates.plot: Wrong number of columns/row in file '{bad}'.\n"
    assert os.listdir(tmp_path / "figures") == []


def test_no_folder_is_a_usage_error():
    run = run_plot()
    assert run.returncode == 2
    assert "usage: python3 -m bbnrates.plot" in run.stderr


@pytest.mark.parametrize("slots, columns, panels", [([19], None, (1, 1)),
                                                    ([12, 19, 20, 23], 2, (2, 2)),
                                                    ([12, 19, 20, 23], None, (2, 3)),
                                                    (list(range(12, 101)), None, (10, 9))])
def test_rate_panels_are_sized_from_their_count(tmp_path, slots, columns, panels):
    figure = plot.plot_rates(str(tmp_path / "rates.png"), slots=slots, columns=columns)
    rows, across = panels
    width, height = figure.get_size_inches()
    # the panels fill the figure: no strip of empty panels, no room to spare
    assert width <= max(2.5 * across, 4.6) and height <= 2.0 * rows + 1.1
    assert sum(axes.get_visible() for axes in figure.axes) == len(slots)
    assert all(axes.get_yscale() == "log" for axes in figure.axes if axes.get_visible())
    assert_inside(figure)
    drawn(tmp_path / "rates.png")


def test_one_rate_on_given_or_new_axes(tmp_path):
    from matplotlib.figure import Figure

    axes = plot.plot_rate(19)
    assert axes.get_xscale() == axes.get_yscale() == "log"
    assert "T_9" in axes.get_xlabel() and "slot 19" in axes.get_ylabel()
    assert len(axes.collections) == 1 and len(axes.lines) == 1  # the band and the line
    assert_inside(axes.figure)
    axes.figure.savefig(tmp_path / "rate.png")
    drawn(tmp_path / "rate.png")

    mine = Figure().subplots()
    assert plot.plot_rate(30, ax=mine, T9=[0.5, 1.0, 2.0], band=False) is mine
    assert len(mine.collections) == 0 and mine.lines[0].get_xdata().tolist() == [0.5, 1.0, 2.0]
    for bad in (11, 101, 2**32):
        with pytest.raises(ValueError, match="slot"):
            plot.plot_rate(bad)
