"""Unit-Gaussian deviates for Monte Carlo runs of the sampled rates.

The same generator as the ``bbnrates`` tool (``rates --draw``,
``freezeout --samples``), so that a seeded run draws the same numbers in
both, to the bit:

* SplitMix64.  One step adds 0x9e3779b97f4a7c15 to the 64-bit state and
  returns ``mix(state)``, where ``mix(z)`` is
  ``z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9``,
  ``z = (z ^ (z >> 27)) * 0x94d049bb133111eb``, ``z ^ (z >> 31)``
  (all modulo 2**64).
* Draw ``index`` of ``seed`` has a stream of its own, started from the state
  ``mix(mix(seed) + index)``: a draw depends on (seed, index) alone, so any
  chunking of a run gives the same numbers.
* Uniform k of a stream: ``(z_k >> 11) * 2**-53``, in [0, 1).
* Gaussian k (Box-Muller, one per pair of uniforms):
  ``sqrt(-2 log(1 - u_2k)) * cos(6.283185307179586 * u_2k+1)``, with the C
  library's log, sqrt and cos (which the math module calls).  It never
  reaches 8.58 in size.
* The deviates of a draw are its Gaussians 0..100, indexed like a rate
  vector: ``q[s]`` for slot s = 1..100, and ``q[0]`` (no rate lives in slot 0)
  for the neutron lifetime.

Seeds and indices are whole numbers from 0 to 2**64 - 1.
"""

import math

from . import _arrays

RATE_SLOTS = 101
LIFETIME = 0  # the entry of a deviate vector that moves the neutron lifetime

_MASK = (1 << 64) - 1
_INCREMENT = 0x9E3779B97F4A7C15
_TWO_PI = 6.283185307179586
_UNIT = 1.0 / 9007199254740992.0  # 2**-53


def _mix(z):
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & _MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & _MASK
    return z ^ (z >> 31)


def _whole(name, value):
    if isinstance(value, bool) or int(value) != value or not 0 <= int(value) <= _MASK:
        raise ValueError(f"{name} must be a whole number from 0 to 2**64 - 1, not {value!r}")
    return int(value)


class Stream:
    """The SplitMix64 stream of draw ``index`` of ``seed``."""

    def __init__(self, seed, index=0):
        start = (_mix(_whole("seed", seed)) + _whole("index", index)) & _MASK
        self.state = _mix(start)

    def next(self):
        """The next 64-bit output."""
        self.state = (self.state + _INCREMENT) & _MASK
        return _mix(self.state)

    def uniform(self):
        """A uniform number in [0, 1) on the grid of 2**-53."""
        return (self.next() >> 11) * _UNIT

    def gaussian(self):
        """A unit Gaussian from the next two uniforms."""
        radius = self.uniform()
        angle = self.uniform()
        return math.sqrt(-2.0 * math.log(1.0 - radius)) * math.cos(_TWO_PI * angle)


def deviates(seed, index=0):
    """The RATE_SLOTS deviates of draw ``index`` of ``seed`` as a list:
    q[1..100] for the rate slots, q[0] for the neutron lifetime."""
    stream = Stream(seed, index)
    return [stream.gaussian() for _ in range(RATE_SLOTS)]


def draw(seed, draws=None, first=0):
    """Unit-Gaussian deviates q ~ N(0, 1) per slot from the seeded generator.

    ``draws=None`` gives the deviate vector of draw ``first`` (RATE_SLOTS
    numbers indexed by slot); a count gives a matrix of the draws ``first``,
    ``first + 1``, ..., one vector per row.  A numpy array when numpy is
    installed, lists otherwise.  The vectors are what the sampled rate
    functions take as ``q``.
    """
    first = _whole("first", first)
    if draws is None:
        rows = [deviates(seed, first)]
    else:
        count = _whole("draws", draws)
        rows = [deviates(seed, first + i) for i in range(count)]
    if _arrays.numpy is not None:
        matrix = _arrays.numpy.array(rows, dtype=_arrays.numpy.float64).reshape(-1, RATE_SLOTS)
        return matrix[0] if draws is None else matrix
    return rows[0] if draws is None else rows
