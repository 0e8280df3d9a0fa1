# SPDX-License-Identifier: BSD-3-Clause
"""Unit-Gaussian deviates for Monte Carlo runs of the sampled rates.

The library's generator (``draw_deviates``, the one the ``bbnrates`` tool
uses for ``rates --draw`` and ``freezeout --samples``), so a seeded run
draws the same numbers in both, to the bit: SplitMix64, draw ``index`` of
``seed`` started from the state mix(mix(seed) + index), so a draw depends
on (seed, index) alone and any chunking of a run gives the same numbers;
Box-Muller on consecutive pairs of 53-bit uniforms.

The deviates of a draw are indexed like a rate vector: ``q[s]`` for slot
s = 1..100, and ``q[0]`` (no rate lives in slot 0) for the neutron lifetime.
Seeds and indices are whole numbers from 0 to 2**64 - 1.
"""

from __future__ import annotations

import ctypes
from typing import Optional

import numpy

from . import _arrays
from ._arrays import double_pointer as _p
from .rates import RATE_SLOTS
from ._library import call_checked, library

__all__ = ["LIFETIME", "UINT64_MAX", "deviates", "draw"]

LIFETIME = 0  # the entry of a deviate vector that moves the neutron lifetime
UINT64_MAX = 2**64 - 1

_Vector = ctypes.c_double * RATE_SLOTS


def _whole(name: str, value) -> int:
    """A seed or draw index: an integer from 0 to 2**64 - 1."""
    if type(value) is int and 0 <= value <= UINT64_MAX:
        return value
    return _arrays.integer(name, value, 0, UINT64_MAX)


def _check_range(first: int, count: int) -> None:
    if count and first + count - 1 > UINT64_MAX:
        raise ValueError(f"draws {first} .. {first + count - 1} pass 2**64 - 1")


def draw(seed: int, draws: Optional[int] = None, first: int = 0) -> numpy.ndarray:
    """Unit-Gaussian deviates q ~ N(0, 1) per slot from the seeded generator.

    Parameters
    ----------
    seed : int
        0 to 2**64 - 1.
    draws : int, optional
        None for the vector of draw ``first``; a count for a matrix of the
        draws first, first + 1, ..., one vector per row.
    first : int, optional
        The index of the first draw, 0 to 2**64 - 1.

    Returns
    -------
    numpy.ndarray
        Shape (RATE_SLOTS,) or (draws, RATE_SLOTS): what the sampled rate
        functions take as ``q``.

    Raises
    ------
    TypeError
        For a seed, count or index that is not an integer.
    ValueError
        For one out of range, or draws that pass 2**64 - 1.

    Examples
    --------
    >>> bbnrates.draw(2024)[:3]
    array([ 2.3886256 ,  0.48015605, -0.96049863])
    >>> bbnrates.draw(2024, draws=200)[199, 1] == bbnrates.draw(2024, first=199)[1]
    True
    >>> bbnrates.draw(-1)
    Traceback (most recent call last):
    ...
    ValueError: seed must be from 0 to 18446744073709551615, not -1
    """
    seed = _whole("seed", seed)
    first = _whole("first" if draws is not None else "index", first)
    lib = library()
    if draws is None:
        vector = _Vector()
        call_checked(lib.draw_deviates, seed, first, vector)
        return numpy.frombuffer(vector)
    count = _arrays.integer("draws", draws, 0, _arrays.INT_MAX)
    _check_range(first, count)
    matrix = numpy.empty((count, RATE_SLOTS))
    for k, row in enumerate(matrix):  # one call per draw of 101 deviates
        call_checked(lib.draw_deviates, seed, first + k, _p(row))
    return matrix


def deviates(seed: int, index: int = 0) -> numpy.ndarray:
    """The deviates of draw ``index`` of ``seed``: ``draw(seed, first=index)``,
    the name release 1.0.0 gave it, kept as an alias.

    Parameters
    ----------
    seed, index : int
        The draw, each 0 to 2**64 - 1 (index 0 by default).

    Returns
    -------
    numpy.ndarray
        Its RATE_SLOTS (101) deviates, as ``draw`` gives them.

    Raises
    ------
    TypeError, ValueError
        As ``draw``.

    Examples
    --------
    >>> (bbnrates.deviates(2024, 199) == bbnrates.draw(2024, first=199)).all()
    True
    """
    return draw(seed, first=index)
