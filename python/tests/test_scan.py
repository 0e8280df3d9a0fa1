"""The scan's three ways of running: the same 200 draws serially, on a local
pool of two processes and on a local Dask cluster of two worker processes
give the same numbers, to the bit."""

import sys
import unittest
import warnings

import support  # noqa: F401  (puts the package on the path)

from bbnrates import scan

try:
    from dask.distributed import Client, LocalCluster
except ImportError as missing:
    DASK_MISSING = (f"dask.distributed is not installed for {sys.executable} ({missing}); "
                    "on Debian: apt-get install python3-distributed")
else:
    DASK_MISSING = None

DRAWS = dict(samples=200, seed=20240917, tau_n_sigma=0.6, chunk_size=16)


@unittest.skipIf(DASK_MISSING, DASK_MISSING)
class ThreeWays(unittest.TestCase):
    def test_serial_pool_and_dask_cluster_agree_exactly(self):
        serial = scan.run(**DRAWS)
        pooled = scan.run(**DRAWS, processes=2)
        # worker processes of their own, each loading the table itself; the
        # scheduler and the workers listen on the loopback interface only
        with warnings.catch_warnings():
            # the event-loop library's own deprecation notes, not this package's
            warnings.filterwarnings("ignore", category=DeprecationWarning, module="tornado")
            with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                              host="127.0.0.1", dashboard_address=None) as cluster, \
                    Client(cluster) as client:
                clustered = scan.run(**DRAWS, client=client)
                workers = client.run(lambda: __import__("os").getpid())
        self.assertEqual(len(set(workers.values())), 2)
        self.assertEqual(len(serial.Y_p), 200)
        self.assertEqual(pooled.Y_p, serial.Y_p)
        self.assertEqual(clustered.Y_p, serial.Y_p)
        self.assertEqual((pooled.mean, pooled.standard_deviation),
                         (serial.mean, serial.standard_deviation))
        self.assertEqual((clustered.mean, clustered.standard_deviation),
                         (serial.mean, serial.standard_deviation))


if __name__ == "__main__":
    unittest.main()
