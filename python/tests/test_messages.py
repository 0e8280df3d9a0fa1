# SPDX-License-Identifier: BSD-3-Clause
"""Each refusal of the package, its exception and its whole message: a call
with one bad argument each, the message as a user reads it."""

import numpy
import pytest

import bbnrates
from bbnrates import ThermalHistory
from bbnrates import freezeout as fz

LAST = 2**64 - 1
RANGE = f"from 0 to {LAST}"
OVERLAP = numpy.array([1.0, 2.0])

CASES = [
    ("a time outside the table", lambda: ThermalHistory().time(numpy.array([1.0, 0.005])),
     ValueError, "T9 = 0.005 is outside the loaded table, which covers T9 from 100 down to 0.01, "
     "the last excluded"),
    ("a column past a C int", lambda: ThermalHistory().interp(2**32, 1, 3.0), ValueError,
     "xcol must be from -2147483648 to 2147483647, not 4294967296"),
    ("a path with NUL", lambda: ThermalHistory("table\0.dat"), ValueError,
     "path must not contain a NUL byte: 'table\\x00.dat'"),
    ("a path of bytes with NUL", lambda: ThermalHistory(b"a\0b"), ValueError,
     "path must not contain a NUL byte: b'a\\x00b'"),
    ("a path that is a number", lambda: ThermalHistory(42), TypeError,
     "path must be None, a bundled name ('standard', 'precise'), a path or a ThermalHistory, "
     "not int"),
    ("an unknown table name", lambda: ThermalHistory(history="exact"), ValueError,
     "history = 'exact' is not a bundled table; the names are 'standard', 'precise'"),
    ("a path and a name", lambda: ThermalHistory("x.txt", history="standard"), ValueError,
     "give either path or history, not both"),
    ("a negative seed", lambda: bbnrates.deviates(-1, 0), ValueError,
     f"seed must be {RANGE}, not -1"),
    ("a seed past 64 bits", lambda: bbnrates.deviates(2**64, 0), ValueError,
     f"seed must be {RANGE}, not {2**64}"),
    ("a seed that is a float", lambda: bbnrates.deviates(1.0, 0), TypeError,
     "seed must be an integer, not float"),
    ("a seed that is a bool", lambda: bbnrates.deviates(True, 0), TypeError,
     "seed must be an integer, not bool"),
    ("a negative index", lambda: bbnrates.deviates(0, -2), ValueError,
     f"index must be {RANGE}, not -2"),
    ("an index past 64 bits", lambda: bbnrates.deviates(0, 2**64), ValueError,
     f"index must be {RANGE}, not {2**64}"),
    ("a count that is a float", lambda: fz.monte_carlo(count=1.0), TypeError,
     "count must be an integer, not float"),
    ("negative threads", lambda: fz.monte_carlo(count=3, threads=-1), ValueError,
     "threads must be from 0 to 1024, not -1"),
    ("a seed that is a string", lambda: fz.monte_carlo(count=3, seed="7"), TypeError,
     "seed must be an integer, not str"),
    ("draws past 2**64 - 1", lambda: fz.monte_carlo(count=2, first=LAST), ValueError,
     f"draws {LAST} .. {2**64} pass 2**64 - 1"),
    ("a history that is a number", lambda: fz.monte_carlo(count=3, history=42), TypeError,
     "history must be None, a bundled name ('standard', 'precise'), a path or a ThermalHistory, "
     "not int"),
    ("a negative first draw", lambda: fz.monte_carlo(count=1, first=-3), ValueError,
     f"first must be {RANGE}, not -3"),
    ("statistics of nothing", lambda: fz.statistics([]), ValueError,
     "sample_statistics: n = 0, but at least one value is needed."),
    ("an out that is an input", lambda: bbnrates.rate_pn_enu(OVERLAP, 1.0, process=1, out=OVERLAP),
     ValueError, "out shares memory with T9: the results would overwrite what is still to be read"),
    ("q NaN", lambda: bbnrates.rate_all_sampled(1.0, [float("nan")] * bbnrates.RATE_SLOTS),
     ValueError, "q must not be NaN"),
]


@pytest.mark.parametrize("call, exception, message", [case[1:] for case in CASES],
                         ids=[case[0] for case in CASES])
def test_each_refusal_has_its_exception_and_its_whole_message(call, exception, message):
    with pytest.raises(exception) as refused:
        call()
    assert type(refused.value) is exception
    assert str(refused.value) == message
