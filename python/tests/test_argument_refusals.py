# SPDX-License-Identifier: BSD-3-Clause
"""Arguments the package refuses before they cost anything: an integer beyond
a double and a string inside an object array, with the argument named; an
array of more points than one library call takes, before it is read or
copied."""

import os
import subprocess
import sys

import numpy
import pytest

from support import REPOSITORY

import bbnrates
from bbnrates import freezeout as fz


@pytest.mark.parametrize("value", [10**400, -10**400, [1.0, 10**400],
                                   numpy.array([1.0, 10**400], dtype=object)],
                         ids=["10**400", "-10**400", "list", "object array"])
def test_an_integer_beyond_a_double_is_a_value_error_naming_the_argument(value):
    with pytest.raises(ValueError, match="^T9 must be a number within the range of a double"):
        bbnrates.rate_pn(value)
    with pytest.raises(ValueError, match="^values must be a number within the range of a double"):
        fz.statistics(value)


@pytest.mark.parametrize("entry", ["2", b"2", numpy.str_("2")], ids=["str", "bytes", "numpy str"])
def test_a_string_in_an_object_array_is_refused_as_a_string_alone_is(entry):
    with pytest.raises(TypeError, match="^T9 must be a number or an array of numbers, not ndarray "
                       "of object$"):
        bbnrates.rate_pn(numpy.array([1.0, entry], dtype=object))
    # numbers of several Python types still make an object array of numbers
    mixed = numpy.array([1.0, 2, numpy.float32(3.0)], dtype=object)
    assert bbnrates.rate_pn(mixed)[0].tolist() == bbnrates.rate_pn([1.0, 2.0, 3.0])[0].tolist()


# Each call on a view of 2**31 points (no memory of its own), in a child
# whose address space is too small for a copy: a copy before the count is
# checked fails with MemoryError.
TOO_MANY = """
import resource, numpy, bbnrates
from bbnrates import freezeout as fz
history = bbnrates.ThermalHistory()
resource.setrlimit(resource.RLIMIT_AS, (4 << 30, resource.RLIM_INFINITY))
views = [numpy.broadcast_to(numpy.ones(1, dtype), (2**31,)) for dtype in ("f8", "f4", "i1")]
calls = [history.time, history.temperature, history.dTdt, lambda x: history.interp(1, 0, x),
         lambda x: bbnrates.history.interpolate(1, 0, x), fz.statistics]
for call in calls:
    for view in views:
        try:
            call(view)
        except Exception as refused:
            print(type(refused).__name__, refused)
"""


@pytest.mark.skipif("LD_PRELOAD" in os.environ,
                    reason="a sanitizer's runtime reserves more address space than the limit")
def test_too_many_points_are_refused_before_a_copy():
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [os.path.join(REPOSITORY, "python")] + [p for p in [os.environ.get("PYTHONPATH")] if p]))
    done = subprocess.run([sys.executable, "-c", TOO_MANY], env=environment, capture_output=True,
                          text=True, check=False)
    assert done.returncode == 0, done.stderr
    refusal = "ValueError at most 2147483647 points go to the library in one call, not 2147483648"
    assert done.stdout.splitlines() == [refusal] * 18
