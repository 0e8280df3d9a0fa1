# SPDX-License-Identifier: BSD-3-Clause
"""One way to name a thermal history everywhere: None, a bundled name, a
path or a ThermalHistory; tables made from arrays and written back; the
line a refused table fails at."""

import os
import pathlib

import numpy
import pytest

from support import write

import bbnrates
from bbnrates import freezeout as fz
from bbnrates import history as history_module
from bbnrates import scan
from bbnrates.history import ThermalHistory

PRECISE = bbnrates.bundled_table("precise")


@pytest.mark.parametrize("given, bundled", [
    (None, "standard"), ("standard", "standard"), ("precise", "precise"),
    (PRECISE, None), (pathlib.Path(PRECISE), None), (os.fsencode(PRECISE), None),
])
def test_every_form_names_its_table(given, bundled):
    expected = bbnrates.bundled_table(bundled) if bundled is not None else PRECISE
    assert history_module.table_path(given) == expected
    table = ThermalHistory(given)
    assert table.path == expected
    assert table.n_eff == (history_module.BUNDLED_N_EFF[bundled] if bundled else None)
    assert history_module.table_path(table) == expected
    assert history_module.as_history(table) is table


def test_a_bundled_name_is_exactly_the_word(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    # a file named like a bundled table is reached as a path
    write(tmp_path, "precise", "1 2 3 4 5 6\n2 3 4 5 6 7\n")
    assert ThermalHistory("./precise").path == "./precise"
    assert ThermalHistory("./precise").rows == 2
    assert ThermalHistory("precise").path == PRECISE
    with pytest.raises(FileNotFoundError):
        ThermalHistory("Precise")
    with pytest.raises(TypeError, match="path must be None, a bundled name"):
        ThermalHistory(3.0)


def test_the_functions_take_every_form():
    standard, precise = fz.freezeout(), fz.freezeout(ThermalHistory("precise"))
    assert standard.Y_p != precise.Y_p
    for given in ("precise", PRECISE, pathlib.Path(PRECISE)):
        assert fz.freezeout(given) == precise
        assert fz.monte_carlo(given, seed=3, count=2).tolist() == fz.monte_carlo(
            ThermalHistory("precise"), seed=3, count=2).tolist()
        assert numpy.array_equal(fz.track(given, points=5).X_n,
                                 fz.track(ThermalHistory("precise"), points=5).X_n)
    by_name = scan.run(3, seed=2, path="precise")
    for given in (PRECISE, ThermalHistory("precise")):
        assert scan.run(3, seed=2, path=given).Y_p.tolist() == by_name.Y_p.tolist()
    assert by_name.Y_p.tolist() == fz.monte_carlo("precise", seed=2, count=3).tolist()


def test_the_scan_command_takes_the_names_and_jobs(capsys):
    assert scan.main(["--samples", "3", "--history", "precise", "--jobs", "0"]) == 0
    by_name = capsys.readouterr().out
    assert f"'{PRECISE}'" in by_name.splitlines()[0]
    assert scan.main(["--samples", "3", PRECISE, "--threads", "2"]) == 0
    assert capsys.readouterr().out == by_name
    with pytest.raises(SystemExit) as done:
        scan.main(["--samples", "3", PRECISE, "--history", "precise"])
    assert done.value.code == 2
    assert "give either a table FILE or --history" in capsys.readouterr().err


@pytest.mark.parametrize("text, line", [
    ("# t T dTdt Tnu H eta\n1 2 3 4 5 6\n2 3 4 5 6 7\n",
     "line 1, '# t T dTdt Tnu H eta', is a comment: the table has no comments or header lines"),
    ("1 2 3 4 5 6\n2 3 4 5 6 7\n3 4 5 6 7\n4 5 6 7 8 9\nx\n",
     "line 3, '3 4 5 6 7', does not begin with six numbers: every line of the table is a row "
     "of six numbers"),
])
def test_a_refused_table_names_its_line(tmp_path, text, line):
    path = write(tmp_path, "table.txt", text)
    with pytest.raises(ValueError) as refused:
        ThermalHistory(path)
    assert str(refused.value) == (f"Wrong number of columns/row in file '{path}'.\n{line}")


def test_a_table_written_loads_to_the_same_bits(tmp_path):
    for name in ("standard", "precise"):
        table = ThermalHistory(name)
        path = str(tmp_path / f"{name}.txt")
        table.write(path)
        again = ThermalHistory(path).table()
        for column, values in table.table().items():
            assert numpy.array_equal(again[column], values), (name, column)
        assert fz.freezeout(path) == fz.freezeout(name)


def test_a_table_from_arrays(tmp_path):
    columns = ThermalHistory("precise").table()
    made = ThermalHistory.from_arrays(**columns, path=tmp_path / "copy.txt")
    assert made.path == str(tmp_path / "copy.txt")
    for column, values in made.table().items():
        # a temperature divided by MeV per T9 and multiplied back: an ulp or so
        assert numpy.allclose(values, columns[column], rtol=4e-16, atol=0), column
    assert fz.freezeout(made).Y_p == pytest.approx(fz.freezeout("precise").Y_p, rel=1e-12)
    # without dT9_dt it is taken from T9(t)
    del columns["dT9_dt"]
    derived = ThermalHistory.from_arrays(**columns, path=tmp_path / "derived.txt").table()
    assert numpy.allclose(derived["dT9_dt"], ThermalHistory("precise").table()["dT9_dt"],
                          rtol=2e-5)
    # the file's own units: t s, T keV, dT/dt keV^2, T_nu keV, H MeV, eta x 1e9
    rows = numpy.loadtxt(PRECISE)
    raw = ThermalHistory.from_arrays(rows[:, 0], rows[:, 1], rows[:, 3], rows[:, 4], rows[:, 5],
                                     rows[:, 2], path=tmp_path / "raw.txt", units="table")
    for column, values in raw.table().items():
        assert numpy.array_equal(values, ThermalHistory("precise").table()[column]), column


@pytest.mark.parametrize("change, message", [
    (dict(T9=[1.0, 2.0]), "the columns must have the same length"),
    (dict(time=[[1.0]] * 3), "time must be one value per row"),
    (dict(hubble_rate=[1.0, float("nan"), 1.0]), "hubble_rate"),
    (dict(units="SI"), "units must be 'package' or 'table'"),
    (dict(units="table"), "in table units dT9_dt"),
    (dict(time=[1.0], T9=[1.0], Tnu9=[1.0], hubble_rate=[1.0], eta_ratio=[1.0]),
     "at least two rows"),
])
def test_bad_arrays_are_refused(tmp_path, change, message):
    columns = dict(time=[1.0, 2.0, 3.0], T9=[3.0, 2.0, 1.0], Tnu9=[3.0, 2.0, 1.0],
                   hubble_rate=[0.5, 0.25, 0.1], eta_ratio=[1.0, 1.0, 1.0])
    columns.update(change)
    with pytest.raises(ValueError, match=message):
        ThermalHistory.from_arrays(**columns, path=tmp_path / "bad.txt")
