# SPDX-License-Identifier: BSD-3-Clause
"""A value that is no number is refused with a TypeError that names the
argument and what was given: its type, and for a sequence the type of its
items."""

import pytest

import numpy

from bbnrates import freezeout as fz
from bbnrates import rates


@pytest.mark.parametrize("value, given", [
    (["a", "b"], "list of <U1"),
    (("x",), "tuple of <U1"),
    (object(), "object"),
    ("0.25", "str"),
])
def test_the_refusal_names_what_was_given(value, given):
    with pytest.raises(TypeError) as refused:
        fz.statistics(value)
    assert str(refused.value) == f"values must be a number or an array of numbers, not {given}"


# Parameters that take one number refuse an array of several by name; an
# array of one is that number.
@pytest.mark.parametrize("name, call", [
    ("tau_n", lambda v: fz.freezeout(tau_n=v)),
    ("factor_np", lambda v: fz.freezeout(factor_np=v)),
    ("factor_pn", lambda v: fz.freezeout(factor_pn=v)),
    ("tau_n_sigma", lambda v: fz.monte_carlo(count=1, tau_n_sigma=v)),
    ("energy_offset", lambda v: rates.rate_pn_enu(1.0, 1.0, process=1, energy_offset=v)),
    ("scale", lambda v: rates.bdf_rates(1.0, 1.0, scale=v)),
    ("scale", lambda v: rates.bdf_rates_sampled(1.0, 1.0, q=numpy.zeros(101), scale=v)),
])
def test_a_parameter_of_one_number_refuses_several(name, call):
    with pytest.raises(TypeError) as refused:
        call([2.0, 3.0])
    assert str(refused.value) == f"{name} must be one number, not an array of shape (2,)"
    one = call(numpy.array([2.0]))
    assert repr(one) == repr(call(2.0))
