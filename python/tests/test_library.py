"""Finding and loading the library, its declared names, the version, and
the package's help."""

import ctypes
import doctest
import importlib
import inspect
import os
import pydoc
import subprocess
import sys

import pytest

from support import BBNRATES_VERSION, REPOSITORY

import bbnrates
from bbnrates import _library


def exported_names():
    with open(os.path.join(REPOSITORY, "exports.txt"), encoding="ascii") as listing:
        return {line.strip() for line in listing if line[:1].isalpha() or line[:1] == "_"}


def test_every_exported_name_is_declared_once():
    assert set(_library.FUNCTIONS) & set(_library.DATA) == set()
    assert set(_library.FUNCTIONS) | set(_library.DATA) == exported_names()


def test_declared_signatures_reach_the_library():
    lib = bbnrates.library()
    assert lib.max(1.0, float("nan")) == 1.0
    assert lib.factorial(5) == 120.0
    assert _library.variable("ERROR").value == b"ERROR  :"
    assert not _library.variable("use_color").value
    joined = lib.join_strings(b"big ", b"bang")
    assert ctypes.string_at(joined) == b"big bang"
    ctypes.CDLL(None).free(ctypes.c_void_p(joined))


def test_a_library_without_a_declared_function_is_refused_by_name(tmp_path):
    # an older build: every entry point but the last declared one
    real = ctypes.CDLL(bbnrates.library()._name)
    last = list(_library.FUNCTIONS)[-1]
    older = type("Older", (), {name: getattr(real, name) for name in _library.FUNCTIONS
                               if name != last})()
    with pytest.raises(OSError, match=f"^no function {last}: older than this package$"):
        _library._declare(older, "older.so")


def test_version_is_the_librarys():
    assert bbnrates.__version__ == BBNRATES_VERSION


def test_help_lists_the_entry_points():
    text = pydoc.render_doc(bbnrates, renderer=pydoc.plaintext)
    for name in ("rate_pn", "rate_all", "bdf_rates", "rate_pn_enu", "ThermalHistory", "draw",
                 "freezeout", "scan", "plot"):
        assert name in text
    for function in (bbnrates.rate_pn, bbnrates.rate_all, bbnrates.bdf_rates_sampled,
                     bbnrates.rate_pn_enu, bbnrates.ThermalHistory.time, bbnrates.draw,
                     bbnrates.freezeout.monte_carlo):
        doc = inspect.getdoc(function)
        for section in ("Parameters", "Returns", "Raises", "Examples"):
            assert f"{section}\n{'-' * len(section)}" in doc, (function.__name__, section)
    assert "in the units each fit is written in" in bbnrates.rate_all.__doc__


@pytest.fixture
def layout(tmp_path, monkeypatch):
    """Folders made in a temporary root, with only the package's own lookup."""
    monkeypatch.delenv(_library.ENVIRONMENT_VARIABLE, raising=False)
    real = os.path.realpath(bbnrates.library_path())

    def package_at(*parts):
        package = tmp_path.joinpath(*parts)
        package.mkdir(parents=True)
        monkeypatch.setattr(_library, "PACKAGE_DIR", str(package))

    def place(*parts, real_file=True):
        path = tmp_path.joinpath(*parts)
        path.parent.mkdir(parents=True, exist_ok=True)
        if real_file:
            path.symlink_to(real)
        else:
            path.write_text("not a shared object\n")
        return str(path)

    return tmp_path, package_at, place


@pytest.mark.parametrize("site", [("lib", "python3", "dist-packages"),
                                  ("lib", "python3.11", "dist-packages"),
                                  ("lib", "python3.11", "site-packages")])
def test_prefix_install(layout, site):
    _, package_at, place = layout
    package_at("prefix", *site, "bbnrates")
    installed = place("prefix", "lib", "libbbnrates.so.1")
    assert _library._open()[1] == installed


def test_next_to_the_package_comes_first(layout):
    _, package_at, place = layout
    package_at("prefix", "lib", "python3", "site-packages", "bbnrates")
    place("prefix", "lib", "libbbnrates.so.1")
    beside = place("prefix", "lib", "python3", "site-packages", "bbnrates", "libbbnrates.so.1")
    assert _library._open()[1] == beside


def test_checkout_build_folders_and_a_file_that_does_not_load(layout):
    _, package_at, place = layout
    package_at("checkout", "python", "bbnrates")
    main_build = place("checkout", "build", "libbbnrates.so", real_file=False)
    other_build = place("checkout", "build-release", "libbbnrates.so")
    assert _library.candidates()[-2:] == [main_build, other_build]
    assert _library._open()[1] == other_build


def test_the_variable_is_the_only_place_tried(layout, monkeypatch):
    root, package_at, place = layout
    package_at("prefix", "lib", "python3", "site-packages", "bbnrates")
    place("prefix", "lib", "libbbnrates.so.1")
    missing = str(root / "nowhere" / "libbbnrates.so")
    monkeypatch.setenv(_library.ENVIRONMENT_VARIABLE, missing)
    assert _library.candidates() == [missing]
    with pytest.raises(OSError, match=f"cannot load BBNRATES_LIBRARY={missing}"):
        _library._open()


def test_loaded_on_first_use_only(tmp_path):
    # importing needs no library; the first call says how to provide one
    missing = str(tmp_path / "nowhere" / "libbbnrates.so")
    script = "import bbnrates\ntry:\n    bbnrates.rate_weak()\nexcept OSError as e:\n    print(e)\n"
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    environment[_library.ENVIRONMENT_VARIABLE] = missing
    run = subprocess.run([sys.executable, "-c", script], env=environment,
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    assert f"cannot load BBNRATES_LIBRARY={missing}" in run.stdout


@pytest.mark.parametrize("name", ["bbnrates", "bbnrates.rates", "bbnrates.history",
                                  "bbnrates.deviates", "bbnrates.freezeout", "bbnrates.scan"])
def test_the_examples_in_the_docstrings_give_their_outputs(name, monkeypatch):
    monkeypatch.chdir(REPOSITORY)
    module = importlib.import_module(name)
    failed, tried = doctest.testmod(module, extraglobs={"bbnrates": bbnrates},
                                    optionflags=doctest.ELLIPSIS)
    assert failed == 0
    assert tried > 0 or name == "bbnrates.scan"
