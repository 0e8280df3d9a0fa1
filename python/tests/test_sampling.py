"""Monte Carlo sampling: the seeded deviates, the sampled rates over arrays,
agreement with the bbnrates tool, and local scans."""

import concurrent.futures
import csv
import io
import math
import os
import re
import subprocess
import unittest

from support import needs_numpy, numpy

import bbnrates
from bbnrates import RATE_SLOTS, scan
from bbnrates import freezeout as fz
from bbnrates.deviates import Stream

TOOL = os.environ.get("BBNRATES_TOOL")
needs_tool = unittest.skipIf(not TOOL, "BBNRATES_TOOL does not name the built bbnrates tool")


def tool(*arguments):
    done = subprocess.run([TOOL, *arguments], capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise AssertionError(f"bbnrates {' '.join(arguments)}: {done.returncode} {done.stderr}")
    return done.stdout


def listed(vectors):
    """Nested lists of whatever the functions return."""
    if numpy is not None:
        return numpy.asarray(vectors).tolist()
    return [list(v) for v in vectors] if isinstance(vectors[0], list) else list(vectors)


class Deviates(unittest.TestCase):
    # (seed, draw, entry, q): the same numbers as the tool's tests
    FIXED = [
        (2024, 0, 0, 2.3886255984108016),
        (2024, 0, 1, 0.48015604640037923),
        (2024, 0, 2, -0.96049862781507866),
        (2024, 0, 3, -0.29192793240238962),
        (2024, 199, 0, -0.53730062719259297),
        (2024, 199, 1, 1.5346473403324912),
        (0, 0, 0, -1.8839083333524405),
        (0, 0, 100, 0.18799806618462711),
    ]

    def test_generator_is_splitmix64(self):
        stream = Stream(0)
        stream.state = 1234567
        self.assertEqual([stream.next() for _ in range(3)],
                         [6457827717110365317, 3203168211198807973, 9817491932198370423])
        self.assertEqual(Stream(2024, 0).state, 10475206250991968183)

    def test_fixed_draws_of_fixed_seeds(self):
        for seed, index, entry, q in self.FIXED:
            with self.subTest(seed=seed, draw=index, entry=entry):
                self.assertEqual(bbnrates.deviates(seed, index)[entry], q)

    def test_a_matrix_is_its_draws_one_by_one(self):
        matrix = listed(bbnrates.draw(2024, draws=3, first=198))
        self.assertEqual(matrix, [bbnrates.deviates(2024, i) for i in (198, 199, 200)])
        self.assertEqual(listed([bbnrates.draw(2024, first=199)])[0][1], 1.5346473403324912)

    def test_seeds_and_indices_are_64_bit_whole_numbers(self):
        self.assertEqual(len(bbnrates.deviates(2**64 - 1, 2**64 - 1)), RATE_SLOTS)
        for seed, index in ((-1, 0), (2**64, 0), (1.5, 0), (0, -2), (True, 0)):
            with self.subTest(seed=seed, index=index), self.assertRaises(ValueError):
                bbnrates.deviates(seed, index)


class SampledRates(unittest.TestCase):
    TEMPERATURES = [0.004, 0.08, 0.9, 1.3, 2.5, 9.9, 47.0]
    # q for every slot, and the variant it gives
    UNIT_DEVIATES = [(1.0, "high"), (-1.0, "low"), (0.0, "central")]

    def test_unit_deviates_are_the_variants(self):
        T9 = self.TEMPERATURES
        for value, variant in self.UNIT_DEVIATES:
            q = [value] * RATE_SLOTS
            with self.subTest(variant=variant):
                self.assertEqual(listed(bbnrates.rate_all_sampled(T9, q)),
                                 listed(bbnrates.rate_all(T9, variant)))
                self.assertEqual(bbnrates.rate_pn_sampled(T9, 879.4, q),
                                 bbnrates.rate_pn(T9, 879.4, variant))
                self.assertEqual(bbnrates.rate_pn_sampled(T9, 879.4, value),
                                 bbnrates.rate_pn(T9, 879.4, variant))
                self.assertEqual(list(bbnrates.rate_weak_sampled(q)),
                                 list(bbnrates.rate_weak(variant)))
                sampled = bbnrates.bdf_rates_sampled(T9, T9, 879.4, q, scale_flags=5, scale=1.7)
                plain = bbnrates.bdf_rates(T9, T9, 879.4, variant, scale_flags=5, scale=1.7)
                self.assertEqual([listed(v) for v in sampled], [listed(v) for v in plain])

    def test_a_matrix_gives_one_result_per_draw(self):
        rows = [[value] * RATE_SLOTS for value, _ in self.UNIT_DEVIATES]
        T9 = [0.5, 3.0]
        vectors = bbnrates.rate_all_sampled(T9, rows)
        forward, reverse = bbnrates.rate_pn_sampled(T9, 880.0, rows)
        for d, (_, variant) in enumerate(self.UNIT_DEVIATES):
            with self.subTest(variant=variant):
                self.assertEqual(listed(vectors[d]), listed(bbnrates.rate_all(T9, variant)))
                self.assertEqual((forward[d], reverse[d]), bbnrates.rate_pn(T9, 880.0, variant))

    def test_slot1_factor_of_the_freezeout_is_the_librarys(self):
        central = bbnrates.rate_pn(2.0, 879.4)
        for q in (0.37, -2.5, 8.5, 1.0, -1.0):
            with self.subTest(q=q):
                factor = fz.slot1_factor(q)
                self.assertEqual(bbnrates.rate_pn_sampled(2.0, 879.4, q),
                                 (factor * central[0], factor * central[1]))

    def test_deviate_vectors_have_a_slot_each(self):
        for bad in ([0.0] * 100, [], [[0.0] * RATE_SLOTS, [0.0] * 5]):
            with self.subTest(length=len(bad)), self.assertRaisesRegex(ValueError, "101"):
                bbnrates.rate_all_sampled(1.0, bad)

    @needs_numpy
    def test_numpy_draws_give_a_draws_axis(self):
        q = bbnrates.draw(5, draws=4)
        grid = numpy.array([[0.3, 1.0], [2.0, 8.0]])
        vectors = bbnrates.rate_all_sampled(grid, q)
        self.assertEqual(vectors.shape, (4, 2, 2, RATE_SLOTS))
        self.assertEqual(vectors[2, 1, 0].tolist(),
                         listed(bbnrates.rate_all_sampled(2.0, list(q[2]))))
        forward, _ = bbnrates.bdf_rates_sampled(grid, grid, 879.4, q)
        self.assertEqual(forward.shape, (4, 2, 2, RATE_SLOTS))


@needs_tool
class AgreesWithTheTool(unittest.TestCase):
    def test_draw_of_a_seed_gives_the_tools_rates(self):
        text = tool("rates", "--T9", "0.5,2", "--draw", "2024", "--tau-n", "880", "--format", "csv")
        rows = list(csv.reader(io.StringIO(text)))
        q = bbnrates.deviates(2024, 0)
        self.assertEqual(len(rows), 3)
        for row in rows[1:]:
            T9 = float(row[0])
            forward, reverse = bbnrates.rate_pn_sampled(T9, 880.0, q)
            vector = list(bbnrates.rate_weak_sampled(q))[:12] + list(
                bbnrates.rate_all_sampled(T9, q))[12:]
            want = [T9, forward, reverse] + vector[2:]
            self.assertEqual([float(cell) for cell in row], want)

    def test_monte_carlo_freezeout_gives_the_tools_mean_and_spread(self):
        table = bbnrates.bundled_table()
        printed = tool("freezeout", table, "--samples", "30", "--seed", "7", "--tau-n-sigma", "0.6")
        result = scan.run(30, seed=7, tau_n_sigma=0.6, path=table)
        mean = float(re.search(r"^mean Y_p = (\S+)$", printed, re.M).group(1))
        deviation = float(re.search(r"^standard deviation of Y_p = (\S+)$", printed, re.M).group(1))
        self.assertLess(abs(result.mean / mean - 1.0), 1e-12)
        self.assertLess(abs(result.standard_deviation / deviation - 1.0), 1e-12)
        self.assertEqual(scan.report(result, table, 7, 879.4, 0.6).splitlines()[:2],
                         printed.splitlines()[:2])


class LocalScans(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.serial = scan.run(24, seed=5, tau_n_sigma=0.4, chunk_size=5)

    def test_pool_and_threads_give_the_serial_numbers(self):
        pooled = scan.run(24, seed=5, tau_n_sigma=0.4, chunk_size=5, processes=2)
        with concurrent.futures.ThreadPoolExecutor(3) as threads:
            threaded = scan.run(24, seed=5, tau_n_sigma=0.4, chunk_size=7, executor=threads)
        self.assertEqual(pooled, self.serial)
        self.assertEqual(threaded, self.serial)

    def test_a_sample_depends_on_its_index_alone(self):
        later = scan.run(4, seed=5, tau_n_sigma=0.4, first=20, chunk_size=3)
        self.assertEqual(later.Y_p, self.serial.Y_p[20:])
        self.assertEqual(later.first, 20)

    def test_mean_and_spread(self):
        mean = math.fsum(self.serial.Y_p) / 24
        spread = math.sqrt(math.fsum((y - mean) ** 2 for y in self.serial.Y_p) / 23)
        self.assertAlmostEqual(self.serial.mean / mean, 1.0, places=14)
        self.assertAlmostEqual(self.serial.standard_deviation / spread, 1.0, places=12)
        self.assertTrue(0.245 < self.serial.mean < 0.26)

    def test_refused_arguments(self):
        cases = [
            ({"samples": 0}, "samples"),
            ({"samples": 3, "tau_n_sigma": 88.0}, "tau_n / 10"),
            ({"samples": 3, "processes": 2, "executor": object()}, "at most one"),
            ({"samples": 3, "seed": -4}, "seed"),
            ({"samples": 3, "first": -1}, "index"),
            ({"samples": 3, "chunk_size": 0}, "chunk_size"),
        ]
        for arguments, message in cases:
            with self.subTest(**{k: str(v) for k, v in arguments.items()}):
                with self.assertRaisesRegex(ValueError, re.escape(message)):
                    scan.run(**arguments)


if __name__ == "__main__":
    unittest.main()
