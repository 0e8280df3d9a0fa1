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
(default 879.4 s, as the tool), then the variant or the deviates, then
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

import ctypes
from typing import Optional, Tuple, Union

import numpy

from . import _arrays
from ._library import library, message_buffer, raise_for_status

RATE_SLOTS = 101
NP_SLOT = 1
DECAY_SLOTS = range(2, 12)
NUCLEAR_SLOTS = range(12, RATE_SLOTS)

CENTRAL, HIGH, LOW = 0, 1, 2
VARIANTS = {"central": CENTRAL, "high": HIGH, "low": LOW}

TAU_N = 879.4  # s, the lifetime the tool defaults to

# bdf_rates' rescaling bits
BDF_SCALE_NP = 0x1
BDF_SCALE_NUCLEAR = 0x4
BDF_SCALE_DECAY = 0x20

# the four n <-> p processes of rate_pn_enu
NP_PROCESSES = (1, 2, 3, 4)

ArrayLike = Union[float, int, "numpy.typing.ArrayLike"]
Variant = Union[str, int]

_double_p = ctypes.POINTER(ctypes.c_double)


def _p(array: numpy.ndarray):
    return array.ctypes.data_as(_double_p)


def variant_code(variant: Variant) -> int:
    """The library's integer for a variant name ("central", "high", "low")
    or code (0, 1, 2); ValueError for anything else, TypeError for a
    non-integer."""
    if isinstance(variant, str):
        try:
            return VARIANTS[variant]
        except KeyError:
            raise ValueError(
                f"variant must be one of {', '.join(VARIANTS)} or 0, 1, 2, not {variant!r}"
            ) from None
    return _arrays.integer("variant", variant, CENTRAL, LOW)


def _flags(scale_flags) -> int:
    return _arrays.integer("scale_flags", scale_flags, 0, _arrays.INT_MAX)


def _groups(values: numpy.ndarray):
    """(value, indices) for each distinct value of a flat array; indices is
    None when every entry is that value (one call for the whole array)."""
    if values.size == 0 or (values == values[0]).all():
        return [(float(values[0]) if values.size else TAU_N, None)]
    distinct, inverse = numpy.unique(values, return_inverse=True)
    return [(float(v), numpy.nonzero(inverse == k)[0]) for k, v in enumerate(distinct)]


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


def _pn_points(T9, tau_n, Tnu9):
    """The checked, broadcast points of the n<->p rates: their shape and the
    flat T9, Tnu9 (T9 where none is given) and tau_n."""
    t9 = _arrays.temperatures("T9", T9)
    tau = _arrays.positive("tau_n", tau_n, "s")
    parts = [t9, tau] + ([] if Tnu9 is None else [_arrays.temperatures("Tnu9", Tnu9)])
    shape, flat = _arrays.broadcast(*parts, lone=(1,))
    t9, tau = flat[0], flat[1]
    tnu9 = flat[2] if Tnu9 is not None else t9
    _arrays.check_count(t9.size)
    return shape, t9, tnu9, tau


def _step_points(T9, Tnu9, tau_n):
    """The checked, broadcast points of a host's step: their shape and the
    flat T9, Tnu9 and tau_n."""
    shape, (t9, tnu9, tau) = _arrays.broadcast(
        _arrays.temperatures("T9", T9), _arrays.temperatures("Tnu9", Tnu9),
        _arrays.positive("tau_n", tau_n, "s"), lone=(2,))
    _arrays.check_count(t9.size)
    return shape, t9, tnu9, tau


def rate_pn(T9: ArrayLike, tau_n: ArrayLike = TAU_N, variant: Variant = "central", *,
            Tnu9: Optional[ArrayLike] = None):
    """The fitted neutron<->proton conversion rates.

    Parameters
    ----------
    T9 : float or array_like
        Photon temperature, 10^9 K (finite, positive).
    tau_n : float or array_like, optional
        Neutron lifetime, s (default 879.4).  Broadcasts with T9.
    variant : {"central", "high", "low"} or {0, 1, 2}, optional
        The high and low variants are the central rates times 1.0006 and
        0.9994.
    Tnu9 : float or array_like, optional
        Neutrino temperature, 10^9 K; passed on, but the fit does not depend
        on it.

    Returns
    -------
    forward, reverse : float or numpy.ndarray
        The n->p and p->n rates, 1/s, of the broadcast shape:
        forward = exp(-0.33979/z)/tau_n * (1 + sum a_k z^-k),
        z = 5.929862032115561/T9; the reverse rate is 0 up to T9 of about 1.16.
    """
    code = variant_code(variant)
    shape, t9, tnu9, tau = _pn_points(T9, tau_n, Tnu9)
    forward, reverse = numpy.empty(t9.size), numpy.empty(t9.size)
    lib, message = library(), message_buffer()

    def call(tau_value, x, y, f1, r1):
        status = lib.rate_pn_many(code, x.size, _p(x), _p(y), tau_value, _p(f1), _p(r1),
                                  message, len(message))
        raise_for_status(status, message)

    _per_group(call, tau, [t9, tnu9], [forward, reverse])
    return _arrays.scalar_or_array(forward, shape), _arrays.scalar_or_array(reverse, shape)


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
    """
    vector = numpy.zeros(RATE_SLOTS)
    library().rate_weak(variant_code(variant), _p(vector))
    return vector


# The scalar call of rate_all, kept as lean as ctypes allows: one check, one
# call into a new ctypes vector, which numpy then wraps without a copy.
_scalar_rate_all = None
_Vector = ctypes.c_double * RATE_SLOTS


def _rate_all_one(code: int, T9: float) -> numpy.ndarray:
    global _scalar_rate_all
    if not (0.0 < T9 < float("inf")):
        _arrays.temperatures("T9", T9)  # raises with the argument's name
    if _scalar_rate_all is None:
        _scalar_rate_all = ctypes.CFUNCTYPE(None, ctypes.c_int, _double_p, ctypes.c_double)(
            ("rate_all", library()))
    vector = _Vector()
    _scalar_rate_all(code, vector, T9)
    return numpy.frombuffer(vector)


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
        A float64 array of shape ``T9.shape + (RATE_SLOTS,)`` to fill.

    Returns
    -------
    numpy.ndarray
        Shape ``T9.shape + (RATE_SLOTS,)``: slots 12-100 the values of their
        fits, in the units each fit is written in (not all 1/s), every other
        slot 0.  All temperatures go to the library in one call.
    """
    if type(T9) is float and out is None:
        code = variant if type(variant) is int and 0 <= variant <= 2 else variant_code(variant)
        return _rate_all_one(code, T9)
    code = variant_code(variant)
    t9 = _arrays.temperatures("T9", T9)
    flat = numpy.ascontiguousarray(t9).reshape(-1)
    _arrays.check_count(flat.size)
    block = _arrays.output("out", out, t9.shape + (RATE_SLOTS,))
    block[..., :12] = 0.0  # the batch call writes slots 12-100 only
    if flat.size:
        library().rate_all_many(code, flat.size, _p(flat), _p(block))
    return block


def _step_outputs(out, shape):
    if out is None:
        return numpy.empty(shape), numpy.empty(shape)
    if not isinstance(out, tuple) or len(out) != 2:
        raise TypeError("out must be a pair (forward, reverse) of numpy arrays")
    return _arrays.output("out[0]", out[0], shape), _arrays.output("out[1]", out[1], shape)


def bdf_rates(T9: ArrayLike, Tnu9: ArrayLike, tau_n: ArrayLike = TAU_N,
              variant: Variant = "central", *, scale_flags: int = 0, scale: float = 1.0,
              out: Optional[Tuple[numpy.ndarray, numpy.ndarray]] = None):
    """The host's per-step call: the forward and reverse rate vectors.

    Parameters
    ----------
    T9, Tnu9 : float or array_like
        Photon and neutrino temperatures, 10^9 K (finite, positive).
    tau_n : float or array_like, optional
        Neutron lifetime, s (default 879.4).  T9, Tnu9 and tau_n broadcast.
    variant : {"central", "high", "low"} or {0, 1, 2}, optional
    scale_flags : int, optional
        BDF_SCALE_NP evaluates slot 1 at T9/scale, Tnu9/scale and multiplies
        it by scale; BDF_SCALE_NUCLEAR evaluates slots 12-100 at T9/scale and
        divides them by scale**2; other bits change nothing.
    scale : float, optional
        The rescaling factor (finite).
    out : (numpy.ndarray, numpy.ndarray), optional
        Two float64 arrays of the result's shape to fill.

    Returns
    -------
    forward, reverse : numpy.ndarray
        Shape ``broadcast shape + (RATE_SLOTS,)``.  Slot 1 of both is the
        n->p and p->n rate (1/s), slots 12-100 of forward the nuclear rates
        (units of their fits, see ``rate_all``), every other entry 0.
    """
    code = variant_code(variant)
    flags = _flags(scale_flags)
    factor = float(_arrays.finite("scale", scale))
    shape, t9, tnu9, tau = _step_points(T9, Tnu9, tau_n)
    forward, reverse = _step_outputs(out, shape + (RATE_SLOTS,))
    lib, message = library(), message_buffer()

    def call(tau_value, x, y, f, r):
        status = lib.bdf_rates_many(code, flags, x.size, _p(x), _p(y), tau_value, factor,
                                    _p(f), _p(r), message, len(message))
        raise_for_status(status, message)

    _per_group(call, tau, [t9, tnu9],
               [forward.reshape(-1, RATE_SLOTS), reverse.reshape(-1, RATE_SLOTS)])
    return forward, reverse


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
        A float64 array of the broadcast shape to fill.

    Returns
    -------
    float or numpy.ndarray
        The bare dimensionless integral (energies in electron masses).
    """
    ptype = _arrays.integer("process", process)
    if ptype not in NP_PROCESSES:
        raise ValueError(f"process must be 1, 2, 3 or 4, not {ptype}")
    points = _arrays.integer("n_points", n_points, 1, _arrays.INT_MAX)
    offset = float(_arrays.finite("energy_offset", energy_offset))
    shape, (t9, tnu9) = _arrays.broadcast(_arrays.temperatures("T9", T9),
                                          _arrays.temperatures("Tnu9", Tnu9))
    _arrays.check_count(t9.size)
    result = _arrays.output("out", out, shape)
    message = message_buffer()
    status = library().rate_pn_enu_many(ptype, points, t9.size, _p(t9), _p(tnu9), offset,
                                        _p(result), message, len(message))
    raise_for_status(status, message)
    return result if out is not None else _arrays.scalar_or_array(result, shape)


def _deviate_vectors(q) -> numpy.ndarray:
    """q as an array whose last axis is a deviate vector of RATE_SLOTS."""
    vectors = _arrays.not_nan("q", q)
    if vectors.ndim == 0 or vectors.shape[-1] != RATE_SLOTS:
        raise ValueError(
            f"q must be a deviate vector of RATE_SLOTS ({RATE_SLOTS}) entries indexed by slot, "
            f"or an array of them on its last axis, not shape {vectors.shape}")
    return numpy.ascontiguousarray(vectors)


def rate_pn_sampled(T9: ArrayLike, tau_n: ArrayLike = TAU_N, q: ArrayLike = 0.0, *,
                    Tnu9: Optional[ArrayLike] = None):
    """The fitted neutron<->proton rates at the deviate of slot 1.

    Parameters
    ----------
    T9 : float or array_like
        Photon temperature, 10^9 K (finite, positive).
    tau_n : float or array_like, optional
        Neutron lifetime, s (default 879.4).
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
    """
    if numpy.ndim(q) == 0:
        q1s, draws = numpy.reshape(_arrays.not_nan("q", q), (1,)), ()
    else:
        vectors = _deviate_vectors(q)
        q1s, draws = vectors[..., NP_SLOT].reshape(-1), vectors.shape[:-1]
    shape, t9, tnu9, tau = _pn_points(T9, tau_n, Tnu9)
    forward = numpy.empty((q1s.size, t9.size))
    reverse = numpy.empty((q1s.size, t9.size))
    lib, message = library(), message_buffer()
    for d, q1 in enumerate(q1s):
        def call(tau_value, x, y, f1, r1, q1=float(q1)):
            status = lib.rate_pn_sampled_many(q1, x.size, _p(x), _p(y), tau_value, _p(f1),
                                              _p(r1), message, len(message))
            raise_for_status(status, message)

        _per_group(call, tau, [t9, tnu9], [forward[d], reverse[d]])
    return (_arrays.scalar_or_array(forward, draws + shape),
            _arrays.scalar_or_array(reverse, draws + shape))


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
    """
    vectors = _deviate_vectors(q)
    rows = vectors.reshape(-1, RATE_SLOTS)
    result = numpy.zeros(rows.shape)
    lib = library()
    for row, target in zip(rows, result):  # one call per draw, not per point
        lib.rate_weak_sampled(_p(row), _p(target))
    return result.reshape(vectors.shape)


def _sampled_vectors(q, t9, tnu9, tau, flags, factor, forward, reverse):
    """bdf_rates_sampled_many for each draw of q, grouped by tau_n."""
    lib, message = library(), message_buffer()
    for d, row in enumerate(q.reshape(-1, RATE_SLOTS)):
        row = numpy.ascontiguousarray(row)

        def call(tau_value, x, y, f, r, row=row):
            status = lib.bdf_rates_sampled_many(_p(row), flags, x.size, _p(x), _p(y), tau_value,
                                                factor, _p(f), _p(r), message, len(message))
            raise_for_status(status, message)

        _per_group(call, tau, [t9, tnu9], [forward[d], reverse[d]])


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
        A float64 array of shape ``q.shape[:-1] + T9.shape + (RATE_SLOTS,)``.

    Returns
    -------
    numpy.ndarray
        Shape ``q.shape[:-1] + T9.shape + (RATE_SLOTS,)``: slots 12-100 in the
        units of their fits (see ``rate_all``), every other slot 0.
    """
    vectors = _deviate_vectors(q)
    t9 = _arrays.temperatures("T9", T9)
    flat = numpy.ascontiguousarray(t9).reshape(-1)
    _arrays.check_count(flat.size)
    draws = vectors.shape[:-1]
    block = _arrays.output("out", out, draws + t9.shape + (RATE_SLOTS,))
    forward = block.reshape(-1, flat.size, RATE_SLOTS)
    scratch = numpy.empty(forward.shape)
    # bdf_rates_sampled fills slots 12-100 with rate_all_sampled's values
    _sampled_vectors(vectors, flat, flat, numpy.full(flat.size, TAU_N), 0, 1.0, forward, scratch)
    forward[..., :12] = 0.0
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
        Neutron lifetime, s (default 879.4).  T9, Tnu9 and tau_n broadcast.
    q : array_like, optional
        A deviate vector (q[1] for slot 1, q[12..100] for the nuclear rates)
        or an array of them on the last axis; all zeros (the central rates)
        by default.
    scale_flags, scale : optional
        The rescaling of ``bdf_rates``.
    out : (numpy.ndarray, numpy.ndarray), optional
        Two float64 arrays of the result's shape to fill.

    Returns
    -------
    forward, reverse : numpy.ndarray
        Shape ``q.shape[:-1] + broadcast shape + (RATE_SLOTS,)``, in the
        units of ``bdf_rates``.
    """
    vectors = _deviate_vectors(numpy.zeros(RATE_SLOTS) if q is None else q)
    flags = _flags(scale_flags)
    factor = float(_arrays.finite("scale", scale))
    shape, t9, tnu9, tau = _step_points(T9, Tnu9, tau_n)
    full = vectors.shape[:-1] + shape + (RATE_SLOTS,)
    forward, reverse = _step_outputs(out, full)
    _sampled_vectors(vectors, t9, tnu9, tau, flags, factor,
                     forward.reshape(-1, t9.size, RATE_SLOTS),
                     reverse.reshape(-1, t9.size, RATE_SLOTS))
    return forward, reverse
