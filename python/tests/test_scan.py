"""The scan's ways of running: the same 200 draws serially, on a local pool
of two processes and on a local Dask cluster of two worker processes give
the same numbers, to the bit; and the module runs from the shell."""

import os
import subprocess
import sys
import warnings

import pytest

from support import REPOSITORY

from bbnrates import scan

DRAWS = dict(samples=200, seed=20240917, tau_n_sigma=0.6, chunk_size=16)


def test_serial_pool_and_dask_cluster_agree_exactly():
    distributed = pytest.importorskip("dask.distributed")
    serial = scan.run(**DRAWS)
    pooled = scan.run(**DRAWS, processes=2)
    # worker processes of their own, each loading the table itself; the
    # scheduler and the workers listen on the loopback interface only
    with warnings.catch_warnings():
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="tornado")
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            clustered = scan.run(**DRAWS, client=client)
            workers = client.run(lambda: __import__("os").getpid())
    assert len(set(workers.values())) == 2
    assert len(serial.Y_p) == 200
    for other in (pooled, clustered):
        assert other.Y_p.tolist() == serial.Y_p.tolist()
        assert other[2:] == serial[2:]


def test_module_runs_from_the_shell_without_warnings():
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    run = subprocess.run([sys.executable, "-W", "error", "-m", "bbnrates.scan", "--samples", "20",
                          "--seed", "7", "--tau-n-sigma", "0.6", "--threads", "2"],
                         env=environment, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stderr == ""
    expected = scan.run(20, seed=7, tau_n_sigma=0.6)
    assert f"mean Y_p = {scan.shortest(expected.mean)}" in run.stdout.splitlines()


def test_module_blames_the_argument_it_refuses():
    environment = dict(os.environ, PYTHONPATH=os.path.join(REPOSITORY, "python"))
    run = subprocess.run([sys.executable, "-m", "bbnrates.scan", "--samples", "3", "--tau-n", "nan"],
                         env=environment, capture_output=True, text=True, timeout=120)
    assert run.returncode == 2
    assert run.stderr == "python3 -m bbnrates.scan: tau_n must be finite and positive, not nan s\n"
