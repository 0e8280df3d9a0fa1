# SPDX-License-Identifier: BSD-3-Clause
"""Finding and loading the library, its declared names, the version, and
the package's help."""

import ctypes
import doctest
import importlib
import inspect
import os
import pydoc
import re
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


PUBLIC_MODULES = ["bbnrates", "bbnrates.rates", "bbnrates.history", "bbnrates.deviates",
                  "bbnrates.freezeout", "bbnrates.scan", "bbnrates.plot"]
SECTION = re.compile(r"^(\w[\w ]*)\n-+\n", re.MULTILINE)


def sections(doc):
    """The numpydoc sections of a docstring: {title: text}."""
    found = list(SECTION.finditer(doc))
    return {match.group(1): doc[match.end():found[i + 1].start() if i + 1 < len(found) else None]
            for i, match in enumerate(found)}


def documented_parameters(text):
    """The names a Parameters section lists: its unindented lines name one
    or more, before ' : type'."""
    names = set()
    for line in text.splitlines():
        if line[:1].strip():
            names |= {name.strip().lstrip("*") for name in line.split(" : ")[0].split(",")}
    return names


def public_functions():
    """(name, function, its parameters) of every public function of the
    package's modules (their __all__, or the names a module defines without a
    leading _), the public methods of their classes, and the classes that
    take arguments of their own (their docstring documents the constructor);
    the named tuples of results are records, not functions."""
    found = {}
    for module_name in PUBLIC_MODULES:
        module = importlib.import_module(module_name)
        names = getattr(module, "__all__", None) or [
            name for name, value in vars(module).items()
            if not name.startswith("_") and getattr(value, "__module__", None) == module_name]
        for name in names:
            value = getattr(module, name)
            if inspect.isclass(value) and not issubclass(value, tuple):
                found.setdefault(id(value), (f"{module_name}.{name}", value,
                                             list(inspect.signature(value).parameters)))
                for member, attribute in vars(value).items():
                    function = getattr(value, member)
                    if not member.startswith("_") and inspect.isroutine(function):
                        parameters = [p for p in inspect.signature(function).parameters
                                      if p not in ("self", "cls")]
                        found.setdefault(id(attribute), (f"{module_name}.{name}.{member}",
                                                         function, parameters))
            elif inspect.isfunction(value):
                found.setdefault(id(value), (f"{module_name}.{name}", value,
                                             list(inspect.signature(value).parameters)))
    return sorted(found.values(), key=lambda entry: entry[0])


def test_every_public_function_documents_its_parameters_returns_raises_and_examples():
    functions = public_functions()
    # the walk reaches the modules' functions, the history's methods too
    assert {"bbnrates.rate_pn", "bbnrates.ThermalHistory.time", "bbnrates.plot.plot_history",
            "bbnrates.freezeout.statistics", "bbnrates.scan.run"} <= {entry[0] for entry in functions}
    problems = []
    for name, function, parameters in functions:
        given = sections(inspect.getdoc(function) or "")
        wanted = ["Raises", "Examples"] + ([] if inspect.isclass(function) else ["Returns"])
        if parameters:
            wanted.append("Parameters")
            missing = set(parameters) - documented_parameters(given.get("Parameters", ""))
            if "Parameters" in given and missing:
                problems.append(f"{name}: Parameters leaves out {sorted(missing)}")
        problems += [f"{name}: no {section} section" for section in wanted
                     if not given.get(section, "").strip()]
    assert problems == []


def test_the_section_check_sees_a_missing_section_and_parameter():
    doc = ("Summary.\n\nParameters\n----------\nx, y : float\n    Values.\n\n"
           "Returns\n-------\nfloat\n")
    found = sections(doc)
    assert set(found) == {"Parameters", "Returns"}
    assert documented_parameters(found["Parameters"]) == {"x", "y"}
    assert documented_parameters("*curves : numpy.ndarray\n    Values.\n") == {"curves"}
