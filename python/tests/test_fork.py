# SPDX-License-Identifier: BSD-3-Clause
"""A process forked while another thread holds the table's lock (during a
long Monte Carlo call, say) can use the table in the child: the child does
not wait for a thread it does not have."""

import os
import threading
import time

import pytest

import bbnrates
from bbnrates import history as hist

WAIT = 60  # s the parent gives a child that does not end


def child_status(pid):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.05)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    return "blocked"


@pytest.mark.parametrize("table_of_the_child", ["the parent's", "another"])
def test_a_child_forked_while_the_lock_is_held_uses_the_table(tmp_path, table_of_the_child):
    history = bbnrates.ThermalHistory()
    expected = history.time(1.0)
    other = tmp_path / "copy.txt"
    other.write_bytes(open(history.path, "rb").read())
    holding, release = threading.Event(), threading.Event()

    def hold():
        with hist._table_lock:
            holding.set()
            release.wait()

    holder = threading.Thread(target=hold)
    holder.start()
    holding.wait()
    try:
        pid = os.fork()
        if pid == 0:  # the child: no pytest from here on, only its status
            status = 1
            try:
                used = history if table_of_the_child == "the parent's" else bbnrates.ThermalHistory(
                    str(other))
                status = 0 if used.time(1.0) == expected and history.time(1.0) == expected else 2
            finally:
                os._exit(status)
    finally:
        release.set()
        holder.join()
    assert child_status(pid) == 0
    assert history.time(1.0) == expected
