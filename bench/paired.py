#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The ratio B/A of each benchmark of a paired run (bench/library.h): the
JSON that a program wrote with --paired=A.so,B.so and
--benchmark_repetitions=N, the repetitions interleaved.

    bench/paired.py RUN.json [RUN.json ...] [--limit 1.03]

For each benchmark: the median time of each side over its repetitions, and
B/A of the medians and of the fastest runs.  The floors (the programs' own
code, the same on both sides) come first: their spread is that of the
measurement itself.  With --limit, exits 1 when a benchmark that is no
floor has both ratios above the limit."""

import argparse
import collections
import json
import statistics
import sys


def sides(paths):
    times = collections.defaultdict(lambda: {"A": [], "B": []})
    for path in paths:
        with open(path) as f:
            run = json.load(f)
        for b in run["benchmarks"]:
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            side, _, name = b["run_name"].partition("/")
            if side in ("A", "B"):
                times[name][side].append(b["real_time"])
    return {name: t for name, t in times.items() if t["A"] and t["B"]}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("runs", nargs="+")
    parser.add_argument("--limit", type=float)
    args = parser.parse_args(argv)
    rows = []
    for name, t in sides(args.runs).items():
        median = statistics.median(t["B"]) / statistics.median(t["A"])
        fastest = min(t["B"]) / min(t["A"])
        rows.append(("floor" in name, name, median, fastest, min(len(t["A"]), len(t["B"]))))
    if not rows:
        sys.exit("no paired benchmarks in " + ", ".join(args.runs))
    rows.sort(key=lambda r: (not r[0], -max(r[2], r[3])))
    print(f"{'B/A':58s} {'medians':>8s} {'fastest':>8s} {'runs':>5s}")
    over = []
    for floor, name, median, fastest, n in rows:
        above = args.limit is not None and not floor and min(median, fastest) > args.limit
        if above:
            over.append(name)
        print(f"{name:58s} {median:8.3f} {fastest:8.3f} {n:5d}"
              + ("   (floor)" if floor else "") + ("   (above the limit)" if above else ""))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
