#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The passes of one call of each copy's nuclear evaluator lie in one stretch
of the library, in the order they run: check_layout.py LIBRARY NM.

In each copy (isa_NAME) but the portable one, whose code is linked after the
rest of the library unplaced (src/math/isa.h), in address order:
- the passes and rates_one follow one another with no other code between;
- each pair of passes is the recording pass of the three groups of slots,
  12-24, 25-44 and 45-100, then their replays, with nothing between;
- rates_one lies between the pairs of the low and the high variants.
"""
import re
import subprocess
import sys

PASS = re.compile(
    r"SlotGroup<(\d+), \d+>::(record|replay)<(.*)>\(bbn::nuclear::(isa_\w+)::PowersOf")
UNPLACED = {"isa_portable"}
RATES_ONE = re.compile(r"bbn::nuclear::(isa_\w+)::rates_one\(int, double, double\*\)$")
# A pair's name: what it evaluates, over which lanes, into which sink.
LOW = "(bbn::nuclear::Evaluated)2, double, bbn::nuclear::{copy}::IntoFactors<false> "
HIGH = "(bbn::nuclear::Evaluated)2, double, bbn::nuclear::{copy}::IntoFactors<true> "


def code_symbols(library, nm):
    """(address, demangled name) of every function, in address order."""
    out = subprocess.run([nm, "-n", "-C", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tTW":
            symbols.append((int(parts[0], 16), parts[2]))
    return symbols


def placed(name):
    """(copy, item) for a placed function: item is "rates_one" or
    (pair, pass, group); None for any other."""
    m = RATES_ONE.search(name)
    if m:
        return m.group(1), "rates_one"
    m = PASS.search(name)
    if m and "direct" not in name:
        return m.group(4), (m.group(3), m.group(2), int(m.group(1)))
    return None


def check_copy(copy, items):
    """The problems with one copy's placed functions, in address order."""
    problems = []
    pairs = []
    for item in items:
        if item == "rates_one":
            pairs.append("rates_one")
        elif not pairs or pairs[-1] == "rates_one" or pairs[-1][0] != item[0]:
            pairs.append((item[0], [item[1:]]))
        else:
            pairs[-1][1].append(item[1:])
    in_order = [(p, g) for p in ("record", "replay") for g in (12, 25, 45)]
    for pair in pairs:
        if pair != "rates_one" and pair[1] != in_order:
            problems.append(f"{copy}: the passes of <{pair[0]}> are {pair[1]}")
    names = [p if p == "rates_one" else p[0] for p in pairs]
    if len(names) != len(set(names)):
        problems.append(f"{copy}: a pair or rates_one is split: {names[:4]} ...")
    low, high = LOW.format(copy=copy), HIGH.format(copy=copy)
    if "rates_one" in names and low in names and high in names:
        k = names.index("rates_one")
        if not (k > 0 and names[k - 1] == low and k + 1 < len(names) and names[k + 1] == high):
            problems.append(f"{copy}: rates_one is not between the low and high pairs")
    else:
        problems.append(f"{copy}: rates_one or the low or high pair is missing")
    return problems


def main():
    library, nm = sys.argv[1], sys.argv[2]
    runs = {}  # copy -> [(index in address order, item)]
    symbols = code_symbols(library, nm)
    for index, (_, name) in enumerate(symbols):
        found = placed(name)
        if found and found[0] not in UNPLACED:
            runs.setdefault(found[0], []).append((index, found[1]))
    problems = []
    if not runs:
        problems.append("no placed function found")
    for copy, found in sorted(runs.items()):
        first, last = found[0][0], found[-1][0]
        if last - first + 1 != len(found):
            between = [symbols[i][1] for i in range(first, last + 1)
                       if i not in {k for k, _ in found}]
            problems.append(f"{copy}: other code among the passes: {between[:3]}")
        problems += check_copy(copy, [item for _, item in found])
    for problem in problems:
        print(problem)
    print(f"{len(runs)} copies, {sum(len(f) for f in runs.values())} placed functions")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
