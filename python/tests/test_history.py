"""ThermalHistory: the bundled table's known values, units, one table at a
time, and every failure of the C library raised as an exception."""

import math
import os
import unittest
from unittest import mock

from support import REPOSITORY, TableFolder, assert_printed, needs_numpy, numpy

import bbnrates
from bbnrates import history as history_module
from bbnrates.history import MEV_PER_T9, ThermalHistory

# Times 1, 2, 4, 8 s; temperatures 10, 5, 2.5, 1.25 MeV (in keV in the file);
# dT/dt negative; the other columns arbitrary.
FOUR_ROWS = (
    "1 10000 -3 10000 1 1\n"
    "2 5000 -2 5000 2 2\n"
    "4 2500 -1 2500 4 4\n"
    "8 1250 -0.5 1250 8 8\n"
)
KEV_SECOND_FACTOR = 1.5192674479961275e18  # the loader's factor of column 2


class BundledTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.history = ThermalHistory()

    def test_is_found_in_the_checkout(self):
        self.assertEqual(self.history.path, os.path.join(REPOSITORY, "data", "standard_history.txt"))
        self.assertEqual(self.history.rows, 1001)

    def test_known_times(self):
        assert_printed(self, self.history.time(1.0), "168.1")
        assert_printed(self, self.history.time(3.0), "12.67")
        t = self.history.time([30.0, 0.0101])
        assert_printed(self, t[0] * 30.0**2, "99.6")
        assert_printed(self, t[1] * 0.0101**2, "177.7")

    def test_temperature_ratio_and_density_ratio_at_the_ends(self):
        table = self.history.table()
        early, late = 0, self.history.rows - 1
        self.assertLess(abs(table["Tnu9"][late] / table["T9"][late] - (4.0 / 11.0) ** (1.0 / 3.0)), 2e-4)
        self.assertAlmostEqual(table["eta_ratio"][early], 11.0 / 4.0, delta=1e-3)
        self.assertAlmostEqual(table["eta_ratio"][late], 1.0, delta=1e-6)
        self.assertAlmostEqual(table["T9"][early], 100.0, delta=1e-12)
        self.assertAlmostEqual(table["T9"][late], 0.01, delta=1e-16)

    def test_time_and_temperature_are_inverse(self):
        for T9 in (50.0, 3.0, 1.0, 0.3, 0.02):
            with self.subTest(T9=T9):
                self.assertAlmostEqual(self.history.temperature(self.history.time(T9)) / T9, 1.0, delta=1e-12)

    def test_temperature_slope_matches_the_temperatures(self):
        # dT9/dt against a central difference of T9(t): a wrong unit shows at once
        for t in (1.0, 10.0, 100.0, 1e4):
            with self.subTest(t=t):
                step = 1e-4 * t
                slope = (self.history.temperature(t + step) - self.history.temperature(t - step)) / (2 * step)
                self.assertAlmostEqual(self.history.dTdt(t) / slope, 1.0, delta=1e-3)

    def test_hubble_rate_is_about_one_over_two_t(self):
        # radiation domination: H t = 1/2, off by 2 % at most while pairs annihilate
        for t in (0.01, 1.0, 60.0, 1e5):
            with self.subTest(t=t):
                self.assertAlmostEqual(self.history.hubble_rate(t) * t, 0.5, delta=0.012)

    def test_table_columns_agree_with_the_accessors(self):
        table = self.history.table()
        row = 400
        t = table["time"][row]
        self.assertAlmostEqual(self.history.temperature(t) / table["T9"][row], 1.0, delta=1e-14)
        self.assertAlmostEqual(self.history.neutrino_temperature(t) / table["Tnu9"][row], 1.0, delta=1e-14)
        self.assertAlmostEqual(self.history.nb_eta_ratio(t) / table["eta_ratio"][row], 1.0, delta=1e-14)
        self.assertAlmostEqual(self.history.interp(bbnrates.COL_TIME, bbnrates.COL_TEMPERATURE, t),
                               table["T9"][row] * MEV_PER_T9, delta=1e-15)

    @needs_numpy
    def test_numpy_times_give_the_numbers_of_a_list(self):
        times = [0.5, 3.0, 200.0, 5e4]
        for accessor in ("temperature", "neutrino_temperature", "dTdt", "hubble_rate", "nb_eta_ratio"):
            with self.subTest(accessor=accessor):
                method = getattr(self.history, accessor)
                from_array = method(numpy.array(times).reshape(2, 2))
                self.assertEqual(from_array.shape, (2, 2))
                self.assertEqual(from_array.ravel().tolist(), method(times))


class Lookup(unittest.TestCase):
    def test_data_dir_variable_names_the_folder(self):
        folder = TableFolder(self)
        path = folder.write("standard_history.txt", FOUR_ROWS)
        with mock.patch.dict(os.environ, {"BBNRATES_DATA_DIR": folder.folder}):
            self.assertEqual(bbnrates.bundled_table(), path)
            self.assertEqual(ThermalHistory().rows, 4)
        with mock.patch.dict(os.environ, {"BBNRATES_DATA_DIR": folder.path("elsewhere")}):
            with self.assertRaisesRegex(FileNotFoundError, "set BBNRATES_DATA_DIR"):
                ThermalHistory()


class OneTableAtATime(unittest.TestCase):
    def test_each_instance_reads_its_own_table(self):
        small = ThermalHistory(TableFolder(self).write("four.dat", FOUR_ROWS))
        standard = ThermalHistory()  # loaded last: the library now holds it
        self.assertAlmostEqual(small.interp(0, 1, 3.0), 10.0 / 3.0, delta=1e-14)
        assert_printed(self, standard.time(1.0), "168.1")
        self.assertEqual(small.rows, 4)
        self.assertEqual(standard.rows, 1001)

    def test_a_closed_instance_refuses_and_frees_its_table(self):
        history = ThermalHistory()
        with history:
            history.time(1.0)
        self.assertFalse(bbnrates._library.variable("cosmo_data_loaded").value)
        with self.assertRaisesRegex(RuntimeError, "is closed"):
            history.time(1.0)


class FourRowTable(unittest.TestCase):
    def setUp(self):
        self.history = ThermalHistory(TableFolder(self).write("four.dat", FOUR_ROWS))

    def test_power_law_interpolation_in_library_units(self):
        cases = [
            (0, 1, 3.0, 10.0 / 3.0),  # temperature(3) = 5 (3/4)^(ln 0.5 / ln 2)
            (0, 1, 1.0, 10.0),
            (1, 0, 6.0, 5.0 / 3.0),  # time(6)
            (0, 2, 3.0, -4.0 / 3.0 * KEV_SECOND_FACTOR),  # both y negative
        ]
        for xcol, ycol, x, expected in cases:
            with self.subTest(xcol=xcol, ycol=ycol, x=x):
                self.assertAlmostEqual(self.history.interp(xcol, ycol, x) / expected, 1.0, delta=1e-14)

    def test_users_units(self):
        self.assertAlmostEqual(self.history.temperature(3.0) * MEV_PER_T9, 10.0 / 3.0, delta=1e-14)
        self.assertAlmostEqual(self.history.time(6.0 / MEV_PER_T9), 5.0 / 3.0, delta=1e-14)
        self.assertAlmostEqual(self.history.dTdt(3.0) * 1000.0 * MEV_PER_T9,
                               -4.0 / 3.0 * KEV_SECOND_FACTOR, delta=1e4)

    def test_values_outside_the_table_raise_the_library_message(self):
        before = "ERROR  : Cannot perform interpolation: index out of range for x = {}."
        beyond = "ERROR  : Could not find i such that x is between x[i] and x[i+1]"
        cases = [
            (0, 1, 0.5, before.format("5.000e-01")),
            (0, 1, math.nan, before.format("nan")),
            (1, 0, 11.0, before.format("1.100e+01")),
            (0, 1, 8.0, beyond),
            (0, 1, 9.0, beyond),
            (1, 0, 1.2, beyond),
        ]
        for xcol, ycol, x, message in cases:
            with self.subTest(xcol=xcol, ycol=ycol, x=x):
                with self.assertRaises(ValueError) as caught:
                    self.history.interp(xcol, ycol, [3.0, x])
                self.assertEqual(str(caught.exception), message)

    def test_column_outside_the_table_raises(self):
        for xcol, ycol in ((0, 6), (-1, 1)):
            with self.subTest(xcol=xcol, ycol=ycol), self.assertRaises(ValueError) as caught:
                self.history.interp(xcol, ycol, 3.0)
            self.assertEqual(
                str(caught.exception),
                "ERROR  : Cannot perform interpolation: column index out of range "
                f"(xcol = {xcol}, ycol = {ycol}).",
            )


class BadFiles(unittest.TestCase):
    def assert_load_fails(self, path, exception, message):
        with self.assertRaises(exception) as caught:
            ThermalHistory(path)
        self.assertEqual(str(caught.exception), message)
        # a failed load leaves no table: interpolation reports that, and the
        # interpreter is still here to see it
        with self.assertRaises(RuntimeError) as caught:
            history_module.interpolate(0, 1, 1.0)
        self.assertEqual(str(caught.exception),
                         "ERROR  : Cannot perform interpolation: data not initialized.")

    def test_each_failure_of_the_loader(self):
        folder = TableFolder(self)
        missing = folder.path("missing.dat")
        header = folder.write("header.dat", "t T dT Tnu rate eta\n" + FOUR_ROWS)
        short = folder.write("short.dat", "1 2 3 4 5\n6 7 8 9 10 11\n")
        blank = folder.write("blank.dat", FOUR_ROWS + "\n")
        cases = [
            (missing, OSError, f"ERROR  : Could not open file '{missing}': No such file or directory."),
            (folder.folder, OSError,
             f"ERROR  : Could not open file '{folder.folder}': a directory, not a regular file."),
            (header, ValueError, f"ERROR  : Wrong number of columns/row in file '{header}'."),
            (short, ValueError, f"ERROR  : Wrong number of columns/row in file '{short}'."),
            (blank, ValueError, f"ERROR  : Wrong number of columns/row in file '{blank}'."),
        ]
        for path, exception, message in cases:
            with self.subTest(file=os.path.basename(path)):
                ThermalHistory()  # something loaded before the failing load
                self.assert_load_fails(path, exception, message)

    def test_tables_too_small_to_interpolate(self):
        folder = TableFolder(self)
        for name, text in (("empty.dat", ""), ("one_row.dat", "1 2 3 4 5 6\n")):
            with self.subTest(file=name):
                history = ThermalHistory(folder.write(name, text))
                with self.assertRaisesRegex(ValueError, "index out of range for x = 1.000e\\+00"):
                    history.interp(0, 1, 1.0)

    def test_a_free_table_is_reported_as_not_loaded(self):
        ThermalHistory()
        history_module.free_table()
        with self.assertRaisesRegex(RuntimeError, "data not initialized"):
            history_module.interpolate(0, 1, 1.0)


if __name__ == "__main__":
    unittest.main()
