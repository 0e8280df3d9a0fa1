# SPDX-License-Identifier: BSD-3-Clause
"""``python3 -m bbnrates.scan`` and ``python3 -m bbnrates.plot`` end as the
tool does: 2 for a bad option or value, 3 for a table that cannot be loaded,
4 for a run the library refuses, 1 with one line for an output that cannot be
written; and they show file names and arguments as the tool does, escaped,
an argument cut short."""

import os
import subprocess
import sys

import pytest

from support import REPOSITORY

import bbnrates

TOOL = os.environ.get("BBNRATES_TOOL")
# The children import the package of this checkout, also when the tests run
# without PYTHONPATH.
ENVIRONMENT = dict(os.environ, PYTHONPATH=os.pathsep.join(
    [os.path.join(REPOSITORY, "python")] + [p for p in [os.environ.get("PYTHONPATH")] if p]))


def run_module(module, *arguments, stdout=subprocess.PIPE):
    return subprocess.run([sys.executable, "-m", f"bbnrates.{module}", *arguments], env=ENVIRONMENT,
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          check=False)


@pytest.fixture(scope="module")
def tables(tmp_path_factory):
    folder = tmp_path_factory.mktemp("tables")
    with open(bbnrates.bundled_table(), "rb") as bundled:
        rows = bundled.readlines()
    (folder / "garbage.txt").write_bytes(b"garbage\n")
    (folder / "hot_only.txt").write_bytes(b"".join(rows[:100]))  # T9 = 100 to about 30
    odd = folder / "odd \x1b[31m\nname \u00e9.txt"
    odd.write_bytes(b"".join(rows))
    return {"missing": str(folder / "missing.txt"), "garbage": str(folder / "garbage.txt"),
            "hot only": str(folder / "hot_only.txt"), "odd name": str(odd)}


# a table the library refuses: its line, then the line it fails at
GARBAGE = "line 1, 'garbage', does not begin with six numbers"


@pytest.mark.parametrize("module, arguments, status, message", [
    ("scan", ["--samples", "0"], 2, "samples must be from 1 to 2147483647, not 0"),
    ("scan", ["--samples", "2", "--tau-n-sigma", "100"], 2, "tau_n_sigma must be from 0"),
    ("scan", ["--samples", "2", "--bogus"], 2, "error: unrecognized arguments: --bogus"),
    ("scan", ["--samples", "2", "{missing}"], 3, "No such file or directory"),
    ("scan", ["--samples", "2", "{garbage}"], 3, GARBAGE),
    ("scan", ["--samples", "2", "{hot only}"], 4, ""),
    ("plot", ["{outdir}", "--bogus"], 2, "error: unrecognized arguments: --bogus"),
    ("plot", ["{outdir}", "--history", "{missing}"], 3, "No such file or directory"),
    ("plot", ["{outdir}", "--history", "{garbage}"], 3, GARBAGE),
    ("plot", ["{outdir}/x", "--history", "{hot only}"], 4, ""),
    ("plot", ["{garbage}/x"], 1, "Not a directory"),
])
def test_the_tools_statuses(tables, tmp_path, module, arguments, status, message):
    names = dict(tables, outdir=str(tmp_path))
    done = run_module(module, *[argument.format(**names) for argument in arguments])
    assert done.returncode == status, done.stderr
    last = done.stderr.decode().splitlines()[-1]
    assert last.startswith(f"python3 -m bbnrates.{module}: ")
    assert message in last
    if message == GARBAGE:
        first = done.stderr.decode().splitlines()[0]
        assert first.startswith(f"python3 -m bbnrates.{module}: Wrong number of columns/row")
        assert len(done.stderr.splitlines()) == 2, done.stderr
    elif "unrecognized" not in message:  # argparse's usage line comes before its message
        assert len(done.stderr.splitlines()) == 1, done.stderr
    assert done.stdout == b""


def test_an_output_that_cannot_be_written_is_one_line_and_status_1():
    with open("/dev/full", "wb") as full:
        done = run_module("scan", "--samples", "2", stdout=full)
    assert (done.returncode, done.stderr) == (1, b"python3 -m bbnrates.scan: cannot write the output\n")
    # started with its standard output closed
    closed = subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh", sys.executable, "-m",
                             "bbnrates.scan", "--samples", "2"], env=ENVIRONMENT,
                            stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    assert (closed.returncode, closed.stderr) == (1, b"python3 -m bbnrates.scan: cannot write the output\n")


def test_file_names_and_arguments_are_shown_escaped(tables):
    done = run_module("scan", "--samples", "2", tables["odd name"])
    assert done.returncode == 0, done.stderr
    header = done.stdout.decode("ascii").splitlines()[0]
    assert header.endswith("odd \\x1b[31m\\x0aname \\xc3\\xa9.txt':"), header
    if TOOL:  # byte for byte the tool's report
        tool = subprocess.run([TOOL, "freezeout", "--samples", "2", tables["odd name"]],
                              capture_output=True, check=True)
        assert done.stdout == tool.stdout
    failed = run_module("scan", "--samples", "2", tables["odd name"] + "\x1b.missing")
    assert failed.returncode == 3
    assert failed.stderr.decode("ascii").endswith("\\xc3\\xa9.txt\\x1b.missing'\n")
    # an unknown option is cut short, as the tool cuts it
    long = run_module("scan", "--samples", "2", "--" + "\x1b" * 5 + "a" * 100_000)
    assert long.returncode == 2
    last = long.stderr.decode("ascii").splitlines()[-1]
    assert last == ("python3 -m bbnrates.scan: error: unrecognized arguments: --"
                    + "\\x1b" * 5 + "a" * 58 + "...")
