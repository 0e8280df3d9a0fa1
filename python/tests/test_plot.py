"""The figures: both PNG files rendered through the command-line entry."""

import os
import subprocess
import sys
import unittest

from support import REPOSITORY, TableFolder

try:
    from matplotlib import image
except ImportError:
    image = None

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def run_plot(*arguments):
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    return subprocess.run([sys.executable, "-m", "bbnrates.plot", *arguments], env=environment,
                          capture_output=True, text=True, timeout=600)


@unittest.skipIf(image is None, f"matplotlib is not installed for {sys.executable} "
                 "(Debian: apt-get install python3-matplotlib)")
class Figures(unittest.TestCase):
    def test_both_figures_are_drawn(self):
        outdir = os.path.join(TableFolder(self).folder, "figures")
        run = run_plot(outdir)
        self.assertEqual(run.returncode, 0, run.stderr)
        expected = [os.path.join(outdir, "rates.png"), os.path.join(outdir, "history.png")]
        self.assertEqual(run.stdout.splitlines(), expected)
        for path, (least_width, least_height) in zip(expected, ((1500, 1500), (700, 800))):
            with self.subTest(figure=os.path.basename(path)):
                with open(path, "rb") as png:
                    self.assertEqual(png.read(8), PNG_SIGNATURE)
                pixels = image.imread(path)
                height, width = pixels.shape[:2]
                self.assertGreaterEqual(width, least_width)
                self.assertGreaterEqual(height, least_height)
                # something is drawn: far from a blank page
                self.assertGreater(float(pixels[..., :3].std()), 0.05)

    def test_a_bad_table_is_reported_without_a_traceback(self):
        folder = TableFolder(self)
        bad = folder.write("bad.dat", "not a table\n")
        run = run_plot(folder.path("figures"), "--history", bad)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr,
                         f"python3 -m bbnrates.plot: ERROR  : Wrong number of columns/row in file '{bad}'.\n")
        self.assertEqual(os.listdir(folder.path("figures")), [])


class Usage(unittest.TestCase):
    def test_no_folder_is_a_usage_error(self):
        run = run_plot()
        self.assertEqual(run.returncode, 2)
        self.assertIn("usage: python3 -m bbnrates.plot", run.stderr)


if __name__ == "__main__":
    unittest.main()
