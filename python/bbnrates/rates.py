"""Reaction rates as functions of temperature.

Units: temperatures ``T9`` and ``Tnu9`` in 10^9 K, the neutron lifetime
``tau_n`` in s, rates in 1/s (the nuclear slots in the network's own units).

A rate vector holds ``RATE_SLOTS`` (101) numbers indexed by slot: slot 1 the
neutron->proton rate (forward vector) and proton->neutron rate (reverse
vector), slots 2-11 the decay rates, slots 12-100 the nuclear rates.  The
entries a function does not compute are 0.

``variant`` is ``"central"``, ``"high"`` or ``"low"``, or the library's code
0, 1 or 2 (any other integer gives the central rates, as in the library).

Temperatures may be a number, a list or tuple, or a numpy array of any shape:
results come back as a float, a list or a numpy array of the same shape
(rate vectors add an axis of RATE_SLOTS entries; the vector of a single
temperature is a numpy array when numpy is installed, a list otherwise).

The sampled functions (``rate_pn_sampled``, ``rate_weak_sampled``,
``rate_all_sampled``, ``bdf_rates_sampled``) take deviates ``q`` in place of
a variant and move each rate log-normally between and beyond its variants:
R * F_hi**q for q > 0, R * F_lo**(-q) for q < 0, R for q = 0 (NaN for a NaN
q), with R the central rate and F_hi, F_lo the factors of the high and low
variants, so q = 1, -1 and 0 give the high, low and central rates exactly.
``q`` is one deviate vector of RATE_SLOTS numbers indexed by slot (q[1] for
slot 1, q[2..11] the decays, q[12..100] the nuclear rates; see
``bbnrates.draw``), or a matrix of draws, one such vector per row.  One
vector gives what the variant function gives; a matrix gives one such result
per draw, a numpy array with the draws on the first axis when q is a numpy
array, a list otherwise (a pair of them for the two vectors of
``rate_pn_sampled`` and ``bdf_rates_sampled``).
"""

import ctypes

from . import _arrays
from ._library import library, message_buffer, raise_for_status

RATE_SLOTS = 101
NP_SLOT = 1
DECAY_SLOTS = range(2, 12)
NUCLEAR_SLOTS = range(12, RATE_SLOTS)

CENTRAL, HIGH, LOW = 0, 1, 2
VARIANTS = {"central": CENTRAL, "high": HIGH, "low": LOW}

# bdf_rates' rescaling bits
BDF_SCALE_NP = 0x1
BDF_SCALE_NUCLEAR = 0x4
BDF_SCALE_DECAY = 0x20

# the four n <-> p processes of rate_pn_enu
NP_PROCESSES = (1, 2, 3, 4)


def variant_code(variant):
    """The library's integer for a variant name or code."""
    if isinstance(variant, str):
        try:
            return VARIANTS[variant]
        except KeyError:
            raise ValueError(
                f"unknown variant {variant!r}: expected one of {', '.join(VARIANTS)}"
            ) from None
    if isinstance(variant, bool) or int(variant) != variant:
        raise ValueError(f"variant must be a name or an integer, not {variant!r}")
    return int(variant)


def rate_pn(T9, tau_n, variant="central", Tnu9=None):
    """The fitted neutron<->proton rates: (n->p, p->n) in 1/s.

    forward = exp(-0.33979/z)/tau_n * (1 + sum a_k z^-k), z = 5.929862032115561/T9;
    the reverse rate is 0 up to T9 of about 1.16.  The high and low variants
    are the central rates times 1.0006 and 0.9994.  Tnu9 (10^9 K) is passed
    on to the library but has no effect on these fits.
    """
    lib = library()
    code = variant_code(variant)
    t9s, tnu9s, form = _arrays.read_pair(T9, T9 if Tnu9 is None else Tnu9)
    f = (ctypes.c_double * 2)()
    r = (ctypes.c_double * 2)()
    forward, reverse = [], []
    for t9, tnu9 in zip(t9s, tnu9s):
        lib.rate_pn(code, f, r, float(t9), float(tnu9), float(tau_n))
        forward.append(f[NP_SLOT])
        reverse.append(r[NP_SLOT])
    return _arrays.scalars(forward, form), _arrays.scalars(reverse, form)


def rate_weak(variant="central"):
    """The ten constant decay rates (1/s) in slots 2-11 of a rate vector."""
    block = _arrays.vector_block(1, RATE_SLOTS)
    library().rate_weak(variant_code(variant), _arrays.pointer(block))
    return _arrays.vectors(block, 1, RATE_SLOTS, _arrays.Form(_arrays.SCALAR, ()))


def rate_all(T9, variant="central"):
    """The 89 nuclear rates in slots 12-100 of one rate vector per temperature.

    Each rate is clamped to at least 0 and, for the high and low variants,
    scaled by its deviation.  All temperatures go to the library in one call.
    """
    code = variant_code(variant)
    values, form = _arrays.read(T9)
    count = len(values)
    block = _arrays.vector_block(count, RATE_SLOTS)
    if count:
        temperatures = values if form.kind == _arrays.ARRAY else _arrays.doubles(values)
        library().rate_all_many(code, count, _arrays.pointer(temperatures), _arrays.pointer(block))
    return _arrays.vectors(block, count, RATE_SLOTS, form)


def bdf_rates(T9, Tnu9, tau_n, variant="central", scale_flags=0, scale=1.0):
    """The host's per-step call: (forward, reverse) rate vectors per temperature.

    Slot 1 of both from rate_pn, slots 12-100 of the forward vector from
    rate_all, every other entry 0.  BDF_SCALE_NP evaluates slot 1 at
    T9/scale, Tnu9/scale and multiplies it by scale; BDF_SCALE_NUCLEAR
    evaluates slots 12-100 at T9/scale and divides them by scale^2.
    """
    t9s, tnu9s, form = _arrays.read_pair(T9, Tnu9)
    return _step_vectors(
        library().bdf_rates, variant_code(variant), t9s, tnu9s, form, tau_n, scale_flags, scale
    )


def _step_vectors(step, first, t9s, tnu9s, form, tau_n, scale_flags, scale):
    """(forward, reverse) rate vectors of step(first, scale_flags, f, r, T9,
    Tnu9, tau_n, scale) at each pair of temperatures: bdf_rates with a
    variant, or bdf_rates_sampled with a deviate vector."""
    count = len(t9s)
    forward = _arrays.vector_block(count, RATE_SLOTS)
    reverse = _arrays.vector_block(count, RATE_SLOTS)
    for i, (t9, tnu9) in enumerate(zip(t9s, tnu9s)):
        step(
            first,
            int(scale_flags),
            _arrays.row_pointer(forward, i, RATE_SLOTS),
            _arrays.row_pointer(reverse, i, RATE_SLOTS),
            float(t9),
            float(tnu9),
            float(tau_n),
            float(scale),
        )
    return (
        _arrays.vectors(forward, count, RATE_SLOTS, form),
        _arrays.vectors(reverse, count, RATE_SLOTS, form),
    )


def rate_pn_enu(process, T9, Tnu9, n_points=100, energy_offset=0.0):
    """One of the four n<->p weak processes (1-4) integrated over the charged
    lepton's total energy, by the trapezoidal rule on n_points points: the
    bare dimensionless integral (energies in electron masses; energy_offset
    is added to the lepton energy in processes 1 and 4, subtracted in 2 and 3).

    T9 and Tnu9 (10^9 K) may be a number beside a sequence, or two sequences
    of one shape.  An unknown process raises ValueError with the library's
    message.
    """
    lib = library()
    t9s, tnu9s, form = _arrays.read_pair(T9, Tnu9)
    result = ctypes.c_double()
    message = message_buffer()
    values = []
    for t9, tnu9 in zip(t9s, tnu9s):
        status = lib.rate_pn_enu_checked(
            int(process),
            int(n_points),
            float(t9),
            float(tnu9),
            float(energy_offset),
            ctypes.byref(result),
            message,
            len(message),
        )
        raise_for_status(status, message)
        values.append(result.value)
    return _arrays.scalars(values, form)


def _deviate_row(row):
    """One deviate vector as contiguous doubles (a copy for lists)."""
    if _arrays.numpy is not None and isinstance(row, _arrays.numpy.ndarray):
        values = _arrays.numpy.ascontiguousarray(row, dtype=_arrays.numpy.float64)
    else:
        values = _arrays.doubles([float(v) for v in row])
    if len(values) != RATE_SLOTS:
        raise ValueError(
            f"a deviate vector has RATE_SLOTS ({RATE_SLOTS}) entries indexed by slot, "
            f"not {len(values)}"
        )
    return values


def _is_sequence(x):
    numpy = _arrays.numpy
    return isinstance(x, (list, tuple)) or (numpy is not None and isinstance(x, numpy.ndarray))


def _deviate_rows(q):
    """(rows, kind): the deviate vectors of q, and None for one vector,
    "array" for a numpy matrix of draws, "list" for a sequence of them."""
    numpy = _arrays.numpy
    if numpy is not None and isinstance(q, numpy.ndarray):
        if q.ndim == 1:
            return [_deviate_row(q)], None
        if q.ndim == 2:
            return [_deviate_row(row) for row in q], "array"
        raise ValueError(f"deviates must be one vector or a matrix of draws, not shape {q.shape}")
    if len(q) > 0 and all(_is_sequence(row) for row in q):
        return [_deviate_row(row) for row in q], "list"
    return [_deviate_row(q)], None


def _stack(results, kind):
    if kind == "array":
        return _arrays.numpy.array([_arrays.numpy.asarray(result) for result in results])
    return list(results)


def _over_draws(q, one_draw, pair=False):
    """one_draw(vector) for each deviate vector of q, shaped as q asks."""
    rows, kind = _deviate_rows(q)
    results = [one_draw(row) for row in rows]
    if kind is None:
        return results[0]
    if pair:
        return tuple(_stack([result[k] for result in results], kind) for k in range(2))
    return _stack(results, kind)


def rate_pn_sampled(T9, tau_n, q, Tnu9=None):
    """The fitted neutron<->proton rates (n->p, p->n) in 1/s at the deviate
    of slot 1: both central rates times 1.0006**q1 (q1 > 0) or
    0.9994**(-q1) (q1 < 0).  q is the number q1, or deviate vector(s) whose
    entry 1 is read."""
    lib = library()
    t9s, tnu9s, form = _arrays.read_pair(T9, T9 if Tnu9 is None else Tnu9)
    f = (ctypes.c_double * 2)()
    r = (ctypes.c_double * 2)()

    def one_draw(q1):
        forward, reverse = [], []
        for t9, tnu9 in zip(t9s, tnu9s):
            lib.rate_pn_sampled(float(q1), f, r, float(t9), float(tnu9), float(tau_n))
            forward.append(f[NP_SLOT])
            reverse.append(r[NP_SLOT])
        return _arrays.scalars(forward, form), _arrays.scalars(reverse, form)

    if not _is_sequence(q):
        return one_draw(q)
    return _over_draws(q, lambda row: one_draw(row[NP_SLOT]), pair=True)


def rate_weak_sampled(q):
    """The ten decay rates (1/s) in slots 2-11 of a rate vector, each at its
    deviate q[2..11]."""
    lib = library()

    def one_draw(row):
        block = _arrays.vector_block(1, RATE_SLOTS)
        lib.rate_weak_sampled(_arrays.pointer(row), _arrays.pointer(block))
        return _arrays.vectors(block, 1, RATE_SLOTS, _arrays.Form(_arrays.SCALAR, ()))

    return _over_draws(q, one_draw)


def rate_all_sampled(T9, q):
    """The 89 nuclear rates in slots 12-100 of one rate vector per
    temperature, each at its deviate q[12..100]."""
    lib = library()
    values, form = _arrays.read(T9)
    count = len(values)

    def one_draw(row):
        block = _arrays.vector_block(count, RATE_SLOTS)
        for i, t9 in enumerate(values):
            lib.rate_all_sampled(
                _arrays.pointer(row), _arrays.row_pointer(block, i, RATE_SLOTS), float(t9)
            )
        return _arrays.vectors(block, count, RATE_SLOTS, form)

    return _over_draws(q, one_draw)


def bdf_rates_sampled(T9, Tnu9, tau_n, q, scale_flags=0, scale=1.0):
    """bdf_rates with the sampled slot-1 rates (deviate q[1]) and nuclear
    rates (q[12..100]) in place of a variant, rescaling included:
    (forward, reverse) rate vectors per temperature."""
    step = library().bdf_rates_sampled
    t9s, tnu9s, form = _arrays.read_pair(T9, Tnu9)

    def one_draw(row):
        return _step_vectors(
            step, _arrays.pointer(row), t9s, tnu9s, form, tau_n, scale_flags, scale
        )

    return _over_draws(q, one_draw, pair=True)
