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
from .rates import RATE_SLOTS
from ._library import library, message_buffer, raise_for_status

LIFETIME = 0  # the entry of a deviate vector that moves the neutron lifetime
UINT64_MAX = 2**64 - 1

_double_p = ctypes.POINTER(ctypes.c_double)


def whole(name: str, value) -> int:
    """A seed or draw index: a whole number from 0 to 2**64 - 1."""
    return _arrays.integer(name, value, 0, UINT64_MAX)


def _fill(seed: int, first: int, rows: numpy.ndarray) -> None:
    lib, message = library(), message_buffer()
    for k, row in enumerate(rows):  # one call per draw of 101 deviates
        status = lib.draw_deviates(seed, first + k, row.ctypes.data_as(_double_p),
                                   message, len(message))
        raise_for_status(status, message)


def deviates(seed: int, index: int = 0) -> numpy.ndarray:
    """The deviates of one draw.

    Parameters
    ----------
    seed, index : int
        Whole numbers from 0 to 2**64 - 1.

    Returns
    -------
    numpy.ndarray
        RATE_SLOTS unit-Gaussian deviates: q[1..100] for the rate slots,
        q[0] for the neutron lifetime.
    """
    return draw(seed, first=index)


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
    """
    seed = whole("seed", seed)
    first = whole("first" if draws is not None else "index", first)
    count = 1 if draws is None else _arrays.integer("draws", draws, 0, _arrays.INT_MAX)
    if count and first + count - 1 > UINT64_MAX:
        raise ValueError(f"draws {first} .. {first + count - 1} pass 2**64 - 1")
    rows = numpy.empty((count, RATE_SLOTS))
    _fill(seed, first, rows)
    return rows[0] if draws is None else rows
