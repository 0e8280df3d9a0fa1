"""A value that is no number is refused with a TypeError that names the
argument and what was given: its type, and for a sequence the type of its
items."""

import pytest

from bbnrates import freezeout as fz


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
