# SPDX-License-Identifier: BSD-3-Clause
"""The rate functions: the published figures, bit-for-bit agreement with the
library's scalar calls for arrays of any broadcasting shapes, and the checks
of every argument."""

import ctypes
import math
import os
import subprocess
import sys

import numpy
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from support import REPOSITORY, close_to_printed

import bbnrates
from bbnrates import RATE_SLOTS, library


def scalar_rate_all(variant, T9):
    f = (ctypes.c_double * RATE_SLOTS)()
    library().rate_all(variant, f, T9)
    return list(f)


def scalar_rate_pn(variant, T9, tau_n):
    f = (ctypes.c_double * RATE_SLOTS)()
    r = (ctypes.c_double * RATE_SLOTS)()
    library().rate_pn(variant, f, r, T9, T9, tau_n)
    return f[1], r[1]


def scalar_bdf_rates(variant, flags, T9, Tnu9, tau_n, scale):
    f = (ctypes.c_double * RATE_SLOTS)()
    r = (ctypes.c_double * RATE_SLOTS)()
    library().bdf_rates(variant, flags, f, r, T9, Tnu9, tau_n, scale)
    return list(f), list(r)


# (T9, tau_n, forward, reverse) as published for the fitted rates
NP_FIGURES = [(1.0, 880.0, "0.0011472", "0"), (2.0, 880.0, "0.0016702", "7.2368e-07")]


@pytest.mark.parametrize("T9, tau_n, forward, reverse", NP_FIGURES)
def test_neutron_proton_figures(T9, tau_n, forward, reverse):
    f, r = bbnrates.rate_pn(T9, tau_n)
    assert close_to_printed(f, forward) and close_to_printed(r, reverse)
    assert type(f) is float and type(r) is float


def test_tau_n_defaults_to_the_tools_lifetime():
    assert bbnrates.rate_pn(2.0) == bbnrates.rate_pn(2.0, 878.4)
    assert bbnrates.TAU_N == 878.4


@pytest.mark.parametrize("variant", ["central", "high", "low"])
def test_reverse_rate_is_zero_up_to_the_cut_off(variant):
    cut_off = 5.929862032115561 / 5.10998997931
    below = bbnrates.rate_pn([0.5, 1.0, cut_off * (1 - 1e-9)], 880.0, variant)[1]
    assert below.tolist() == [0.0, 0.0, 0.0]
    assert bbnrates.rate_pn(cut_off * (1 + 1e-9), 880.0, variant)[1] > 0.0


@pytest.mark.parametrize("variant, factor", [("high", 1.0006), (1, 1.0006), ("low", 0.9994),
                                             (2, 0.9994), ("central", 1.0), (0, 1.0)])
def test_variants_scale_both_rates(variant, factor):
    central = bbnrates.rate_pn(2.0)
    assert bbnrates.rate_pn(2.0, variant=variant) == (central[0] * factor, central[1] * factor)


DECAY_FIGURES = [("central", 4, 34.3), ("high", 2, 1.79031846945195e-09), ("high", 3, 8.27),
                 ("low", 2, 1.77250435532805e-09), ("low", 3, 0.08269999999999998),
                 ("low", 4, 3.429999999999999)]


@pytest.mark.parametrize("variant, slot, value", DECAY_FIGURES)
def test_decay_figures(variant, slot, value):
    vector = bbnrates.rate_weak(variant)
    assert vector[slot] == value
    assert vector.shape == (RATE_SLOTS,)
    assert (vector[2:12] > 0).all() and not vector[:2].any() and not vector[12:].any()


# (slot, T9, central rate as published)
NUCLEAR_FIGURES = [(15, 0.3, "5100.0"), (13, 1.0, "1317.38"), (26, 2.5, "807.406"),
                   (30, 3.0, "3.40249e8"), (31, 2.5, "1.55167e8"), (19, 10.0, "6.98e7"),
                   (27, 100.0, "1.065e4")]
# (slot, T9, hi_dev, lo_dev): high = R (1 + hi_dev), low = R (1 + lo_dev)
DEVIATION_FIGURES = [(26, 3.0, "0.16077", "-0.16042"), (30, 2.5, "0.013703", "-0.014108"),
                     (31, 5.0, "0.0058474", "-0.0072875"), (16, 4.0, "0.00216", "-0.00216")]


@pytest.mark.parametrize("slot, T9, printed", NUCLEAR_FIGURES)
def test_nuclear_figures(slot, T9, printed):
    assert close_to_printed(bbnrates.rate_all(T9)[slot], printed)


@pytest.mark.parametrize("slot, T9, hi_dev, lo_dev", DEVIATION_FIGURES)
def test_nuclear_deviations(slot, T9, hi_dev, lo_dev):
    central = bbnrates.rate_all(T9)[slot]
    assert close_to_printed(bbnrates.rate_all(T9, "high")[slot] / central - 1.0, hi_dev)
    assert close_to_printed(bbnrates.rate_all(T9, "low")[slot] / central - 1.0, lo_dev)


@pytest.mark.parametrize("slot, T9", [(19, 10.5), (27, 101.0), (20, 0.001), (32, 20.0)])
def test_rates_beyond_their_range_are_zero_in_every_variant(slot, T9):
    for variant in ("central", "high", "low"):
        assert bbnrates.rate_all(T9, variant)[slot] == 0.0


TEMPERATURES = [0.003, 0.05, 0.7, 1.16, 1.5, 2.5, 9.0, 10.0, 47.0, 100.0]


@pytest.mark.parametrize("code", [0, 1, 2])
def test_arrays_are_the_scalar_calls_to_the_bit(code):
    T9 = numpy.array(TEMPERATURES)
    assert bbnrates.rate_all(T9, code).tolist() == [scalar_rate_all(code, t) for t in T9]
    assert bbnrates.rate_all(float(T9[3]), code).tolist() == scalar_rate_all(code, T9[3])
    forward, reverse = bbnrates.rate_pn(T9, 880.0, code)
    assert list(zip(forward, reverse)) == [scalar_rate_pn(code, t, 880.0) for t in T9]
    f, r = bbnrates.bdf_rates(T9, T9 * 0.9, 880.0, code, scale_flags=5, scale=1.3)
    expected = [scalar_bdf_rates(code, 5, t, t * 0.9, 880.0, 1.3) for t in T9]
    assert [(a.tolist(), b.tolist()) for a, b in zip(f, r)] == expected
    enu = bbnrates.rate_pn_enu(T9, 1.5, process=code + 1, n_points=40, energy_offset=0.1)
    assert enu.tolist() == [library().rate_pn_enu(code + 1, 40, t, 1.5, 0.1) for t in T9]


temperature_grids = hnp.arrays(numpy.float64, hnp.array_shapes(max_dims=3, max_side=4),
                               elements=st.floats(0.001, 200.0))


@settings(max_examples=40, deadline=None)
@given(hnp.mutually_broadcastable_shapes(num_shapes=3, max_dims=3, max_side=4),
       st.sampled_from(["central", "high", "low"]), st.data())
def test_any_broadcasting_shapes_give_the_scalar_calls(shapes, variant, data):
    """T9, Tnu9 and tau_n of shapes that broadcast: every point is the
    scalar call at that point's arguments."""
    T9 = data.draw(hnp.arrays(numpy.float64, shapes.input_shapes[0], elements=st.floats(0.001, 200.0)))
    Tnu9 = data.draw(hnp.arrays(numpy.float64, shapes.input_shapes[1], elements=st.floats(0.001, 200.0)))
    tau_n = data.draw(hnp.arrays(numpy.float64, shapes.input_shapes[2],
                                 elements=st.sampled_from([870.0, 879.4, 885.0])))
    code = bbnrates.rates.VARIANTS[variant]
    f, r = bbnrates.bdf_rates(T9, Tnu9, tau_n, variant)
    forward, reverse = map(numpy.asarray, bbnrates.rate_pn(T9, tau_n, variant, Tnu9=Tnu9))
    assert f.shape == shapes.result_shape + (RATE_SLOTS,)
    assert forward.shape == shapes.result_shape
    t9, tnu9, tau = numpy.broadcast_arrays(T9, Tnu9, tau_n)
    for index in numpy.ndindex(shapes.result_shape):
        expected = scalar_bdf_rates(code, 0, t9[index], tnu9[index], tau[index], 1.0)
        assert (f[index].tolist(), r[index].tolist()) == expected
        assert (forward[index], reverse[index]) == scalar_rate_pn(code, t9[index], tau[index])


@settings(max_examples=30, deadline=None)
@given(temperature_grids)
def test_rate_all_keeps_the_shape_of_any_grid(T9):
    vectors = bbnrates.rate_all(T9, "low")
    assert vectors.shape == T9.shape + (RATE_SLOTS,)
    for index in numpy.ndindex(T9.shape):
        assert vectors[index].tolist() == scalar_rate_all(2, T9[index])


def test_out_arrays_are_filled_and_returned():
    T9 = numpy.array([[0.5, 2.0], [3.0, 9.0]])
    out = numpy.full((2, 2, RATE_SLOTS), numpy.nan)
    assert bbnrates.rate_all(T9, out=out) is out
    assert out.tolist() == bbnrates.rate_all(T9).tolist()
    pair = (numpy.empty((2, 2, RATE_SLOTS)), numpy.empty((2, 2, RATE_SLOTS)))
    f, r = bbnrates.bdf_rates(T9, T9, out=pair)
    assert f is pair[0] and r is pair[1]
    assert f.tolist() == bbnrates.bdf_rates(T9, T9)[0].tolist()
    enu = numpy.empty((2, 2))
    assert bbnrates.rate_pn_enu(T9, T9, process=2, out=enu) is enu
    one = numpy.full(RATE_SLOTS, numpy.nan)  # a number's vector
    assert bbnrates.rate_all(2.0, out=one) is one
    assert one.tolist() == bbnrates.rate_all(2.0).tolist()
    for bad, exception in ((numpy.empty((2, RATE_SLOTS)), ValueError),
                           (numpy.empty((2, 2, RATE_SLOTS), dtype=numpy.float32), ValueError),
                           (numpy.empty((2, 2, RATE_SLOTS * 2))[..., ::2], ValueError),
                           ([0.0] * 404, TypeError)):
        with pytest.raises(exception, match="out"):
            bbnrates.rate_all(T9, out=bad)


def test_rescaling_bits():
    T9, scale = 3.0, 2.0
    f, r = bbnrates.bdf_rates(T9, T9, 880.0, scale_flags=bbnrates.BDF_SCALE_NP, scale=scale)
    forward, reverse = bbnrates.rate_pn(T9 / scale, 880.0)
    assert (f[1], r[1]) == (forward * scale, reverse * scale)
    f, _ = bbnrates.bdf_rates(T9, T9, 880.0, scale_flags=bbnrates.BDF_SCALE_NUCLEAR, scale=scale)
    assert f[12:].tolist() == [v / 4.0 for v in scalar_rate_all(0, T9 / scale)[12:]]
    plain = bbnrates.bdf_rates(T9, T9, 880.0)
    decay = bbnrates.bdf_rates(T9, T9, 880.0, scale_flags=bbnrates.BDF_SCALE_DECAY, scale=scale)
    assert [v.tolist() for v in decay] == [v.tolist() for v in plain]


@pytest.mark.parametrize("step", [
    lambda **kw: bbnrates.bdf_rates(3.0, 3.0, **kw),
    lambda **kw: bbnrates.bdf_rates([3.0, 0.5], 3.0, **kw),
    lambda **kw: bbnrates.bdf_rates_sampled(3.0, 3.0, q=bbnrates.draw(7), **kw),
    lambda **kw: bbnrates.bdf_rates_sampled([3.0, 0.5], 3.0, q=bbnrates.draw(7), **kw)])
def test_a_scale_without_flags_rescales_nothing(step):
    plain = step()
    assert [v.tolist() for v in step(scale=2.0)] == [v.tolist() for v in plain]
    flagged = step(scale_flags=bbnrates.BDF_SCALE_NP | bbnrates.BDF_SCALE_NUCLEAR, scale=2.0)
    assert [v.tolist() for v in flagged] != [v.tolist() for v in plain]


# (call, exception, text the message must hold): every refusal names its argument
REFUSED = [
    (lambda: bbnrates.rate_all("1.0"), TypeError, "T9"),
    (lambda: bbnrates.rate_all(object()), TypeError, "T9"),
    (lambda: bbnrates.rate_all(["1", "2"]), TypeError, "T9"),
    (lambda: bbnrates.rate_all(True), TypeError, "T9"),
    (lambda: bbnrates.rate_all(-1.0), ValueError, "T9 must be finite and positive, not -1.0"),
    (lambda: bbnrates.rate_all(0.0), ValueError, "T9"),
    (lambda: bbnrates.rate_all(math.nan), ValueError, "T9 must be finite and positive, not nan"),
    (lambda: bbnrates.rate_all([1.0, math.inf]), ValueError, "not inf"),
    (lambda: bbnrates.rate_pn(1.0, -880.0), ValueError, "tau_n must be finite and positive, not -880.0 s"),
    (lambda: bbnrates.rate_pn(1.0, math.nan), ValueError, "tau_n"),
    (lambda: bbnrates.rate_pn(1.0, Tnu9=-1.0), ValueError, "Tnu9"),
    (lambda: bbnrates.bdf_rates(1.0, "hot"), TypeError, "Tnu9"),
    (lambda: bbnrates.bdf_rates(1.0, 1.0, scale=math.nan), ValueError, "scale"),
    (lambda: bbnrates.bdf_rates([1.0, 2.0], [1.0, 2.0, 3.0]), ValueError,
     "shapes (2,) and (3,) and () do not broadcast"),  # T9's, Tnu9's, tau_n's
    (lambda: bbnrates.rate_all(1.0, "medium"), ValueError, "variant"),
    (lambda: bbnrates.rate_all(1.0, 2**32 + 1), ValueError, "variant"),
    (lambda: bbnrates.rate_all(1.0, 3), ValueError, "variant"),
    (lambda: bbnrates.rate_all(1.0, 1.5), TypeError, "variant must be an integer, not float"),
    (lambda: bbnrates.rate_all(1.0, 1.0), TypeError, "variant must be an integer, not float"),
    (lambda: bbnrates.rate_pn(None), TypeError, "T9 must be a number or an array of numbers, not NoneType"),
    (lambda: bbnrates.rate_pn(1.0, None), TypeError, "tau_n"),
    (lambda: bbnrates.rate_all([1.0, None]), TypeError, "T9"),
    (lambda: bbnrates.bdf_rates(1.0, 1.0, scale_flags=99), ValueError, "scale_flags must combine"),
    (lambda: bbnrates.bdf_rates(1.0, 1.0, scale_flags=0x40), ValueError, "not 64"),
    (lambda: bbnrates.rate_all(1.0, True), TypeError, "variant"),
    (lambda: bbnrates.rate_weak(-1), ValueError, "variant"),
    (lambda: bbnrates.rate_pn_enu(1.0, 1.0, process=2**32 + 1), ValueError, "process"),
    (lambda: bbnrates.rate_pn_enu(1.0, 1.0, process=5), ValueError, "process must be 1, 2, 3 or 4"),
    (lambda: bbnrates.rate_pn_enu(1.0, 1.0, process="1"), TypeError, "process"),
    (lambda: bbnrates.rate_pn_enu(1.0, 1.0, process=1, n_points=2**31), ValueError, "n_points"),
    (lambda: bbnrates.rate_pn_enu(1.0, 1.0, process=1, n_points=100.0), TypeError, "n_points"),
    (lambda: bbnrates.rate_pn_enu(1.0, 1.0, process=1, n_points=0), ValueError, "n_points"),
    (lambda: bbnrates.rate_pn_enu(1.0, 1.0, process=1, energy_offset=math.nan), ValueError,
     "energy_offset"),
    (lambda: bbnrates.rate_pn_enu(1.0, 1.0, process=1, energy_offset=math.inf), ValueError,
     "energy_offset must be finite, not inf"),
    (lambda: bbnrates.bdf_rates(1.0, 1.0, scale_flags=2**32 + 1), ValueError, "scale_flags"),
    (lambda: bbnrates.bdf_rates(1.0, 1.0, scale_flags=-1), ValueError, "scale_flags"),
    # the quick forms of numbers and one-point arrays keep every check
    (lambda: bbnrates.rate_pn([-1.0]), ValueError, "T9 must be finite and positive, not -1.0"),
    (lambda: bbnrates.rate_pn(numpy.array([1.0]), [math.inf]), ValueError, "tau_n"),
    (lambda: bbnrates.bdf_rates([1.0], [math.nan]), ValueError, "Tnu9"),
    (lambda: bbnrates.bdf_rates(1.0, 1.0, -2.0), ValueError, "tau_n"),
    (lambda: bbnrates.rate_pn_enu([0.0], 1.0, process=1), ValueError, "T9"),
    (lambda: bbnrates.rate_pn_enu(1.0, math.inf, process=1), ValueError, "Tnu9"),
    (lambda: bbnrates.rate_all_sampled(-1.0, numpy.zeros(RATE_SLOTS)), ValueError, "T9"),
    (lambda: bbnrates.rate_all_sampled(1.0, numpy.full(RATE_SLOTS, math.nan)), ValueError, "q"),
    (lambda: bbnrates.rate_pn_sampled(1.0, q=math.nan), ValueError, "q must not be NaN"),
    (lambda: bbnrates.rate_pn_sampled(-1.0, q=numpy.zeros(RATE_SLOTS)), ValueError, "T9"),
    (lambda: bbnrates.bdf_rates_sampled(1.0, 0.0, q=numpy.zeros(RATE_SLOTS)), ValueError, "Tnu9"),
    (lambda: bbnrates.bdf_rates(1.0, 1.0, scale=-math.inf), ValueError, "scale"),
    (lambda: bbnrates.bdf_rates_sampled(1.0, 1.0, q=numpy.zeros(RATE_SLOTS), scale=-math.inf),
     ValueError, "scale"),
    (lambda: bbnrates.bdf_rates_sampled(1.0, 1.0, q=numpy.zeros(RATE_SLOTS), scale_flags=99),
     ValueError, "scale_flags must combine"),
    (lambda: bbnrates.ThermalHistory().time(math.nan), ValueError, "T9"),
    (lambda: bbnrates.ThermalHistory().temperature([math.inf]), ValueError, "t must be finite"),
    (lambda: bbnrates.bdf_rates(1.0, 1.0, scale_flags=1.0), TypeError, "scale_flags"),
]


@pytest.mark.parametrize("call, exception, text", REFUSED)
def test_bad_arguments_are_refused_by_name(call, exception, text):
    with pytest.raises(exception) as caught:
        call()
    assert text in str(caught.value)


def test_numpy_integers_stand_for_integers():
    assert bbnrates.rate_all(1.0, numpy.int8(1)).tolist() == bbnrates.rate_all(1.0, 1).tolist()
    assert bbnrates.rate_pn_enu(1.0, 1.0, process=numpy.int64(2), n_points=numpy.uint16(100)) == \
        bbnrates.rate_pn_enu(1.0, 1.0, process=2)
    f, r = bbnrates.bdf_rates(3.0, 3.0, scale_flags=numpy.int32(bbnrates.BDF_SCALE_NP), scale=2.0)
    assert f[1] == bbnrates.bdf_rates(3.0, 3.0, scale_flags=1, scale=2.0)[0][1]


# (T9, Tnu9, the four processes' integrals on 100 points)
ENU_FIGURES = [
    (1.0, 1.0, ("1.679521597", "0.003981516734", "1.252989956e-09", "4.785737958e-07")),
    (10.0, 9.0, ("381.5771568", "585.2321456", "69.50449455", "130.9307034")),
]


@pytest.mark.parametrize("T9, Tnu9, integrals", ENU_FIGURES)
def test_integrated_rate_figures(T9, Tnu9, integrals):
    for process, printed in zip(bbnrates.rates.NP_PROCESSES, integrals):
        assert close_to_printed(bbnrates.rate_pn_enu(T9, Tnu9, process=process), printed)


def _read_only(shape):
    array = numpy.empty(shape)
    array.flags.writeable = False
    return array


@pytest.mark.parametrize("out, error, message", [
    ([0.0] * RATE_SLOTS, TypeError, "out must be a numpy array, not list"),
    (numpy.empty((2, RATE_SLOTS), dtype=numpy.float32), ValueError,
     "out must be a writeable C-contiguous float64 array"),
    (numpy.empty((RATE_SLOTS, 2)).T, ValueError, "out must be a writeable C-contiguous float64 array"),
    (_read_only((2, RATE_SLOTS)), ValueError, "out must be a writeable C-contiguous float64 array"),
    (numpy.empty((3, RATE_SLOTS)), ValueError, "out has shape (3, 101), the result (2, 101)"),
], ids=["a list", "float32", "not contiguous", "read-only", "another shape"])
def test_an_out_that_cannot_take_the_result_is_refused_with_its_message(out, error, message):
    with pytest.raises(error) as refused:
        bbnrates.rate_all([1.0, 2.0], out=out)
    assert type(refused.value) is error and str(refused.value) == message


def test_an_out_that_overlaps_an_input_is_refused():
    block = numpy.full((4, RATE_SLOTS), 2.0)
    T9 = block.reshape(-1)[:4]  # the temperatures the rates would overwrite as they go
    with pytest.raises(ValueError, match="out shares memory with T9"):
        bbnrates.rate_all(T9, out=block)
    q = numpy.zeros(RATE_SLOTS)
    with pytest.raises(ValueError, match="out shares memory with T9"):
        bbnrates.rate_all_sampled(block.reshape(-1)[200:204], q, out=block)
    # a strided view is copied before the library reads it: no overlap, right values
    assert bbnrates.rate_all(block[:, 0], out=block).tolist() == bbnrates.rate_all([2.0] * 4).tolist()
    same = numpy.empty((2, RATE_SLOTS))
    with pytest.raises(ValueError, match=r"out\[1\] shares memory with out\[0\]"):
        bbnrates.bdf_rates([1.0, 2.0], 1.0, out=(same, same))
    pair = numpy.ones((2, 2, RATE_SLOTS))
    with pytest.raises(ValueError, match=r"out\[0\] shares memory with Tnu9"):
        bbnrates.bdf_rates([1.0, 2.0], pair[0, 0, :2], out=(pair[0], numpy.empty((2, RATE_SLOTS))))
    integrals = numpy.array([1.0, 2.0])
    with pytest.raises(ValueError, match="out shares memory with T9"):
        bbnrates.rate_pn_enu(integrals, 1.0, process=1, out=integrals)
    # disjoint parts of one block are fine, and so is a q that out overwrites:
    # the library reads a copy of the deviates
    vectors = numpy.zeros((2, RATE_SLOTS))
    assert bbnrates.rate_all_sampled([1.0, 2.0], vectors[0], out=vectors).tolist() == \
        bbnrates.rate_all([1.0, 2.0]).tolist()
    halves = numpy.empty((2, 2, RATE_SLOTS))
    bbnrates.bdf_rates([1.0, 2.0], 1.0, out=(halves[0], halves[1]))
    assert halves[0].tolist() == bbnrates.bdf_rates([1.0, 2.0], 1.0)[0].tolist()


def test_no_points_give_empty_results_everywhere():
    q = bbnrates.draw(3, draws=2)
    assert bbnrates.rate_all([]).shape == (0, RATE_SLOTS)
    assert bbnrates.rate_all_sampled([], q).shape == (2, 0, RATE_SLOTS)
    assert bbnrates.rate_all_sampled(numpy.empty((3, 0)), q[0]).shape == (3, 0, RATE_SLOTS)
    assert [a.shape for a in bbnrates.bdf_rates_sampled([], [], q=q)] == [(2, 0, RATE_SLOTS)] * 2
    assert [a.shape for a in bbnrates.bdf_rates([], [])] == [(0, RATE_SLOTS)] * 2
    assert bbnrates.rate_pn(numpy.empty((0, 3)))[0].shape == (0, 3)
    assert bbnrates.rate_pn_sampled([], q=q)[0].shape == (2, 0)
    assert bbnrates.rate_pn_enu([], 1.0, process=2).shape == (0,)


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                    reason="AddressSanitizer's shadow memory needs more address space than "
                    "the limit this test sets")
def test_a_broadcast_beyond_c_int_is_refused_before_anything_is_allocated():
    # 50000 x 50000 points would need 18.6 GiB of temporaries; under a 1 GiB
    # address-space limit only a refusal before any of them gets through
    script = (
        "import resource, numpy, bbnrates\n"
        "resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))\n"
        "rows, columns = numpy.ones((50000, 1)), numpy.ones((1, 50000))\n"
        "for call in (lambda: bbnrates.rate_pn(rows, columns),\n"
        "             lambda: bbnrates.bdf_rates(rows, columns),\n"
        "             lambda: bbnrates.rate_pn_enu(rows, columns, process=1)):\n"
        "    try:\n"
        "        call()\n"
        "    except ValueError as refused:\n"
        "        print(refused)\n"
    )
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    bbnrates.library()
    environment.setdefault("BBNRATES_LIBRARY", bbnrates.library_path())
    run = subprocess.run([sys.executable, "-c", script], env=environment, capture_output=True,
                         text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == [
        f"at most {2**31 - 1} points go to the library in one call, not 2500000000"] * 3


POINT_FORMS = [  # (name, the call at T9 or t): on a number, a one-point array, a batch
    ("rate_pn", lambda T9: bbnrates.rate_pn(T9, 881.5, "high")),
    ("rate_pn_sampled", lambda T9: bbnrates.rate_pn_sampled(T9, 881.5, 0.7)),
    ("rate_pn_sampled q", lambda T9: bbnrates.rate_pn_sampled(T9, q=bbnrates.draw(4))),
    ("rate_all", lambda T9: bbnrates.rate_all(T9, "low")),
    ("rate_all_sampled", lambda T9: bbnrates.rate_all_sampled(T9, bbnrates.draw(4))),
    ("bdf_rates", lambda T9: bbnrates.bdf_rates(T9, T9, 879.4, 2, scale_flags=5, scale=1.3)),
    ("bdf_rates_sampled", lambda T9: bbnrates.bdf_rates_sampled(T9, 2.0, q=bbnrates.draw(4),
                                                                scale_flags=1, scale=0.8)),
    ("rate_pn_enu", lambda T9: bbnrates.rate_pn_enu(T9, 1.5, process=3, n_points=60)),
    ("time", lambda T9: bbnrates.ThermalHistory().time(T9)),
    ("temperature", lambda t: bbnrates.ThermalHistory().temperature(t)),
]


@pytest.mark.parametrize("name, call", POINT_FORMS)
@pytest.mark.parametrize("point", [0.37, 1.16, 2.5, 7.9])
def test_numbers_one_point_arrays_and_batches_give_the_same_bits(name, call, point):
    def parts(result):  # each result of a call, the points on its first axis
        return [numpy.asarray(part).tolist() for part in
                (result if isinstance(result, tuple) else (result,))]

    on_number = parts(call(point))
    assert [part[0] for part in parts(call(numpy.array([point])))] == on_number
    assert [part[1] for part in parts(call(numpy.array([3.0, point, 0.5])))] == on_number


def _read_only(array):
    array.flags.writeable = False
    return array


ONE_POINT_FORMS = [  # one point as a host may hold it; each goes its own route
    ("list", lambda x: [x]),
    ("read-only", lambda x: _read_only(numpy.array([x]))),
    ("strided view", lambda x: numpy.array([x, 9.0, x])[::2][:1]),
    ("float32", lambda x: numpy.array([x], dtype=numpy.float32)),
    ("big-endian", lambda x: numpy.array([x], dtype=">f8")),
    ("1x1", lambda x: numpy.array([[x]])),
]


def _same_results(got, expected):
    got = got if isinstance(got, tuple) else (got,)
    expected = expected if isinstance(expected, tuple) else (expected,)
    assert [(type(g), numpy.shape(g), numpy.asarray(g).tobytes()) for g in got] == \
        [(type(e), numpy.shape(e), numpy.asarray(e).tobytes()) for e in expected]


@pytest.mark.parametrize("name, call", POINT_FORMS)
@pytest.mark.parametrize("form, make", ONE_POINT_FORMS)
def test_every_form_of_one_point_gives_what_a_plain_array_of_it_gives(name, call, form, make):
    point = make(2.5)
    _same_results(call(point), call(numpy.array(point, dtype=numpy.float64)))


@pytest.mark.parametrize("make", [
    lambda q: numpy.repeat(q, 2)[::2],  # not contiguous
    lambda q: _read_only(q.copy()),
    lambda q: q.astype(numpy.float32),
    lambda q: q.tolist(),
])
@pytest.mark.parametrize("call", [
    lambda q: bbnrates.rate_pn_sampled(1.5, q=q),
    lambda q: bbnrates.rate_weak_sampled(q),
    lambda q: bbnrates.rate_all_sampled([1.5], q),
    lambda q: bbnrates.bdf_rates_sampled(1.5, 1.4, q=q),
])
def test_every_form_of_a_deviate_vector_gives_what_a_plain_array_of_it_gives(make, call):
    q = bbnrates.draw(4)
    _same_results(call(make(q)), call(numpy.array(make(q), dtype=numpy.float64)))
    q[40] = math.nan
    with pytest.raises(ValueError, match="q must not be NaN"):
        call(make(q))


@pytest.mark.parametrize("T9", [3.0, [3.0], numpy.array([3.0])])
def test_several_deviate_vectors_at_one_point(T9):
    q = bbnrates.draw(7, draws=3)
    forward, reverse = bbnrates.bdf_rates_sampled(T9, 3.0, q=q)
    one = numpy.ndim(T9) == 1
    assert forward.shape == reverse.shape == (3,) + (1,) * one + (bbnrates.RATE_SLOTS,)
    for k in range(3):
        f, r = bbnrates.bdf_rates_sampled(T9, 3.0, q=q[k])
        assert forward[k].tolist() == f.tolist() and reverse[k].tolist() == r.tolist()


@pytest.mark.parametrize("tau_n", [880, [880.0], numpy.array([880.0]), numpy.float64(880.0)])
def test_a_lifetime_of_any_form_at_one_point(tau_n):
    q = bbnrates.draw(7)
    f, r = bbnrates.bdf_rates_sampled(3.0, 3.0, tau_n, q=q)
    scalar_f, scalar_r = bbnrates.bdf_rates_sampled(3.0, 3.0, 880.0, q=q)
    shape = numpy.shape(tau_n) + (bbnrates.RATE_SLOTS,)
    assert f.shape == r.shape == shape
    assert f.reshape(-1).tolist() == scalar_f.tolist() and r.reshape(-1).tolist() == scalar_r.tolist()
