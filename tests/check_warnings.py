#!/usr/bin/env python3
"""Every C and C++ source of the project is compiled with the project's
warnings (the build's compile_commands.json), so that its own code is
checked by them; the warnings are given as the target's first options, so a
target may turn one off after them.

usage: check_warnings.py COMPILE_COMMANDS SOURCE_DIR WARNING..."""

import json
import os
import shlex
import sys


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    commands_file, source_dir, warnings = argv[1], os.path.realpath(argv[2]), argv[3:]
    with open(commands_file) as f:
        commands = json.load(f)
    problems, checked = [], 0
    for entry in commands:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not source.startswith(source_dir + os.sep):
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        missing = [warning for warning in warnings if warning not in arguments]
        checked += 1
        if missing:
            problems.append(f"{os.path.relpath(source, source_dir)} is compiled without {' '.join(missing)}")
    for problem in problems:
        print(problem)
    if checked == 0:
        print(f"{commands_file} compiles no source of {source_dir}")
        return 1
    if problems:
        return 1
    print(f"{checked} compilations carry {' '.join(warnings)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
