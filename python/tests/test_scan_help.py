# SPDX-License-Identifier: BSD-3-Clause
"""``python3 -m bbnrates.scan``: --help explains every option, and the
options left out take their defaults."""

import pytest

from bbnrates import scan


def test_every_option_is_explained(capsys):
    with pytest.raises(SystemExit) as done:
        scan.main(["--help"])
    assert done.value.code == 0
    text = " ".join(capsys.readouterr().out.split())
    assert text.startswith("usage: python3 -m bbnrates.scan [-h]")
    assert ("Monte Carlo freeze-out: the mean of Y_p and its spread, the standard deviation over "
            "seeded draws of the slot-1 rates and the neutron lifetime (878.4 s +- 0.5 s by "
            "default), which is the uncertainty those give Y_p; the standard error only says how "
            "closely the draws fix the mean.") in text
    for option, explanation in [
        ("file", "thermal-history table (default: the bundled one)"),
        ("--tau-n TAU_N", "s"),
        ("--tau-n-sigma TAU_N_SIGMA", "s"),
        ("--chunk-size CHUNK_SIZE",
         "draws per chunk (default: all here; 4 per worker, at most 5000, on a pool or cluster)"),
        ("--history NAME|FILE",
         "a bundled table, standard (the default) or precise, or the path of a table"),
        ("--jobs JOBS, --threads JOBS", "the library's threads when run here, 0 to 1024 "
         "(default 0: one per processor), as the tool's --jobs"),
        ("--processes PROCESSES", "a local pool of this many processes"),
        ("--scheduler SCHEDULER", "the address of a Dask scheduler"),
    ]:
        assert f"{option} {explanation}" in text, option


def test_the_defaults(capsys):
    assert scan.main(["--samples", "2"]) == 0
    lines = capsys.readouterr().out.splitlines()
    assert lines[1] == ("2 samples of seed 0, varied: slot-1 rates times 1.0006^q or "
                        "0.9994^-q, q ~ N(0, 1); tau_n = 878.4 s + 0.5 s x N(0, 1)")
    assert lines[3] == f"mean Y_p = {scan.shortest(scan.run(2).mean)}"
