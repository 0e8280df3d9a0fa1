# SPDX-License-Identifier: BSD-3-Clause
"""ThermalHistory: the bundled table's known values, units, one table at a
time, errors in the caller's units, and every failure of the library raised
as an exception."""

import errno
import math
import os

import numpy
import pytest

from support import REPOSITORY, close_to_printed, write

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


@pytest.fixture(scope="module")
def standard():
    return ThermalHistory()


@pytest.fixture
def four(tmp_path):
    return ThermalHistory(write(tmp_path, "four.dat", FOUR_ROWS))


def test_bundled_table_is_found_in_the_checkout(standard):
    assert standard.path == os.path.join(REPOSITORY, "data", "standard_history.txt")
    assert standard.rows == 1001


def test_known_times(standard):
    assert close_to_printed(standard.time(1.0), "168.1")
    assert close_to_printed(standard.time(3.0), "12.67")
    t = standard.time([30.0, 0.0101])
    assert close_to_printed(t[0] * 30.0**2, "99.6")
    assert close_to_printed(t[1] * 0.0101**2, "177.7")


def test_ends_of_the_bundled_table(standard):
    table = standard.table()
    late = standard.rows - 1
    assert abs(table["Tnu9"][late] / table["T9"][late] - (4.0 / 11.0) ** (1.0 / 3.0)) < 2e-4
    assert table["eta_ratio"][0] == pytest.approx(11.0 / 4.0, abs=1e-3)
    assert table["eta_ratio"][late] == pytest.approx(1.0, abs=1e-6)
    assert table["T9"][0] == pytest.approx(100.0, abs=1e-12)
    assert table["T9"][late] == pytest.approx(0.01, abs=1e-16)


@pytest.mark.parametrize("T9", [50.0, 3.0, 1.0, 0.3, 0.02])
def test_time_and_temperature_are_inverse(standard, T9):
    assert standard.temperature(standard.time(T9)) / T9 == pytest.approx(1.0, abs=1e-12)


@pytest.mark.parametrize("t", [1.0, 10.0, 100.0, 1e4])
def test_temperature_slope_matches_the_temperatures(standard, t):
    # dT9/dt against a central difference of T9(t): a wrong unit shows at once
    step = 1e-4 * t
    slope = (standard.temperature(t + step) - standard.temperature(t - step)) / (2 * step)
    assert standard.dTdt(t) / slope == pytest.approx(1.0, abs=1e-3)


@pytest.mark.parametrize("t", [0.01, 1.0, 60.0, 1e5])
def test_hubble_rate_is_about_one_over_two_t(standard, t):
    assert standard.hubble_rate(t) * t == pytest.approx(0.5, abs=0.012)


def test_arrays_are_one_call_of_the_scalar_lookups(standard):
    lib = bbnrates.library()
    times = numpy.array([[0.5, 3.0], [200.0, 5e4]])
    cases = [("temperature", 1, MEV_PER_T9), ("neutrino_temperature", 3, MEV_PER_T9),
             ("dTdt", 2, 1000.0 * MEV_PER_T9), ("hubble_rate", 4, 1.0), ("nb_eta_ratio", 5, 1.0)]
    for accessor, column, unit in cases:
        values = getattr(standard, accessor)(times)
        assert values.shape == (2, 2)
        assert values.ravel().tolist() == [lib.interp_cosmo_data(0, column, t) / unit
                                           for t in times.ravel()]
    T9 = numpy.array([50.0, 1.0, 0.05])
    assert standard.time(T9).tolist() == [lib.time(t * MEV_PER_T9) for t in T9]
    assert type(standard.time(1.0)) is float
    # many points, converted to the library's units a part at a time, and one
    # outside the table after them all: the same values, the same error
    many = numpy.geomspace(99.0, 0.011, 10007)
    assert standard.time(many).tolist() == [lib.time(t * MEV_PER_T9) for t in many]
    with pytest.raises(ValueError, match="T9 = 0.005 is outside the loaded table"):
        standard.time(numpy.append(many, 0.005))


def test_table_columns_agree_with_the_accessors(standard):
    table = standard.table()
    row = 400
    t = table["time"][row]
    assert standard.temperature(t) / table["T9"][row] == pytest.approx(1.0, abs=1e-14)
    assert standard.neutrino_temperature(t) / table["Tnu9"][row] == pytest.approx(1.0, abs=1e-14)
    assert standard.nb_eta_ratio(t) / table["eta_ratio"][row] == pytest.approx(1.0, abs=1e-14)
    assert standard.interp(bbnrates.COL_TIME, bbnrates.COL_TEMPERATURE, t) == \
        pytest.approx(table["T9"][row] * MEV_PER_T9, abs=1e-15)


# (lookup, argument, message): values outside the table, in the unit given
OUTSIDE = [
    ("time", 1e4, "T9 = 10000 is outside the loaded table, which covers T9 from 100 down to "
                  "0.01, the last excluded"),
    ("time", 0.005, "T9 = 0.005 is outside"),
    ("temperature", 1e12, "t = 1e+12 s is outside the loaded table, which covers t from "
                          "0.00994203 s up to 1.77737e+06 s, the last excluded"),
    ("neutrino_temperature", 1e-5, "t = 1e-05 s is outside"),
]


@pytest.mark.parametrize("lookup, value, message", OUTSIDE)
def test_values_outside_the_table_in_the_callers_units(standard, lookup, value, message):
    with pytest.raises(ValueError) as caught:
        getattr(standard, lookup)([1.0, value, 2.0])  # the bad one after a good one
    assert str(caught.value).startswith(message)
    assert "ERROR" not in str(caught.value) and "MeV" not in str(caught.value)


@pytest.mark.parametrize("lookup, value, exception, name", [
    ("time", -1.0, ValueError, "T9"), ("time", math.nan, ValueError, "T9"),
    ("time", "1", TypeError, "T9"), ("temperature", math.inf, ValueError, "t"),
    ("temperature", object(), TypeError, "t"), ("dTdt", math.nan, ValueError, "t")])
def test_bad_lookup_arguments_are_refused_by_name(standard, lookup, value, exception, name):
    with pytest.raises(exception, match=f"^{name} must"):
        getattr(standard, lookup)(value)


def test_data_dir_variable_names_the_folder(tmp_path, monkeypatch):
    path = write(tmp_path, "standard_history.txt", FOUR_ROWS)
    monkeypatch.setenv("BBNRATES_DATA_DIR", str(tmp_path))
    assert bbnrates.bundled_table() == path
    assert ThermalHistory().rows == 4
    monkeypatch.setenv("BBNRATES_DATA_DIR", str(tmp_path / "elsewhere"))
    with pytest.raises(FileNotFoundError, match="set BBNRATES_DATA_DIR"):
        ThermalHistory()


def test_each_instance_reads_its_own_table(four):
    standard = ThermalHistory()  # loaded last: the library now holds it
    assert four.interp(0, 1, 3.0) == pytest.approx(10.0 / 3.0, abs=1e-14)
    assert close_to_printed(standard.time(1.0), "168.1")
    assert (four.rows, standard.rows) == (4, 1001)


def test_a_closed_instance_refuses_and_frees_its_table():
    history = ThermalHistory()
    with history:
        history.time(1.0)
    assert not bbnrates._library.variable("cosmo_data_loaded").value
    for use in (lambda: history.time(1.0), lambda: history.temperature([1.0, 2.0]),
                lambda: history.rows, lambda: history.table()):
        with pytest.raises(ValueError, match="is closed"):  # as a closed file
            use()


@pytest.mark.parametrize("xcol, ycol, x, expected", [
    (0, 1, 3.0, 10.0 / 3.0),  # temperature(3) = 5 (3/4)^(ln 0.5 / ln 2)
    (0, 1, 1.0, 10.0),
    (1, 0, 6.0, 5.0 / 3.0),  # time(6)
    (0, 2, 3.0, -4.0 / 3.0 * KEV_SECOND_FACTOR),  # both y negative
])
def test_power_law_interpolation_in_library_units(four, xcol, ycol, x, expected):
    assert four.interp(xcol, ycol, x) / expected == pytest.approx(1.0, abs=1e-14)


def test_users_units(four):
    assert four.temperature(3.0) * MEV_PER_T9 == pytest.approx(10.0 / 3.0, abs=1e-14)
    assert four.time(6.0 / MEV_PER_T9) == pytest.approx(5.0 / 3.0, abs=1e-14)
    assert four.dTdt(3.0) * 1000.0 * MEV_PER_T9 == pytest.approx(-4.0 / 3.0 * KEV_SECOND_FACTOR,
                                                                 abs=1e4)


@pytest.mark.parametrize("xcol, ycol, x", [(0, 1, 0.5), (0, 1, math.nan), (1, 0, 11.0),
                                           (0, 1, 8.0), (0, 1, 9.0), (1, 0, 1.2)])
def test_raw_values_outside_the_table(four, xcol, ycol, x):
    with pytest.raises(ValueError) as caught:
        four.interp(xcol, ycol, [3.0 if xcol == 0 else 6.0, x])
    assert str(caught.value).startswith(f"x = {x:.6g} is outside the loaded table, which covers x")


@pytest.mark.parametrize("xcol, ycol", [(0, 6), (-1, 1)])
def test_column_outside_the_table_raises(four, xcol, ycol):
    with pytest.raises(ValueError) as caught:
        four.interp(xcol, ycol, 3.0)
    assert str(caught.value) == ("Cannot perform interpolation: column index out of range "
                                 f"(xcol = {xcol}, ycol = {ycol}).")


def test_column_beyond_c_int_is_refused(four):
    with pytest.raises(ValueError, match="xcol"):
        four.interp(2**32, 1, 3.0)


def assert_no_table_left():
    with pytest.raises(RuntimeError) as caught:
        history_module.interpolate(0, 1, 1.0)
    assert str(caught.value) == "Cannot perform interpolation: data not initialized."


EVERY_LINE = "every line of the table is a row of six numbers"


def test_each_failure_of_the_loader(tmp_path):
    missing = str(tmp_path / "missing.dat")
    header = write(tmp_path, "header.dat", "t T dT Tnu rate eta\n" + FOUR_ROWS)
    short = write(tmp_path, "short.dat", "1 2 3 4 5\n6 7 8 9 10 11\n")
    blank = write(tmp_path, "blank.dat", FOUR_ROWS + "\n")
    cases = [
        (missing, FileNotFoundError, f"[Errno 2] No such file or directory: '{missing}'"),
        (str(tmp_path), IsADirectoryError, f"[Errno 21] Is a directory: '{tmp_path}'"),
        ("/dev/zero", OSError, "Could not open file '/dev/zero': a character device, not a regular file."),
        (header, ValueError, f"Wrong number of columns/row in file '{header}'.\nline 1, 't T dT "
         f"Tnu rate eta', does not begin with six numbers: {EVERY_LINE}"),
        (short, ValueError, f"Wrong number of columns/row in file '{short}'.\nline 1, "
         f"'1 2 3 4 5', does not begin with six numbers: {EVERY_LINE}"),
        (blank, ValueError, f"Wrong number of columns/row in file '{blank}'.\nline 5, '', is "
         f"blank: {EVERY_LINE}"),
    ]
    for path, exception, message in cases:
        ThermalHistory()  # something loaded before the failing load
        with pytest.raises(exception) as caught:
            ThermalHistory(path)
        assert type(caught.value) is exception and str(caught.value) == message
        if exception in (FileNotFoundError, IsADirectoryError):  # as open() raises them
            assert (caught.value.errno, caught.value.filename) == (
                {FileNotFoundError: errno.ENOENT, IsADirectoryError: errno.EISDIR}[exception], path)
        # a failed load leaves no table, and the interpreter is still here
        assert_no_table_left()


def test_a_table_that_cannot_be_read_is_a_permission_error(tmp_path, monkeypatch):
    # the suite may run as root, whom no file mode stops: the system's
    # answer to the open is stood in for
    table = write(tmp_path, "locked.dat", FOUR_ROWS)
    os.chmod(table, 0)
    denied = PermissionError(errno.EACCES, os.strerror(errno.EACCES), table)
    monkeypatch.setattr(bbnrates._library.library(), "load_cosmo_data_checked",
                        lambda *arguments: 1)
    monkeypatch.setattr(history_module.os, "open", lambda *arguments: (_ for _ in ()).throw(denied))
    with pytest.raises(PermissionError) as caught:
        ThermalHistory(table)
    assert (caught.value.errno, caught.value.filename) == (errno.EACCES, table)


@pytest.mark.parametrize("name, text, cause", [
    ("empty.dat", "", "the file is empty"),
    ("cr.dat", FOUR_ROWS.replace("\n", "\r"), "its lines end in CR alone"),
    ("no_newline.dat", "1 10000 -3 10000", "it has no newline"),
])
def test_a_table_with_no_complete_row_is_refused_with_its_cause(tmp_path, name, text, cause):
    path = write(tmp_path, name, text)
    for load in (ThermalHistory, history_module.load_table):
        with pytest.raises(ValueError) as caught:
            load(path)
        assert str(caught.value).startswith(f"The table '{path}' has no complete row: {cause}")
        assert_no_table_left()


def test_a_last_line_without_its_newline_is_a_row_when_it_holds_six_numbers(tmp_path):
    ended_early = ThermalHistory(write(tmp_path, "open_end.dat", FOUR_ROWS.rstrip("\n")))
    assert len(ended_early.table()["T9"]) == 4
    partial = ThermalHistory(write(tmp_path, "partial.dat", FOUR_ROWS + "16 625 -0.25"))
    assert len(partial.table()["T9"]) == 4


def test_a_table_of_six_numbers_a_line_that_the_loader_refuses_has_its_message_alone(tmp_path):
    # 1_250 is a number to Python's float(), not to the C loader: no line to point at
    path = write(tmp_path, "underscore.dat", FOUR_ROWS.replace("1250 -0.5", "1_250 -0.5", 1))
    for load in (ThermalHistory, history_module.load_table):
        with pytest.raises(ValueError) as caught:
            load(path)
        assert str(caught.value) == f"Wrong number of columns/row in file '{path}'."
        assert_no_table_left()


def test_a_one_row_table_loads_but_interpolates_nothing(tmp_path):
    history = ThermalHistory(write(tmp_path, "one_row.dat", "1 2 3 4 5 6\n"))
    with pytest.raises(ValueError, match="fewer than two rows"):
        history.interp(0, 1, 1.0)


@pytest.mark.parametrize("path, exception", [("table\0.dat", ValueError), (b"a\0b", ValueError),
                                             (42, TypeError)])
def test_paths_with_nul_or_of_the_wrong_type_are_refused(path, exception):
    with pytest.raises(exception, match="path"):
        ThermalHistory(path)


def test_a_path_with_nul_loads_nothing_even_where_its_first_part_is_a_table(tmp_path):
    # the library would read the name only up to the NUL: four.dat
    table = write(tmp_path, "four.dat", FOUR_ROWS)
    for load in (ThermalHistory, history_module.load_table):
        history_module.free_table()
        with pytest.raises(ValueError, match="NUL"):
            load(table + "\0.old")
        assert_no_table_left()


def test_a_free_table_is_reported_as_not_loaded():
    ThermalHistory()
    history_module.free_table()
    assert_no_table_left()


def test_the_precise_table_by_name():
    precise = ThermalHistory(history="precise")
    assert precise.path == os.path.join(REPOSITORY, "data", "precise_history.txt")
    assert precise.path == history_module.bundled_table("precise")
    assert precise.rows == 1001
    # the model's equations give 3.0442 (the field's full transport 3.0440 +- 0.0002)
    assert 3.0436 < precise.n_eff < 3.0448
    assert history_module.n_eff("precise") == precise.n_eff
    assert ThermalHistory().n_eff == 3.0 == history_module.n_eff()
    table = precise.table()
    late = precise.rows - 1
    assert 0.7168 < table["Tnu9"][late] / table["T9"][late] < 0.7173
    assert table["eta_ratio"][0] == pytest.approx(2.7316, abs=2e-4)
    assert table["eta_ratio"][late] == pytest.approx(1.0, abs=1e-12)
    # less entropy in the plasma and more radiation: the late time at fixed T is shorter
    assert precise.time(0.0101) / ThermalHistory().time(0.0101) == pytest.approx(0.9970, abs=3e-4)


def test_a_file_has_no_n_eff(four):
    assert four.n_eff is None


@pytest.mark.parametrize("call", [
    lambda: ThermalHistory(history="exact"),
    lambda: history_module.bundled_table("exact"),
    lambda: history_module.n_eff("exact"),
])
def test_unknown_table_names(call):
    with pytest.raises(ValueError, match="'exact' is not a bundled table; the names are "
                                          "'standard', 'precise'"):
        call()


def test_path_or_history(tmp_path):
    with pytest.raises(ValueError, match="give either path or history"):
        ThermalHistory(write(tmp_path, "four.dat", FOUR_ROWS), history="standard")
