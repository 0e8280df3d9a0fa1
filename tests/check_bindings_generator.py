#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""scripts/bindings.py on a copy of the source tree: the committed blocks
pass --check; a function added to a header fails --check in the files that
bind it and --write binds it, by the rules of the generator (a const array
intent(in), a written one intent(inout), the newest version node); a name
keeps its node across releases, a released name returns to its node; a
type the generator cannot bind, or an override of an argument that is no
longer there, stops it, naming the function.  Prints one
line per failure.

usage: check_bindings_generator.py SOURCE_DIR"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

COPIED = ["include", "abi", "bench", "VERSION", "exports.txt",
          os.path.join("python", "bbnrates", "_library.py"), os.path.join("fortran", "bbnrates.f90")]
NEW = "void rate_test_added(double q, const double *T9, double *f, int n);\n"


def run(source, root, mode):
    done = subprocess.run([sys.executable, os.path.join(source, "scripts", "bindings.py"), mode, root],
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def edit(root, path, change):
    path = os.path.join(root, path)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(change(text))


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def node_of(root, name):
    node = None
    for line in read(root, "exports.txt").splitlines():
        match = re.fullmatch(r"\[(.+)\]", line.strip())
        node = match.group(1) if match else node
        if line.strip() == name:
            return node
    return None


def declare(text):
    """NEW before the closing extern "C" brace of a header."""
    at = text.rindex('#ifdef __cplusplus\n}')
    return text[:at] + NEW + text[at:]


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source = os.path.abspath(argv[1])
    failures = []

    def expect(condition, what, output=""):
        if not condition:
            failures.append(what + (":\n" + output if output else ""))

    with tempfile.TemporaryDirectory() as root:
        for path in COPIED:
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            if os.path.isdir(os.path.join(source, path)):
                shutil.copytree(os.path.join(source, path), os.path.join(root, path))
            else:
                shutil.copy(os.path.join(source, path), os.path.join(root, path))
        code, output = run(source, root, "--check")
        expect(code == 0, "--check fails on the committed files", output)

        # A new function: the bindings that list every function lack it.
        edit(root, os.path.join("include", "bbnrates", "rates.h"), declare)
        code, output = run(source, root, "--check")
        expect(code == 1, "--check passes without the new function's bindings", output)
        for path in ("_library.py", "bbnrates.f90", "exports.txt"):
            expect(path in output, "--check does not name %s" % path, output)
        expect("library.h" not in output, "--check asks the benchmarks to bind a function they do not call",
               output)
        code, output = run(source, root, "--write")
        code, output = run(source, root, "--check")
        expect(code == 0, "--check fails after --write", output)
        expect('    "rate_test_added": (None, [_double, _double_p, _double_p, _int]),' in
               read(root, os.path.join("python", "bbnrates", "_library.py")), "no ctypes signature of the new function")
        fortran = read(root, os.path.join("fortran", "bbnrates.f90"))
        interface = re.search(r"subroutine rate_test_added\(q, T9, f, n\) bind\(C, name=\"rate_test_added\"\)\n"
                              r"(.*?)end subroutine", fortran, re.S)
        expect(interface is not None, "no Fortran interface of the new function")
        if interface:
            expect(interface.group(1).split("\n")[:-1] == [
                "            import :: c_int, c_double",
                "            real(c_double), value :: q",
                "            real(c_double), intent(in) :: T9(*)",
                "            real(c_double), intent(inout) :: f(*)",
                "            integer(c_int), value :: n"], "the new interface's declarations", interface.group(1))
        expect(node_of(root, "rate_test_added") == "BBNRATES_1.1", "the new name is not in the newest node",
               read(root, "exports.txt"))

        # A benchmark that calls it: the benchmarks' table binds it.
        with open(os.path.join(root, "bench", "added_bench.cpp"), "w", encoding="utf-8") as f:
            f.write("void use() { bench::lib().rate_test_added(0, nullptr, nullptr, 0); }\n")
        code, output = run(source, root, "--check")
        expect(code == 1 and "library.h" in output, "the benchmarks' table lacks a function they call", output)
        run(source, root, "--write")
        expect("    X(rate_test_added)" in read(root, os.path.join("bench", "library.h")),
               "the benchmarks' table does not bind the function they call")

        # The next release: its node is added, the names listed keep theirs,
        # a released name moved by hand returns to its node.
        edit(root, "VERSION", lambda text: "1.2.0\n")
        edit(root, "exports.txt", lambda text: text.replace("\nrate_all\n", "\n").replace(
            "[BBNRATES_1.1]\n", "[BBNRATES_1.1]\nrate_all\n"))
        edit(root, os.path.join("include", "bbnrates", "rates.h"),
             lambda text: declare(text).replace(NEW, NEW.replace("rate_test_added", "rate_test_later"), 1))
        run(source, root, "--write")
        for name, node in (("rate_test_added", "BBNRATES_1.1"), ("rate_test_later", "BBNRATES_1.2"),
                           ("rate_all", "BBNRATES_1.0")):
            expect(node_of(root, name) == node, "%s is in %s, not %s" % (name, node_of(root, name), node),
                   read(root, "exports.txt"))

        # A type without a binding stops the generator, naming it.
        edit(root, os.path.join("include", "bbnrates", "util.h"),
             lambda text: text.replace("double factorial(int n);", "double factorial(int n);\n"
                                       "double rate_test_float(float *x);"))
        code, output = run(source, root, "--write")
        expect(code != 0 and "rate_test_float" in output and "float*" in output,
               "a float* argument is not refused by name", output)
        edit(root, os.path.join("include", "bbnrates", "util.h"),
             lambda text: text.replace("double rate_test_float(float *x);", ""))

        # An argument renamed under its override: the override is refused,
        # not dropped (n_rows would become an array).
        edit(root, os.path.join("include", "bbnrates", "host.h"),
             lambda text: text.replace("int *n_rows,", "int *rows_filled,", 1))
        code, output = run(source, root, "--check")
        expect(code != 0 and "freezeout_run has no argument n_rows" in output,
               "an override of a renamed argument is not refused", output)

    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("the generator binds a new function, keeps the version nodes and refuses what it cannot bind")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
