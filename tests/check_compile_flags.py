#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Every C and C++ source of the project is compiled with the project's
warnings and at least its language standard, C++ without GNU extensions
(the build's compile_commands.json): its own code is checked by the
warnings, and keeps to the standards any compiler of them builds.  Every
object of the given targets (the library's, the tool's) is compiled with
the flags that give the same bits on every build (no fused multiply-adds,
no errno from the maths).

usage: check_compile_flags.py COMPILE_COMMANDS SOURCE_DIR CXX_STANDARD C_STANDARD
           WARNING... [--library TARGET... --same-bits FLAG...]
       (CXX_STANDARD, C_STANDARD: e.g. 17 11)"""

import json
import os
import re
import shlex
import sys


def year(standard):
    """'-std=c++17' -> ('c', 2017); '-std=gnu11' -> ('gnu', 2011)."""
    match = re.fullmatch(r"-std=(c|gnu)(?:\+\+)?(\d\d)", standard)
    if not match:
        return None, 0
    two = int(match.group(2))
    return match.group(1), (1900 if two > 50 else 2000) + two


def main(argv):
    if len(argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    commands_file, source_dir = argv[1], os.path.realpath(argv[2])
    # the least standard, and whether GNU extensions are allowed
    standards = {".cpp": (2000 + int(argv[3]), False), ".c": (2000 + int(argv[4]), True)}
    warnings, library, same_bits = argv[5:], [], []
    if "--library" in warnings:
        at = warnings.index("--library")
        warnings, rest = warnings[:at], warnings[at + 1:]
        if "--same-bits" not in rest:
            print(__doc__, file=sys.stderr)
            return 2
        library = rest[:rest.index("--same-bits")]
        same_bits = rest[rest.index("--same-bits") + 1:]
    # The project's warnings are at least these: a list that lost them would
    # check nothing.
    least_warnings = ["-Wall", "-Wextra"]
    lost = [warning for warning in least_warnings if warning not in warnings]
    if lost:
        print(f"the project's warnings {warnings} lack {' '.join(lost)}", file=sys.stderr)
        return 1
    library_objects = 0
    with open(commands_file) as f:
        commands = json.load(f)
    problems, checked = [], 0
    for entry in commands:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not source.startswith(source_dir + os.sep):
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        name = os.path.relpath(source, source_dir)
        checked += 1
        missing = [warning for warning in warnings if warning not in arguments]
        if missing:
            problems.append(f"{name} is compiled without {' '.join(missing)}")
        output = arguments[arguments.index("-o") + 1] if "-o" in arguments else ""
        into = [target for target in library if f"CMakeFiles/{target}.dir/" in output]
        if into:
            library_objects += 1
            missing = [flag for flag in same_bits if flag not in arguments]
            if missing:
                problems.append(f"{name} is compiled into {into[0]} without {' '.join(missing)}")
        least, gnu = standards.get(os.path.splitext(source)[1], (0, True))
        chosen = [argument for argument in arguments if argument.startswith("-std=")]
        dialect, chosen_year = year(chosen[-1]) if chosen else (None, 0)
        if least and (chosen_year < least or dialect == "gnu" and not gnu):
            problems.append(f"{name} is compiled with {chosen[-1] if chosen else 'no -std'}, "
                            f"not the standard of {least} or later{'' if gnu else ' without GNU extensions'}")
    for problem in problems:
        print(problem)
    if checked == 0 or library and library_objects == 0:
        print(f"{commands_file} compiles no source of {source_dir} or of {' '.join(library)}")
        return 1
    if problems:
        return 1
    print(f"{checked} compilations carry {' '.join(warnings)} and their standard")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
