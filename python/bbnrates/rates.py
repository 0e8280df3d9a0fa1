# SPDX-License-Identifier: BSD-3-Clause
"""Reaction rates as functions of temperature.

Units: temperatures ``T9`` and ``Tnu9`` in 10^9 K, the neutron lifetime
``tau_n`` in s.  Slot 1 (the neutron<->proton rates) and slots 2-11 (the
decays) are in 1/s.  Slots 12-100 are the values of their fits, in the
units each fit is written in and a network's host reads it: the library
converts nothing, so they are not all in 1/s.

A rate vector holds ``RATE_SLOTS`` (101) numbers indexed by slot: slot 1 the
neutron->proton rate (forward vector) and proton->neutron rate (reverse
vector), slots 2-11 the decay rates, slots 12-100 the nuclear rates.  The
entries a function does not compute are 0.

One calling convention everywhere: temperatures first, then ``tau_n``
(default 878.4 s, as the tool), then the variant or the deviates, then
options as keywords.  Temperatures, ``tau_n`` and slot-1 deviates may be
numbers or numpy arrays (or lists) of any shapes that broadcast together;
the results are numpy arrays of the broadcast shape, with one more axis of
RATE_SLOTS entries for rate vectors, and a float where every argument is a
number.  Temperatures must be finite and positive, ``tau_n`` too; anything
else raises ValueError naming the argument, and a string or an object
raises TypeError.

``variant`` is ``"central"``, ``"high"`` or ``"low"``, or the library's code
0, 1 or 2.

The sampled functions (``rate_pn_sampled``, ``rate_weak_sampled``,
``rate_all_sampled``, ``bdf_rates_sampled``) take deviates ``q`` in place of
a variant and move each rate log-normally between and beyond its variants:
R * F_hi**q for q > 0, R * F_lo**(-q) for q < 0, R for q = 0, with R the
central rate and F_hi, F_lo the factors of the high and low variants, so
q = 1, -1 and 0 give the high, low and central rates exactly.  ``q`` is one
deviate vector of RATE_SLOTS numbers indexed by slot (q[1] for slot 1,
q[2..11] the decays, q[12..100] the nuclear rates; see ``bbnrates.draw``),
or an array of such vectors (draws) on its last axis: the result then has
the draws' axes first, ``q.shape[:-1] + shape + ...``.
"""

from __future__ import annotations

import collections
import ctypes
import math
from typing import Optional, Tuple, Union

import numpy

from . import _arrays
from ._arrays import double_pointer as _p
from ._arrays import FLOAT64, INF, positive_number, positive_points
from ._library import call_checked, library

__all__ = [
    "BDF_SCALE_DECAY", "BDF_SCALE_NP", "BDF_SCALE_NUCLEAR", "CENTRAL", "DECAY_SLOTS", "HIGH",
    "LOW", "NP_PROCESSES", "NUCLEAR_SLOTS", "RATE_PN_BORN_VALUES", "RATE_PN_MAX_T9", "RATE_SLOTS",
    "TAU_N", "TAU_N_SIGMA", "VARIANTS", "Born", "bdf_rates", "bdf_rates_sampled", "label",
    "rate_all", "rate_all_sampled", "rate_pn", "rate_pn_born", "rate_pn_enu", "rate_pn_sampled",
    "rate_weak", "rate_weak_sampled", "read_labels", "variant_code",
]

RATE_SLOTS = 101
RATE_PN_BORN_VALUES = 7
NP_SLOT = 1
DECAY_SLOTS = range(2, 12)
NUCLEAR_SLOTS = range(12, RATE_SLOTS)

CENTRAL, HIGH, LOW = 0, 1, 2
VARIANTS = {"central": CENTRAL, "high": HIGH, "low": LOW}

TAU_N = 878.4  # s, the lifetime the tool defaults to (PDG 2024)
TAU_N_SIGMA = 0.5  # s, its spread in a Monte Carlo by default

# The hottest T9 of the slot-1 fit's range: above it the fitted p->n rate
# falls away from the n->p one (negative from T9 = 195.75); the freeze-out
# starts no hotter than this.
RATE_PN_MAX_T9 = 150.0

# bdf_rates' rescaling bits
BDF_SCALE_NP = 0x1
BDF_SCALE_NUCLEAR = 0x4
BDF_SCALE_DECAY = 0x20
_SCALE_BITS = BDF_SCALE_NP | BDF_SCALE_NUCLEAR | BDF_SCALE_DECAY

# the four n <-> p processes of rate_pn_enu
NP_PROCESSES = (1, 2, 3, 4)

ArrayLike = Union[float, int, "numpy.typing.ArrayLike"]
Variant = Union[str, int]

_double = ctypes.c_double
_Vector = ctypes.c_double * RATE_SLOTS

# Points per library call of rate_all_sampled, whose batch call also fills a
# reverse vector per point that is thrown away: a scratch block of this many
# vectors is reused rather than one as large as the result.
_SAMPLED_CHUNK = 2048


def _one_vector(q):
    """q when it is one deviate vector as a contiguous float64 array of
    RATE_SLOTS entries, checked for NaN (the quick form of _deviate_vectors
    for the per-step calls); None for anything else."""
    if type(q) is numpy.ndarray and q.dtype is FLOAT64 and q.shape == (RATE_SLOTS,) \
            and q.flags.c_contiguous:
        # q . q is NaN exactly when an entry is, as in _arrays.not_nan
        if math.isnan(q.dot(q)):
            raise ValueError("q must not be NaN")
        return q
    return None


def _vector_array(vector) -> numpy.ndarray:
    return numpy.frombuffer(vector)


def variant_code(variant: Variant) -> int:
    """The library's integer for a variant name ("central", "high", "low")
    or code (0, 1, 2).

    Parameters
    ----------
    variant : str or int
        A variant's name or code.

    Returns
    -------
    int
        0 (central), 1 (high) or 2 (low).

    Raises
    ------
    ValueError
        For another name or code.
    TypeError
        For anything but a string or an integer (1.0 included).

    Examples
    --------
    >>> bbnrates.rates.variant_code("high"), bbnrates.rates.variant_code(2)
    (1, 2)
    >>> bbnrates.rates.variant_code("medium")
    Traceback (most recent call last):
    ...
    ValueError: variant must be one of central, high, low or 0, 1, 2, not 'medium'
    """
    if type(variant) is str:
        code = VARIANTS.get(variant)
        if code is None:
            raise ValueError(
                f"variant must be one of {', '.join(VARIANTS)} or 0, 1, 2, not {variant!r}")
        return code
    if type(variant) is int and CENTRAL <= variant <= LOW:
        return variant
    return _arrays.integer("variant", variant, CENTRAL, LOW)


def _flags(scale_flags) -> int:
    if type(scale_flags) is int and not scale_flags & ~_SCALE_BITS and scale_flags >= 0:
        return scale_flags
    flags = _arrays.integer("scale_flags", scale_flags, 0, _arrays.INT_MAX)
    if flags & ~_SCALE_BITS:
        raise ValueError(f"scale_flags must combine BDF_SCALE_NP ({BDF_SCALE_NP}), "
                         f"BDF_SCALE_NUCLEAR ({BDF_SCALE_NUCLEAR}) and BDF_SCALE_DECAY "
                         f"({BDF_SCALE_DECAY}), not {flags}")
    return flags


def _scale(scale) -> float:
    if type(scale) is float and -INF < scale < INF:
        return scale
    return _arrays.scalar("scale", _arrays.finite("scale", scale))


def _groups(values: numpy.ndarray):
    """(value, indices) for each distinct value of a flat array; indices is
    None when every entry is that value (one call for the whole array)."""
    if values.size == 1:
        return [(values.item(), None)]
    if values.size == 0 or (values == values[0]).all():
        return [(values.item(0) if values.size else TAU_N, None)]
    distinct, inverse = numpy.unique(values, return_inverse=True)
    return [(v, numpy.nonzero(inverse == k)[0]) for k, v in enumerate(distinct.tolist())]


def _per_group(call, tau: numpy.ndarray, inputs, outputs) -> None:
    """call(tau_n, inputs..., outputs...) once per distinct tau_n, on the
    points that have it (numpy arrays, flat; outputs written in place)."""
    for value, where in _groups(tau):
        if where is None:
            call(value, *inputs, *outputs)
        else:
            parts = [numpy.ascontiguousarray(a[where]) for a in inputs]
            results = [numpy.empty((len(where),) + o.shape[1:]) for o in outputs]
            call(value, *parts, *results)
            for o, r in zip(outputs, results):
                o[where] = r


def _pn_point(function, lead, T9: float, tau_n: float) -> tuple[float, float]:
    """f[1], r[1] of the n<->p rates at one point: function is rate_pn_many
    (lead the variant) or rate_pn_sampled_many (lead q1)."""
    forward, reverse, point = _double(), _double(), _double(T9)
    if function(lead, 1, point, None, tau_n, forward, reverse, None, 0):  # a failure, again
        call_checked(function, lead, 1, point, None, tau_n, forward, reverse)  # for its message
    return forward.value, reverse.value


def _one_point(shape, *values):
    """Numbers computed at the one point of a broadcast shape, as the
    results of that shape (floats for the shape ())."""
    if shape == ():
        return values
    if shape == (1,):
        return tuple([numpy.array([value]) for value in values])
    return tuple([numpy.array([value]).reshape(shape) for value in values])


def _pn_rates(function, lead, T9, tau_n, Tnu9):
    """rate_pn and rate_pn_sampled at checked, broadcast points."""
    t9 = _arrays.temperatures("T9", T9)
    tau = _arrays.positive("tau_n", tau_n, "s")
    arrays = (t9, tau) if Tnu9 is None else (t9, tau, _arrays.temperatures("Tnu9", Tnu9))
    shape = _arrays.broadcast_shape(*arrays)
    if t9.size == 1 and tau.size == 1 and arrays[-1].size == 1:
        return _one_point(shape, *_pn_point(function, lead, t9.item(), tau.item()))
    t9 = _arrays.spread(t9, shape)
    tau = tau.reshape(-1) if tau.size == 1 else _arrays.spread(tau, shape)
    forward, reverse = numpy.empty(t9.size), numpy.empty(t9.size)

    def call(tau_value, x, f1, r1):
        call_checked(function, lead, x.size, _p(x), None, tau_value, _p(f1), _p(r1))

    _per_group(call, tau, [t9], [forward, reverse])
    return _arrays.scalar_or_array(forward, shape), _arrays.scalar_or_array(reverse, shape)


def rate_pn(T9: ArrayLike, tau_n: ArrayLike = TAU_N, variant: Variant = "central", *,
            Tnu9: Optional[ArrayLike] = None):
    """The fitted neutron<->proton conversion rates.

    Parameters
    ----------
    T9 : float or array_like
        Photon temperature, 10^9 K (finite, positive).
    tau_n : float or array_like, optional
        Neutron lifetime, s (default 878.4).  Broadcasts with T9.
    variant : {"central", "high", "low"} or {0, 1, 2}, optional
        The high and low variants are the central rates times 1.0006 and
        0.9994.
    Tnu9 : float or array_like, optional
        Neutrino temperature, 10^9 K; checked, but the fit does not depend
        on it.

    Returns
    -------
    forward, reverse : float or numpy.ndarray
        The n->p and p->n rates, 1/s, of the broadcast shape:
        forward = exp(-0.33979/z)/tau_n * (1 + sum a_k z^-k),
        z = 5.929862032115561/T9.  The reverse fit is cut off below
        T9 = 5.929862032115561 / 5.10998997931 (about 1.16), where the p->n
        rate is under 1e-6 of the n->p rate, too slow to change the neutron
        fraction (the polynomial is still +1.80 there; it turns negative
        only near T9 = 0.184): the reverse rate is 0 there, not
        ~exp(-Q/T).

    Raises
    ------
    TypeError
        For an argument that is not a number or an array of numbers (None,
        a string), or a variant of another type.
    ValueError
        For a temperature or lifetime that is not finite and positive, an
        unknown variant, or shapes that do not broadcast.

    Examples
    --------
    >>> bbnrates.rate_pn(2.0)
    (0.0016732873372670627, 7.250021406739008e-07)
    >>> bbnrates.rate_pn([0.5, 2.0], 880.0)[1]
    array([0.00000000e+00, 7.23683955e-07])
    >>> bbnrates.rate_pn(-1.0)
    Traceback (most recent call last):
    ...
    ValueError: T9 must be finite and positive, not -1.0
    """
    code = variant_code(variant)
    if positive_number(T9) and positive_number(tau_n) and (Tnu9 is None or positive_number(Tnu9)):
        return _pn_point(library().rate_pn_many, code, T9, tau_n)
    point = positive_points(T9, tau_n) if Tnu9 is None else positive_points(T9, tau_n, Tnu9)
    if point is not None:
        return _one_point(point[1], *_pn_point(library().rate_pn_many, code, *point[0][:2]))
    return _pn_rates(library().rate_pn_many, code, T9, tau_n, Tnu9)


def rate_weak(variant: Variant = "central") -> numpy.ndarray:
    """The ten constant decay rates.

    Parameters
    ----------
    variant : {"central", "high", "low"} or {0, 1, 2}, optional

    Returns
    -------
    numpy.ndarray
        A rate vector (RATE_SLOTS doubles) with the decay rates, 1/s, in
        slots 2-11 and 0 elsewhere.

    Raises
    ------
    TypeError, ValueError
        For a variant that is not one of the three.

    Examples
    --------
    >>> bbnrates.rate_weak()[2:5]
    array([1.78141141e-09, 8.27000000e-01, 3.43000000e+01])
    """
    code = variant_code(variant)
    vector = _Vector()
    library().rate_weak(code, vector)
    return _vector_array(vector)


def rate_all(T9: ArrayLike, variant: Variant = "central", *,
             out: Optional[numpy.ndarray] = None) -> numpy.ndarray:
    """The 89 nuclear rates in slots 12-100 of one rate vector per temperature.

    Parameters
    ----------
    T9 : float or array_like
        Photon temperature, 10^9 K (finite, positive).
    variant : {"central", "high", "low"} or {0, 1, 2}, optional
        The high and low rates are each central rate scaled by its own
        deviation at T9; every rate is clamped to at least 0.
    out : numpy.ndarray, optional
        A float64 array of shape ``T9.shape + (RATE_SLOTS,)`` to fill; it
        must not share memory with T9.

    Returns
    -------
    numpy.ndarray
        Shape ``T9.shape + (RATE_SLOTS,)``: slots 12-100 the values of their
        fits, in the units each fit is written in (not all 1/s), every other
        slot 0.  All temperatures go to the library in one call.

    Raises
    ------
    TypeError
        For a T9 that is not numbers, a variant of another type, or an out
        that is not a numpy array.
    ValueError
        For a T9 that is not finite and positive, an unknown variant, or an
        out of another shape or type, or one that overlaps T9.

    Examples
    --------
    >>> bbnrates.rate_all(1.0)[12:14]
    array([26158.45958629,  1317.38      ])
    >>> bbnrates.rate_all([0.3, 3.0], "high").shape
    (2, 101)
    """
    code = variant_code(variant)
    if out is None:
        number = T9 if type(T9) is float else _arrays.one_number(T9)
        if number is not None and 0.0 < number < INF:
            vector = _Vector()  # zeros: the call writes slots 12-100
            library().rate_all(code, vector, number)
            values = _vector_array(vector)
            return values if number is T9 else values.reshape(1, RATE_SLOTS)
    t9 = _arrays.temperatures("T9", T9)
    shape = t9.shape + (RATE_SLOTS,)
    _arrays.check_count(t9.size)
    flat = numpy.ascontiguousarray(t9).reshape(-1)  # what the library reads
    block = _arrays.output("out", out, shape, [("T9", flat)])
    if flat.size == 1:
        vector = _Vector()
        library().rate_all(code, vector, flat.item())
        block.reshape(RATE_SLOTS)[NUCLEAR_SLOTS[0]:] = _vector_array(vector)[NUCLEAR_SLOTS[0]:]
    elif flat.size:
        library().rate_all_many(code, flat.size, _p(flat), _p(block))
    # The batch call writes slots 12-100 only.  Zeroing the rest afterwards
    # is cheaper than before: the rows' pages are then mapped and warm.
    block[..., :NUCLEAR_SLOTS[0]] = 0.0
    return block


def _step_outputs(out, shape, inputs):
    if out is None:
        return numpy.empty(shape), numpy.empty(shape)
    if not isinstance(out, tuple) or len(out) != 2:
        raise TypeError("out must be a pair (forward, reverse) of numpy arrays")
    forward = _arrays.output("out[0]", out[0], shape, inputs)
    return forward, _arrays.output("out[1]", out[1], shape, inputs + [("out[0]", forward)])


# The per-step entry points once more, with their two output vectors taken as
# addresses: a step's forward and reverse vectors are then made as one
# zeroed block, the cheapest a per-step call can make them.
_Pair = ctypes.c_double * (2 * RATE_SLOTS)
_VECTOR_BYTES = ctypes.sizeof(_Vector)
_pair_entries = {}


def _pair_entry(name: str):
    """bdf_rates or bdf_rates_sampled (name) as a handle of its own, the
    outputs as addresses; the library's declared one keeps its types."""
    entry = _pair_entries.get(name)
    if entry is None:
        entry = library()[name]
        entry.restype = None
        lead = ctypes.c_int if name == "bdf_rates" else _arrays.DOUBLE_POINTER
        entry.argtypes = [lead, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, _double, _double,
                          _double, _double]
        _pair_entries[name] = entry
    return entry


def _step_point(entry, lead, flags, T9, Tnu9, tau, factor, shape=()):
    """bdf_rates or bdf_rates_sampled (their _pair_entry) at one point: two
    new rate vectors, of the shape shape + (RATE_SLOTS,)."""
    pair = _Pair()
    address = ctypes.addressof(pair)
    entry(lead, flags, address, address + _VECTOR_BYTES, T9, Tnu9, tau, factor)
    values = numpy.frombuffer(pair)
    if shape == ():
        return values[:RATE_SLOTS], values[RATE_SLOTS:]
    values = values.reshape((2,) + shape + (RATE_SLOTS,))
    return values[0], values[1]


def _step_rates(point, batch, leads, draws, flags, factor, T9, Tnu9, tau_n, out):
    """bdf_rates and bdf_rates_sampled at checked, broadcast points, for
    each lead (the variant, or each deviate vector of the draws; q is read
    from copies, so only the temperatures and lifetimes may not overlap
    out)."""
    t9 = _arrays.temperatures("T9", T9)
    tnu9 = _arrays.temperatures("Tnu9", Tnu9)
    tau = _arrays.positive("tau_n", tau_n, "s")
    shape = _arrays.broadcast_shape(t9, tnu9, tau)
    full = draws + shape + (RATE_SLOTS,)
    if out is None and len(leads) == 1 and t9.size == 1 and tnu9.size == 1 and tau.size == 1:
        forward, reverse = _step_point(point, leads[0], flags, t9.item(), tnu9.item(),
                                       tau.item(), factor)
        return forward.reshape(full), reverse.reshape(full)
    t9, tnu9 = _arrays.spread(t9, shape), _arrays.spread(tnu9, shape)
    tau = tau.reshape(-1) if tau.size == 1 else _arrays.spread(tau, shape)
    inputs = [("T9", t9), ("Tnu9", tnu9), ("tau_n", tau)]
    forward, reverse = _step_outputs(out, full, inputs)
    forward_rows = forward.reshape(len(leads), t9.size, RATE_SLOTS)
    reverse_rows = reverse.reshape(len(leads), t9.size, RATE_SLOTS)
    for lead, f, r in zip(leads, forward_rows, reverse_rows):
        def call(tau_value, x, y, f, r, lead=lead):
            call_checked(batch, lead, flags, x.size, _p(x), _p(y), tau_value, factor, _p(f), _p(r))

        _per_group(call, tau, [t9, tnu9], [f, r])
    return forward, reverse


def bdf_rates(T9: ArrayLike, Tnu9: ArrayLike, tau_n: ArrayLike = TAU_N,
              variant: Variant = "central", *, scale_flags: int = 0, scale: float = 1.0,
              out: Optional[Tuple[numpy.ndarray, numpy.ndarray]] = None):
    """The host's per-step call: the forward and reverse rate vectors.

    Parameters
    ----------
    T9, Tnu9 : float or array_like
        Photon and neutrino temperatures, 10^9 K (finite, positive).
    tau_n : float or array_like, optional
        Neutron lifetime, s (default 878.4).  T9, Tnu9 and tau_n broadcast.
    variant : {"central", "high", "low"} or {0, 1, 2}, optional
    scale_flags : int, optional
        A sum of BDF_SCALE_NP (evaluate slot 1 at T9/scale, Tnu9/scale and
        multiply it by scale), BDF_SCALE_NUCLEAR (evaluate slots 12-100 at
        T9/scale and divide them by scale**2) and BDF_SCALE_DECAY (accepted;
        it changes nothing).
    scale : float, optional
        The rescaling factor (finite).
    out : (numpy.ndarray, numpy.ndarray), optional
        Two float64 arrays of the result's shape to fill, sharing no memory
        with each other or with the temperatures and lifetimes.

    Returns
    -------
    forward, reverse : numpy.ndarray
        Shape ``broadcast shape + (RATE_SLOTS,)``.  Slot 1 of both is the
        n->p and p->n rate (1/s), slots 12-100 of forward the nuclear rates
        (units of their fits, see ``rate_all``), every other entry 0.

    Raises
    ------
    TypeError
        For arguments that are not numbers, a variant or scale_flags of
        another type, or an out that is not a pair of numpy arrays.
    ValueError
        For temperatures or lifetimes that are not finite and positive, an
        unknown variant, scale_flags with other bits, a scale that is not
        finite, shapes that do not broadcast, or an unfit out.

    Examples
    --------
    >>> forward, reverse = bbnrates.bdf_rates(2.0, 2.0)
    >>> forward[1], reverse[1], forward[13]
    (0.0016732873372670627, 7.250021406739008e-07, 2568.56)
    >>> bbnrates.bdf_rates(1.0, 1.0, scale_flags=99)
    Traceback (most recent call last):
    ...
    ValueError: scale_flags must combine BDF_SCALE_NP (1), BDF_SCALE_NUCLEAR (4) and BDF_SCALE_DECAY (32), not 99
    """
    code = VARIANTS.get(variant, -1) if type(variant) is str else -1
    if code < 0:
        code = variant_code(variant)
    flags = scale_flags if type(scale_flags) is int and scale_flags == 0 else _flags(scale_flags)
    factor = scale if type(scale) is float and -INF < scale < INF else _scale(scale)
    entry = _pair_entries.get("bdf_rates") or _pair_entry("bdf_rates")
    if out is None:
        if type(T9) is float and type(Tnu9) is float and type(tau_n) is float \
                and 0.0 < T9 < INF and 0.0 < Tnu9 < INF and 0.0 < tau_n < INF:
            pair = _Pair()
            address = ctypes.addressof(pair)
            entry(code, flags, address, address + _VECTOR_BYTES, T9, Tnu9, tau_n, factor)
            values = numpy.frombuffer(pair)
            return values[:RATE_SLOTS], values[RATE_SLOTS:]
        point = positive_points(T9, Tnu9, tau_n)
        if point is not None:
            return _step_point(entry, code, flags, *point[0], factor, point[1])
    return _step_rates(entry, library().bdf_rates_many, [code], (), flags, factor, T9, Tnu9,
                       tau_n, out)


Born = collections.namedtuple("Born", "integrals Tnu9_standard factor_np factor_pn")
Born.__doc__ = """The converged n<->p Born rates at (T9, Tnu9): ``integrals`` (processes
1-4 over the whole lepton energy range), ``Tnu9_standard`` (the standard
history's Tnu9 at T9) and the factors on the fitted n->p and p->n rates
for neutrinos at Tnu9 instead (exactly 1.0 at the standard Tnu9)."""


def rate_pn_born(T9: float, Tnu9: float) -> Born:
    """The library's ``rate_pn_born`` at one (T9, Tnu9): the four n<->p
    processes integrated to convergence (1e-9 relative or better for
    0.05 <= T9 <= 100 and 0.5 <= Tnu9 / T9 <= 2), the standard history's
    neutrino temperature at T9, and the factors the freeze-out applies to
    the fitted rates for neutrinos at Tnu9.

    Parameters
    ----------
    T9, Tnu9 : float
        Photon and neutrino temperatures, 10^9 K (finite, positive; NaN
        values come back above 1e6).

    Returns
    -------
    Born
        ``integrals`` (a tuple of the four bare integrals, as
        ``rate_pn_enu``'s), ``Tnu9_standard``, ``factor_np`` and
        ``factor_pn``.

    Raises
    ------
    TypeError, ValueError
        For temperatures that are not numbers, or not finite and positive.

    Examples
    --------
    >>> born = bbnrates.rate_pn_born(1.0, 1.0)
    >>> [round(x, 6) for x in born.integrals[:2]], round(born.factor_np, 6)
    ([1.738983, 0.004542], 1.019437)
    """
    T = _arrays.scalar("T9", _arrays.positive("T9", T9, "1e9 K"))
    Tnu = _arrays.scalar("Tnu9", _arrays.positive("Tnu9", Tnu9, "1e9 K"))
    values = (_double * RATE_PN_BORN_VALUES)()
    library().rate_pn_born(T, Tnu, values)
    return Born(tuple(values[:4]), values[4], values[5], values[6])


def rate_pn_enu(T9: ArrayLike, Tnu9: ArrayLike, *, process: int, n_points: int = 100,
                energy_offset: float = 0.0, out: Optional[numpy.ndarray] = None):
    """One of the four n<->p weak processes integrated over the charged
    lepton's total energy by the trapezoidal rule.

    Parameters
    ----------
    T9, Tnu9 : float or array_like
        Photon and neutrino temperatures, 10^9 K (finite, positive); they
        broadcast.
    process : {1, 2, 3, 4}
        The n<->p process.
    n_points : int, optional
        Quadrature points, 1 to 2**31 - 1 (default 100); it also sets the
        upper end of the energy range.
    energy_offset : float, optional
        Added to the lepton energy in processes 1 and 4, subtracted in 2 and
        3, in electron masses (finite).
    out : numpy.ndarray, optional
        A float64 array of the broadcast shape to fill, sharing no memory
        with T9 or Tnu9.

    Returns
    -------
    float or numpy.ndarray
        The bare dimensionless integral (energies in electron masses).

    Raises
    ------
    TypeError
        For temperatures that are not numbers, or a process or n_points
        that is not an integer.
    ValueError
        For temperatures that are not finite and positive, a process other
        than 1-4, n_points out of range, an energy_offset that is not
        finite, or an unfit out.

    Examples
    --------
    >>> bbnrates.rate_pn_enu(1.0, 1.0, process=1)
    1.6795215973039186
    >>> bbnrates.rate_pn_enu(1.0, 1.0, process=5)
    Traceback (most recent call last):
    ...
    ValueError: process must be 1, 2, 3 or 4, not 5
    """
    ptype = _arrays.integer("process", process)
    if ptype not in NP_PROCESSES:
        raise ValueError(f"process must be 1, 2, 3 or 4, not {ptype}")
    points = _arrays.integer("n_points", n_points, 1, _arrays.INT_MAX)
    if type(energy_offset) is float and -INF < energy_offset < INF:
        offset = energy_offset
    else:
        offset = _arrays.scalar("energy_offset", _arrays.finite("energy_offset", energy_offset))
    lib = library()
    if positive_number(T9) and positive_number(Tnu9) and out is None:
        result = _double()
        call_checked(lib.rate_pn_enu_checked, ptype, points, T9, Tnu9, offset, result)
        return result.value
    point = positive_points(T9, Tnu9) if out is None else None
    if point is not None:
        result = _double()
        x, y = point[0]
        if lib.rate_pn_enu_checked(ptype, points, x, y, offset, result, None, 0):
            call_checked(lib.rate_pn_enu_checked, ptype, points, x, y, offset, result)
        return numpy.array([result.value])
    t9, tnu9 = _arrays.temperatures("T9", T9), _arrays.temperatures("Tnu9", Tnu9)
    shape = _arrays.broadcast_shape(t9, tnu9)
    if out is None and t9.size == 1 and tnu9.size == 1:
        result = _double()
        call_checked(lib.rate_pn_enu_checked, ptype, points, t9.item(), tnu9.item(), offset,
                     result)
        return _one_point(shape, result.value)[0]
    t9, tnu9 = _arrays.spread(t9, shape), _arrays.spread(tnu9, shape)
    result = _arrays.output("out", out, shape, [("T9", t9), ("Tnu9", tnu9)])
    call_checked(lib.rate_pn_enu_many, ptype, points, t9.size, _p(t9), _p(tnu9), offset,
                 _p(result))
    return result if out is not None else _arrays.scalar_or_array(result, shape)


def _deviate_vectors(q) -> numpy.ndarray:
    """q as an array whose last axis is a deviate vector of RATE_SLOTS."""
    vectors = _arrays.not_nan("q", q)
    if vectors.ndim == 0 or vectors.shape[-1] != RATE_SLOTS:
        raise ValueError(
            f"q must be a deviate vector of RATE_SLOTS ({RATE_SLOTS}) entries indexed by slot, "
            f"or an array of them on its last axis, not shape {vectors.shape}")
    return vectors


def _deviate_rows(vectors: numpy.ndarray) -> list:
    """Each deviate vector of the draws as a ctypes vector the library reads."""
    if vectors.ndim == 1:
        return [_Vector.from_buffer_copy(numpy.ascontiguousarray(vectors))]
    rows = numpy.ascontiguousarray(vectors).reshape(-1, RATE_SLOTS)
    return [_Vector.from_buffer_copy(row) for row in rows]


def rate_pn_sampled(T9: ArrayLike, tau_n: ArrayLike = TAU_N, q: ArrayLike = 0.0, *,
                    Tnu9: Optional[ArrayLike] = None):
    """The fitted neutron<->proton rates at the deviate of slot 1.

    Parameters
    ----------
    T9 : float or array_like
        Photon temperature, 10^9 K (finite, positive).
    tau_n : float or array_like, optional
        Neutron lifetime, s (default 878.4).
    q : float or array_like, optional
        The slot-1 deviate q1 as a number, or deviate vector(s) of
        RATE_SLOTS entries (their entry 1 is read; draws on the leading axes).
    Tnu9 : float or array_like, optional
        Neutrino temperature, 10^9 K; the fit does not depend on it.

    Returns
    -------
    forward, reverse : float or numpy.ndarray
        Both central rates (1/s) times 1.0006**q1 (q1 > 0) or 0.9994**(-q1)
        (q1 < 0); a zero rate stays zero.  Shape ``q.shape[:-1] + shape`` for
        deviate vectors.

    Raises
    ------
    TypeError
        For arguments that are not numbers.
    ValueError
        For temperatures or lifetimes that are not finite and positive, a
        NaN deviate, or deviate vectors of another length.

    Examples
    --------
    >>> bbnrates.rate_pn_sampled(2.0, q=1.0) == bbnrates.rate_pn(2.0, variant="high")
    True
    """
    lib = library()
    if type(q) is float and q == q and positive_number(T9) and positive_number(tau_n) \
            and (Tnu9 is None or positive_number(Tnu9)):
        return _pn_point(lib.rate_pn_sampled_many, q, T9, tau_n)
    vector = _one_vector(q)
    if vector is not None:
        point = positive_points(T9, tau_n) if Tnu9 is None else positive_points(T9, tau_n, Tnu9)
        if point is not None:
            return _one_point(point[1], *_pn_point(lib.rate_pn_sampled_many, vector.item(NP_SLOT),
                                                   *point[0][:2]))
    if numpy.ndim(q) == 0:
        return _pn_rates(lib.rate_pn_sampled_many, _arrays.not_nan("q", q).item(), T9, tau_n,
                         Tnu9)
    vectors = _deviate_vectors(q)
    if vectors.ndim == 1:
        q1 = vectors.item(NP_SLOT)
        if positive_number(T9) and positive_number(tau_n) and Tnu9 is None:
            return _pn_point(lib.rate_pn_sampled_many, q1, T9, tau_n)
        return _pn_rates(lib.rate_pn_sampled_many, q1, T9, tau_n, Tnu9)
    rates = [_pn_rates(lib.rate_pn_sampled_many, q1, T9, tau_n, Tnu9)
             for q1 in vectors[..., NP_SLOT].reshape(-1).tolist()]
    shape = vectors.shape[:-1] + numpy.shape(rates[0][0])
    return tuple(numpy.array([r[k] for r in rates]).reshape(shape) for k in (0, 1))


def rate_weak_sampled(q: ArrayLike) -> numpy.ndarray:
    """The ten decay rates at their deviates.

    Parameters
    ----------
    q : array_like
        A deviate vector of RATE_SLOTS entries (q[2..11] are read), or an
        array of them on the last axis.

    Returns
    -------
    numpy.ndarray
        Rate vectors of the shape of q: slots 2-11 the decay rates (1/s),
        0 elsewhere.

    Raises
    ------
    TypeError, ValueError
        For a q that is not numbers, holds NaN, or is not of RATE_SLOTS
        entries on its last axis.

    Examples
    --------
    >>> import numpy
    >>> (bbnrates.rate_weak_sampled(numpy.full(101, -1.0)) == bbnrates.rate_weak("low")).all()
    True
    """
    vector = _one_vector(q)
    if vector is not None:
        result = _Vector()
        library().rate_weak_sampled(_Vector.from_buffer_copy(vector), result)
        return _vector_array(result)
    vectors = _deviate_vectors(q)
    lib = library()
    results = []
    for row in _deviate_rows(vectors):  # one call per draw, not per point
        vector = _Vector()
        lib.rate_weak_sampled(row, vector)
        results.append(_vector_array(vector))
    return results[0] if vectors.ndim == 1 else numpy.array(results).reshape(vectors.shape)


def rate_all_sampled(T9: ArrayLike, q: ArrayLike, *,
                     out: Optional[numpy.ndarray] = None) -> numpy.ndarray:
    """The 89 nuclear rates at their deviates, one rate vector per
    temperature and draw.

    Parameters
    ----------
    T9 : float or array_like
        Photon temperature, 10^9 K (finite, positive).
    q : array_like
        A deviate vector (q[12..100] are read) or an array of them on the
        last axis.
    out : numpy.ndarray, optional
        A float64 array of shape ``q.shape[:-1] + T9.shape + (RATE_SLOTS,)``
        sharing no memory with T9 or q.

    Returns
    -------
    numpy.ndarray
        Shape ``q.shape[:-1] + T9.shape + (RATE_SLOTS,)``: slots 12-100 in the
        units of their fits (see ``rate_all``), every other slot 0.

    Raises
    ------
    TypeError, ValueError
        As ``rate_all`` for T9 and out, and for a q that is not numbers,
        holds NaN or is not of RATE_SLOTS entries on its last axis.

    Examples
    --------
    >>> q = bbnrates.draw(7, draws=3)
    >>> bbnrates.rate_all_sampled([1.0, 2.0], q).shape
    (3, 2, 101)
    >>> bbnrates.rate_all_sampled([], q).shape
    (3, 0, 101)
    """
    vector = _one_vector(q)
    if vector is not None and out is None:
        number = T9 if type(T9) is float else _arrays.one_number(T9)
        if number is not None and 0.0 < number < INF:
            result = _Vector()
            library().rate_all_sampled(_Vector.from_buffer_copy(vector), result, number)
            values = _vector_array(result)
            return values if number is T9 else values.reshape(1, RATE_SLOTS)
    vectors = _deviate_vectors(q)
    lib = library()
    if vectors.ndim == 1 and positive_number(T9) and out is None:
        vector = _Vector()
        lib.rate_all_sampled(_Vector.from_buffer_copy(numpy.ascontiguousarray(vectors)), vector,
                             T9)
        return _vector_array(vector)
    t9 = _arrays.temperatures("T9", T9)
    draws = vectors.shape[:-1]
    shape = draws + t9.shape + (RATE_SLOTS,)
    _arrays.check_count(t9.size)
    rows = _deviate_rows(vectors)
    if out is None and t9.size == 1 and len(rows) == 1:
        vector = _Vector()
        lib.rate_all_sampled(rows[0], vector, t9.item())
        return _vector_array(vector).reshape(shape)
    flat = numpy.ascontiguousarray(t9).reshape(-1)
    block = _arrays.output("out", out, shape, [("T9", flat)])  # q is copied first
    forward = block.reshape(len(rows), flat.size, RATE_SLOTS)
    # the batch call that takes deviates also fills slot 1 (zeroed after;
    # it writes 0 to slots 0 and 2-11) and a reverse vector, which goes to
    # a scratch block
    scratch = numpy.empty((min(flat.size, _SAMPLED_CHUNK), RATE_SLOTS))
    for row, target in zip(rows, forward):
        for start in range(0, flat.size, _SAMPLED_CHUNK):
            part, into = flat[start:start + _SAMPLED_CHUNK], target[start:start + _SAMPLED_CHUNK]
            call_checked(lib.bdf_rates_sampled_many, row, 0, part.size, _p(part), _p(part),
                         TAU_N, 1.0, _p(into), _p(scratch))
            into[:, NP_SLOT] = 0.0
    return block


def bdf_rates_sampled(T9: ArrayLike, Tnu9: ArrayLike, tau_n: ArrayLike = TAU_N,
                      q: Optional[ArrayLike] = None, *, scale_flags: int = 0,
                      scale: float = 1.0,
                      out: Optional[Tuple[numpy.ndarray, numpy.ndarray]] = None):
    """bdf_rates with the sampled rates in place of a variant.

    Parameters
    ----------
    T9, Tnu9 : float or array_like
        Photon and neutrino temperatures, 10^9 K (finite, positive).
    tau_n : float or array_like, optional
        Neutron lifetime, s (default 878.4).  T9, Tnu9 and tau_n broadcast.
    q : array_like, optional
        A deviate vector (q[1] for slot 1, q[12..100] for the nuclear rates)
        or an array of them on the last axis; all zeros (the central rates)
        by default.
    scale_flags, scale : optional
        The rescaling of ``bdf_rates``.
    out : (numpy.ndarray, numpy.ndarray), optional
        Two float64 arrays of the result's shape to fill, sharing no memory
        with each other or the inputs.

    Returns
    -------
    forward, reverse : numpy.ndarray
        Shape ``q.shape[:-1] + broadcast shape + (RATE_SLOTS,)``, in the
        units of ``bdf_rates``.

    Raises
    ------
    TypeError, ValueError
        As ``bdf_rates``, and for a q that is not numbers, holds NaN or is
        not of RATE_SLOTS entries on its last axis.

    Examples
    --------
    >>> q = bbnrates.draw(7, draws=4)
    >>> forward, reverse = bbnrates.bdf_rates_sampled([1.0, 2.0], 1.0, q=q)
    >>> forward.shape
    (4, 2, 101)
    """
    vector = None if q is None else _one_vector(q)
    if vector is not None and out is None:
        flags = scale_flags if type(scale_flags) is int and scale_flags == 0 \
            else _flags(scale_flags)
        factor = scale if type(scale) is float and -INF < scale < INF else _scale(scale)
        if type(T9) is float and type(Tnu9) is float and type(tau_n) is float \
                and 0.0 < T9 < INF and 0.0 < Tnu9 < INF and 0.0 < tau_n < INF:
            point = ((T9, Tnu9, tau_n), ())
        else:
            point = positive_points(T9, Tnu9, tau_n)
        if point is not None:
            entry = _pair_entries.get("bdf_rates_sampled") or _pair_entry("bdf_rates_sampled")
            return _step_point(entry, _Vector.from_buffer_copy(vector), flags, *point[0], factor,
                               point[1])
    vectors = _deviate_vectors(numpy.zeros(RATE_SLOTS) if q is None else q)
    flags = _flags(scale_flags)
    factor = _scale(scale)
    lib = library()
    rows = _deviate_rows(vectors)
    if len(rows) == 1 and vectors.ndim == 1 and positive_number(T9) and positive_number(Tnu9) \
            and positive_number(tau_n) and out is None:
        return _step_point(_pair_entry("bdf_rates_sampled"), rows[0], flags, T9, Tnu9, tau_n,
                           factor)
    return _step_rates(_pair_entry("bdf_rates_sampled"), lib.bdf_rates_sampled_many, rows,
                       vectors.shape[:-1], flags, factor, T9, Tnu9, tau_n, out)


def read_labels(labels) -> dict:
    """The user's labels of the slots, which the package does not bundle:
    a file of ``SLOT LABEL [UNIT]`` lines (slots 1 to 100, a label of one
    word, '#' starting a comment, each slot at most once; the format of
    ``bbnrates rates --labels``), or a mapping of slot to label text, given
    back as {slot: "LABEL" or "LABEL [UNIT]"}.

    Parameters
    ----------
    labels : str, os.PathLike or dict
        The labels file (UTF-8), or a dict of slot (an integer, 1 to 100)
        to label, whose labels are taken as they are (``str`` of each).

    Returns
    -------
    dict of int to str
        Each named slot's label, a file's in the order of its lines; a unit
        is put in brackets after the label.

    Raises
    ------
    ValueError
        For a line of another form, naming the file and the line, a slot
        named twice, or a slot outside 1 to 100; for a file that is not
        UTF-8 (UnicodeDecodeError).
    TypeError
        For a slot of a dict that is not an integer, or labels that are
        neither a path nor a dict.
    OSError
        For a file that cannot be read.

    Examples
    --------
    >>> import tempfile
    >>> path = tempfile.mkdtemp() + "/labels.txt"
    >>> _ = open(path, "w").write("# my network\\n13 d(p,g)3He cm3/s/mol\\n")
    >>> bbnrates.rates.read_labels(path)
    {13: 'd(p,g)3He [cm3/s/mol]'}
    """
    if isinstance(labels, dict):
        return {_arrays.integer("slot", slot, 1, RATE_SLOTS - 1): str(text)
                for slot, text in labels.items()}
    found = {}
    shown = str(labels)
    with open(labels, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            where = f"labels file '{shown}' line {number}"
            try:
                slot = int(fields[0])
            except ValueError:
                slot = 0
            if not 2 <= len(fields) <= 3 or not 1 <= slot < RATE_SLOTS:
                raise ValueError(f"{where}: wants 'SLOT LABEL [UNIT]' (slots 1 to 100), not "
                                 f"{line.rstrip(chr(10))!r}")
            if slot in found:
                raise ValueError(f"{where}: slot {slot} named twice")
            found[slot] = fields[1] + (f" [{fields[2]}]" if len(fields) == 3 else "")
    return found


def label(slot: int, labels) -> str:
    """The label of `slot` in the user's `labels` (a file or a mapping, as
    ``read_labels`` takes them; read anew for a file), "" for a slot they do
    not name.

    Parameters
    ----------
    slot : int
        A slot, 1 to 100.
    labels : str, os.PathLike or dict
        The labels, as ``read_labels`` takes them.

    Returns
    -------
    str
        The slot's label (with its unit in brackets where the file gives
        one), or "".

    Raises
    ------
    TypeError, ValueError
        For a slot that is not an integer from 1 to 100 (before the labels
        are read), and as ``read_labels``.
    OSError
        As ``read_labels``, for a file that cannot be read.

    Examples
    --------
    >>> bbnrates.rates.label(13, {13: "d(p,g)3He"}), bbnrates.rates.label(14, {13: "d(p,g)3He"})
    ('d(p,g)3He', '')
    """
    slot = _arrays.integer("slot", slot, 1, RATE_SLOTS - 1)
    return read_labels(labels).get(slot, "")
