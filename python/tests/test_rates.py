"""The rate functions: the published figures, agreement with direct calls of
the library, and the number, list and numpy forms of the arguments."""

import ctypes
import math
import unittest

from support import assert_printed, needs_numpy, numpy

import bbnrates
from bbnrates import RATE_SLOTS, library


def direct_rate_all(variant, T9):
    """rate_all called straight through ctypes, one temperature."""
    f = (ctypes.c_double * RATE_SLOTS)()
    library().rate_all(variant, f, T9)
    return list(f)


def direct_rate_pn(variant, T9, tau_n):
    f = (ctypes.c_double * RATE_SLOTS)()
    r = (ctypes.c_double * RATE_SLOTS)()
    library().rate_pn(variant, f, r, T9, T9, tau_n)
    return f[1], r[1]


class NeutronProtonRates(unittest.TestCase):
    # (T9, tau_n, forward, reverse) as published for the fitted rates
    FIGURES = [
        (1.0, 880.0, "0.0011472", "0"),
        (2.0, 880.0, "0.0016702", "7.2368e-07"),
    ]

    def test_published_figures(self):
        for T9, tau_n, forward, reverse in self.FIGURES:
            with self.subTest(T9=T9):
                f, r = bbnrates.rate_pn(T9, tau_n)
                assert_printed(self, f, forward)
                assert_printed(self, r, reverse)

    def test_reverse_rate_is_zero_up_to_the_cut_off(self):
        cut_off = 5.929862032115561 / 5.10998997931
        for variant in ("central", "high", "low"):
            below = bbnrates.rate_pn([0.5, 1.0, cut_off * (1 - 1e-9)], 880.0, variant)[1]
            self.assertEqual(below, [0.0, 0.0, 0.0])
            self.assertGreater(bbnrates.rate_pn(cut_off * (1 + 1e-9), 880.0, variant)[1], 0.0)

    def test_variants_scale_both_rates(self):
        central = bbnrates.rate_pn(2.0, 879.4)
        for variant, factor in (("high", 1.0006), (1, 1.0006), ("low", 0.9994), (2, 0.9994),
                                (3, 1.0), (-1, 1.0)):
            with self.subTest(variant=variant):
                self.assertEqual(bbnrates.rate_pn(2.0, 879.4, variant),
                                 (central[0] * factor, central[1] * factor))

    def test_agrees_with_the_library_and_ignores_tnu9(self):
        temperatures = [0.05, 1.0, 1.5, 3.0, 30.0]
        forward, reverse = bbnrates.rate_pn(temperatures, 879.4, "high", Tnu9=[7.0] * 5)
        expected = [direct_rate_pn(1, T9, 879.4) for T9 in temperatures]
        self.assertEqual(list(zip(forward, reverse)), expected)


class DecayRates(unittest.TestCase):
    def test_published_figures_by_slot(self):
        cases = [
            ("central", 4, 34.3),
            ("high", 2, 1.79031846945195e-09),
            ("high", 3, 8.27),
            ("low", 2, 1.77250435532805e-09),
            ("low", 3, 0.08269999999999998),
            ("low", 4, 3.429999999999999),
        ]
        for variant, slot, value in cases:
            with self.subTest(variant=variant, slot=slot):
                self.assertEqual(bbnrates.rate_weak(variant)[slot], value)

    def test_only_the_decay_slots_are_filled(self):
        vector = list(bbnrates.rate_weak())
        self.assertEqual(len(vector), RATE_SLOTS)
        self.assertTrue(all(vector[slot] > 0.0 for slot in bbnrates.DECAY_SLOTS))
        self.assertEqual(vector[:2] + vector[12:], [0.0] * (RATE_SLOTS - 10))


class NuclearRates(unittest.TestCase):
    # (slot, T9, central rate as published)
    CENTRAL_FIGURES = [
        (15, 0.3, "5100.0"),
        (13, 1.0, "1317.38"),  # 66.2 (1 + 18.9 T9)
        (26, 2.5, "807.406"),
        (30, 3.0, "3.40249e8"),
        (31, 2.5, "1.55167e8"),
        (19, 10.0, "6.98e7"),
        (27, 100.0, "1.065e4"),
    ]
    # (slot, T9, hi_dev, lo_dev): high = R (1 + hi_dev), low = R (1 + lo_dev)
    DEVIATION_FIGURES = [
        (26, 3.0, "0.16077", "-0.16042"),
        (30, 2.5, "0.013703", "-0.014108"),
        (31, 5.0, "0.0058474", "-0.0072875"),
        (16, 4.0, "0.00216", "-0.00216"),
    ]

    def test_published_central_figures(self):
        for slot, T9, printed in self.CENTRAL_FIGURES:
            with self.subTest(slot=slot, T9=T9):
                assert_printed(self, bbnrates.rate_all(T9)[slot], printed)

    def test_published_deviations(self):
        for slot, T9, hi_dev, lo_dev in self.DEVIATION_FIGURES:
            with self.subTest(slot=slot, T9=T9):
                central = bbnrates.rate_all(T9)[slot]
                assert_printed(self, bbnrates.rate_all(T9, "high")[slot] / central - 1.0, hi_dev)
                assert_printed(self, bbnrates.rate_all(T9, "low")[slot] / central - 1.0, lo_dev)

    def test_rates_beyond_their_range_are_zero_in_every_variant(self):
        for slot, T9 in ((19, 10.5), (27, 101.0), (20, 0.001), (32, 20.0)):
            for variant in ("central", "high", "low"):
                with self.subTest(slot=slot, T9=T9, variant=variant):
                    self.assertEqual(bbnrates.rate_all(T9, variant)[slot], 0.0)

    def test_many_temperatures_agree_with_one_call_each(self):
        # one batched call underneath: every vector must land in its own row
        temperatures = [0.003, 0.05, 0.7, 1.5, 2.5, 9.0, 10.0, 47.0, 100.0]
        for code, variant in enumerate(("central", "high", "low")):
            with self.subTest(variant=variant):
                vectors = bbnrates.rate_all(temperatures, variant)
                self.assertEqual(len(vectors), len(temperatures))
                for T9, vector in zip(temperatures, vectors):
                    self.assertEqual(list(vector), direct_rate_all(code, T9))
                    self.assertEqual(list(vector[:12]), [0.0] * 12)

    def test_scalar_is_one_vector_and_empty_gives_nothing(self):
        self.assertEqual(list(bbnrates.rate_all(0.8)), list(bbnrates.rate_all([0.8])[0]))
        self.assertEqual(bbnrates.rate_all([]), [])


class PerStepRates(unittest.TestCase):
    def test_is_slot_1_beside_the_nuclear_rates(self):
        f, r = bbnrates.bdf_rates([0.5, 2.0], [0.4, 1.9], 879.4, "low")
        for i, T9 in enumerate((0.5, 2.0)):
            self.assertEqual((f[i][1], r[i][1]), direct_rate_pn(2, T9, 879.4))
            self.assertEqual(list(f[i][12:]), direct_rate_all(2, T9)[12:])
            self.assertEqual(list(f[i][:1]) + list(f[i][2:12]), [0.0] * 11)
            self.assertEqual(list(r[i][:1]) + list(r[i][2:]), [0.0] * 100)

    def test_rescaling_bits(self):
        T9, scale = 3.0, 2.0
        f, r = bbnrates.bdf_rates(T9, T9, 880.0, scale_flags=bbnrates.BDF_SCALE_NP, scale=scale)
        forward, reverse = bbnrates.rate_pn(T9 / scale, 880.0)
        self.assertEqual((f[1], r[1]), (forward * scale, reverse * scale))

        f, _ = bbnrates.bdf_rates(T9, T9, 880.0, scale_flags=bbnrates.BDF_SCALE_NUCLEAR, scale=scale)
        self.assertEqual(list(f[12:]), [v / 4.0 for v in direct_rate_all(0, T9 / scale)[12:]])

        plain = bbnrates.bdf_rates(T9, T9, 880.0)
        decay_bit = bbnrates.bdf_rates(T9, T9, 880.0, scale_flags=bbnrates.BDF_SCALE_DECAY, scale=scale)
        self.assertEqual([list(v) for v in decay_bit], [list(v) for v in plain])


class IntegratedNeutronProtonRates(unittest.TestCase):
    # (T9, Tnu9, the four processes' integrals on 100 points)
    FIGURES = [
        (1.0, 1.0, ("1.679521597", "0.003981516734", "1.252989956e-09", "4.785737958e-07")),
        (10.0, 9.0, ("381.5771568", "585.2321456", "69.50449455", "130.9307034")),
    ]

    def test_published_figures(self):
        for T9, Tnu9, integrals in self.FIGURES:
            for process, printed in zip(bbnrates.rates.NP_PROCESSES, integrals):
                with self.subTest(T9=T9, process=process):
                    assert_printed(self, bbnrates.rate_pn_enu(process, T9, Tnu9), printed)

    def test_agrees_with_the_library(self):
        lib = library()
        values = bbnrates.rate_pn_enu(3, [0.5, 2.0, 8.0], 1.5, n_points=40, energy_offset=0.1)
        self.assertEqual(values, [lib.rate_pn_enu(3, 40, T9, 1.5, 0.1) for T9 in (0.5, 2.0, 8.0)])

    def test_point_counts_below_one(self):
        self.assertTrue(math.isnan(bbnrates.rate_pn_enu(1, 1.0, 1.0, n_points=0)))
        self.assertEqual(bbnrates.rate_pn_enu(1, 1.0, 1.0, n_points=-3), 0.0)
        # with no points nothing is evaluated, so no process is refused
        self.assertTrue(math.isnan(bbnrates.rate_pn_enu(7, 1.0, 1.0, n_points=0)))

    def test_unknown_process_raises_with_the_library_message(self):
        for process in (0, 5, -1):
            with self.subTest(process=process):
                with self.assertRaises(ValueError) as caught:
                    bbnrates.rate_pn_enu(process, [1.0, 2.0], 1.0)
                self.assertEqual(str(caught.exception),
                                 "ERROR  : Unknown n <--> p beta reaction type.")


class Arguments(unittest.TestCase):
    def test_variant_names(self):
        self.assertEqual(bbnrates.rates.variant_code("high"), bbnrates.HIGH)
        for bad in ("medium", 1.5, True):
            with self.subTest(variant=bad), self.assertRaises(ValueError):
                bbnrates.rate_all(1.0, bad)

    def test_temperatures_of_different_lengths_are_refused(self):
        with self.assertRaisesRegex(ValueError, "shapes differ"):
            bbnrates.rate_pn_enu(1, [1.0, 2.0], [1.0, 2.0, 3.0])

    def test_a_number_beside_a_sequence_is_repeated(self):
        self.assertEqual(bbnrates.rate_pn_enu(2, 1.0, [1.0, 2.0]),
                         [bbnrates.rate_pn_enu(2, 1.0, 1.0), bbnrates.rate_pn_enu(2, 1.0, 2.0)])


@needs_numpy
class NumpyArrays(unittest.TestCase):
    TEMPERATURES = [0.01, 0.2, 1.0, 2.5, 9.0]

    def test_same_numbers_as_lists(self):
        array = numpy.array(self.TEMPERATURES)
        cases = [
            ("rate_all", lambda T9: bbnrates.rate_all(T9, "high")),
            ("rate_pn", lambda T9: bbnrates.rate_pn(T9, 879.4)),
            ("rate_pn_enu", lambda T9: bbnrates.rate_pn_enu(4, T9, T9)),
            ("bdf_rates", lambda T9: bbnrates.bdf_rates(T9, T9, 879.4, scale_flags=5, scale=1.3)),
        ]
        for name, function in cases:
            with self.subTest(function=name):
                from_array = function(array)
                from_list = function(list(self.TEMPERATURES))
                self.assertIsInstance(numpy.asarray(from_array), numpy.ndarray)
                self.assertEqual(numpy.asarray(from_array).tolist(), numpy.asarray(from_list).tolist())

    def test_shape_is_kept_and_a_vector_axis_added(self):
        grid = numpy.array(self.TEMPERATURES[:4]).reshape(2, 2)
        vectors = bbnrates.rate_all(grid)
        self.assertEqual(vectors.shape, (2, 2, RATE_SLOTS))
        self.assertEqual(vectors[1, 0].tolist(), direct_rate_all(0, grid[1, 0]))
        forward, reverse = bbnrates.rate_pn(grid, 880.0)
        self.assertEqual((forward.shape, reverse.shape), ((2, 2), (2, 2)))

    def test_strided_and_integer_arrays_are_read_by_value(self):
        strided = numpy.array(self.TEMPERATURES)[::2]
        self.assertEqual(bbnrates.rate_all(strided).tolist(), bbnrates.rate_all([0.01, 1.0, 9.0]))
        self.assertEqual(bbnrates.rate_all(numpy.array([1, 2])).tolist(), bbnrates.rate_all([1.0, 2.0]))


if __name__ == "__main__":
    unittest.main()
