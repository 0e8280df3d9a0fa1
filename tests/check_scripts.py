#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""The scripts of scripts/ run as a user runs them, from a folder outside the
tree, with the status and the whole of the messages each case expects:

  check_scripts.py SOURCE_DIR BUILD_DIR GROUP

GROUP is a script's name (freezeout-backgrounds, fuzz, format, deps.sh,
check-suite-run, help-texts, generated-block: the --check and --write of the
scripts of scripts/reference/).  A script whose work costs minutes or installs
packages (fuzz) runs its refusals on a small tree of its own, laid out in a
temporary folder with a scripts/deps.sh that installs nothing and names the
packages asked for on stderr.  Prints
'GROUP: N cases passed' when every case has.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE, BUILD, GROUP = (pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3])
NO_INSTALL = 'bbn_need_packages() { echo "need: $*" >&2; }\nBBN_BUILD_PACKAGES=(cmake make)\n'


def run(argv, cwd, env=None, stdin=subprocess.DEVNULL):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("BBNRATES_")}
    environment.update(env or {})
    return subprocess.run([str(a) for a in argv], cwd=cwd, env=environment, stdin=stdin,
                          capture_output=True, text=True, timeout=600)


def tree(root, files):
    """A small tree under root: {relative path: text}; scripts are copied
    from the checkout when the text is None."""
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if text is None:
            shutil.copy2(SOURCE / name, path)
        else:
            path.write_text(text)
            if text.startswith("#!"):
                path.chmod(0o755)
    return root


class Case:
    def __init__(self, name, argv, status, stdout=None, stderr="", env=None, files=None):
        self.name, self.argv, self.status = name, argv, status
        self.stdout, self.stderr, self.env, self.files = stdout, stderr, env, files

    def check(self, scratch):
        """Problems of this case, an empty list when it passed."""
        root = SOURCE
        if self.files is not None:
            root = tree(scratch / "tree", self.files)
        argv = [a.format(root=root, build=BUILD, scratch=scratch) if isinstance(a, str) else a
                for a in self.argv]
        env = {k: v.format(root=root, build=BUILD, scratch=scratch)
               for k, v in (self.env or {}).items()}
        outside = scratch / "elsewhere"
        outside.mkdir()
        done = run(argv, outside, env)
        problems = []
        if done.returncode != self.status:
            problems.append(f"status {done.returncode}, not {self.status}")
        for stream, want, have in (("stdout", self.stdout, done.stdout),
                                   ("stderr", self.stderr, done.stderr)):
            if want is None:
                continue
            if isinstance(want, re.Pattern):
                if not want.fullmatch(have):
                    problems.append(f"{stream} does not match {want.pattern!r}:\n{have}")
            elif have != want:
                problems.append(f"{stream} is\n{have!r}\nnot\n{want!r}")
        return problems


def backgrounds_cases():
    relative_build = os.path.relpath(BUILD, SOURCE)
    figures = re.compile(r"Y_p, standard history \(N_eff = 3\): +0\.2[0-9]{5}\n"
                         r"Y_p, precise history \(N_eff = 3\.0[0-9]+\): +0\.2[0-9]{5}\n"
                         r"Delta Y_p \(precise - standard\): +\+0\.000[0-9]{3}\n"
                         r"Y_p per extra species, standard: +\+0\.01[0-9]{3}\n"
                         r"Y_p per extra species, precise: +\+0\.01[0-9]{3}\n")
    return [
        # The default tool, BBNRATES_BUILD relative to the tree, run from elsewhere.
        Case("default tool from another folder", [SOURCE / "scripts/freezeout-backgrounds"], 0,
             figures, "", env={"BBNRATES_BUILD": relative_build}),
        Case("a tool that is not there", [SOURCE / "scripts/freezeout-backgrounds",
                                          "{scratch}/no-tool"], 127, "",
             re.compile(r".*/no-tool: No such file or directory\n")),
    ]


def fuzz_cases():
    script = {"scripts/fuzz": None, "scripts/deps.sh": NO_INSTALL}
    target = {"fuzz/one_fuzz.cpp": "", "fuzz/corpus/one/seed": "1"}
    need = "need: cmake make clang libclang-rt-14-dev\n"
    usage = ("usage: scripts/fuzz [SECONDS]   (a whole number of seconds per target, "
             "at least 1)\n")
    return [
        Case("zero seconds", [SOURCE / "scripts/fuzz", "0"], 2, "", usage),
        Case("not a number", [SOURCE / "scripts/fuzz", "1s"], 2, "", usage),
        Case("no targets", ["{root}/scripts/fuzz", "1"], 1, "",
             need + "no fuzz targets (fuzz/*_fuzz.cpp)\n", files=script),
        Case("a target without a corpus", ["{root}/scripts/fuzz", "1"], 1, "",
             need + "fuzz target fuzz/one_fuzz.cpp has no seed corpus fuzz/corpus/one/\n",
             files={**script, "fuzz/one_fuzz.cpp": ""}),
        Case("a target without a dictionary", ["{root}/scripts/fuzz", "1"], 1, "",
             need + "fuzz target fuzz/one_fuzz.cpp has no dictionary fuzz/dictionaries/one.dict\n",
             files={**script, **target}),
    ]


def format_cases():
    script = {"scripts/format": None, "scripts/deps.sh": NO_INSTALL, ".clang-format": None}
    formatted = "int f(int a) { return a; }\n"
    unformatted = "int  f( int a ){return a;}\n"
    git = ["bash", "-c", "cd {root} && git init -q && git add -A && " + "{root}/scripts/format $0 $@"]
    need = "need: clang-format-14\n"
    return [
        Case("formatted files", git + ["--check"], 0, "formatted: 2 files\n", need,
             files={**script, "a.cpp": formatted, "b.h": formatted}),
        Case("an unformatted file", git + ["--check"], 1, "",
             need + "not formatted: b.h\nscripts/format b.h formats them\n",
             files={**script, "a.cpp": formatted, "b.h": unformatted}),
        Case("the file named formatted in place, then checked",
             ["bash", "-c", "cd {root} && git init -q && git add -A && cd / && "
              "{root}/scripts/format b.h && {root}/scripts/format --check b.h"], 0,
             "formatted: 1 files\n", need * 2, files={**script, "b.h": unformatted}),
        Case("a file that is not there", git + ["c.cpp"], 1, "",
             need + "No such file or directory\n", files={**script, "a.cpp": formatted}),
    ]


def deps_cases():
    # A user who is not root is told the command, and nothing is installed.
    not_root = {"bin/id": "#!/bin/sh\necho 1000\n"}
    need = ". {root}/scripts/deps.sh && bbn_need_packages "
    return [
        Case("installed packages", ["bash", "-euc", (need + "bash coreutils && echo ok").replace(
            "{root}", str(SOURCE))], 0, "ok\n", ""),
        Case("a missing package, not as root",
             ["bash", "-euc", need.replace("{root}", str(SOURCE)) +
              "bash bbnrates-no-such-package; echo not reached"], 1, "",
             "missing packages; install them with:\n"
             "  sudo apt-get install -y bbnrates-no-such-package\n",
             env={"PATH": "{root}/bin:" + os.environ["PATH"]}, files=not_root),
    ]


def suite_run_cases():
    check = SOURCE / "scripts/check-suite-run"
    registered = run(["ctest", "--test-dir", BUILD, "-N"], SOURCE).stdout
    total = int(re.search(r"^Total Tests: (\d+)$", registered, re.MULTILINE).group(1))
    first = re.search(r"Test +#\d+: (\S+)", registered).group(1)

    def log(ran, not_run=()):
        text = f"100% tests passed, 0 tests failed out of {ran}\n"
        if not_run:
            text += "\nThe following tests did not run:\n" + "".join(
                f"\t{k + 1:3d} - {name} (Skipped)\n" for k, name in enumerate(not_run))
        return text

    def case(name, text, status, stdout, stderr, selection=()):
        return Case(name, [check, BUILD, "{root}/ctest.log", *selection], status, stdout, stderr,
                    files={"ctest.log": text})

    return [
        Case("no arguments", [check], 2, "", "usage: scripts/check-suite-run BUILD LOG "
             "[SELECTION...]\n"),
        case("no output", "", 1, "", re.compile(
            r"check-suite-run: no test output in .*/ctest\.log: the suite did not run\n")),
        case("no closing line", "Test project x\n", 1, "", re.compile(
            r"check-suite-run: .*/ctest\.log has no closing line of CTest: "
            r"the suite did not finish\n")),
        case("fewer tests than registered", log(total - 1), 1, "",
             f"check-suite-run: {total - 1} tests ran of the {total} registered\n"),
        case("a test that may not skip", log(total, [first]), 1, "",
             f"check-suite-run: did not run, and may not skip: {first}\n"),
        case("a test that may skip", log(total, ["DecimalCommaHost.AnyTest"]), 0,
             f"suite ran: {total} of {total} registered tests, 1 skipped as allowed\n", ""),
        case("a selection", log(1), 0, "suite ran: 1 of 1 registered tests, 0 skipped as allowed\n",
             "", selection=["-R", "^" + re.escape(first) + "$"]),
        case("a selection of no test", log(1), 1, "",
             re.compile(r"check-suite-run: no test is registered in .*\n"),
             selection=["-R", "^no test has this name$"]),
    ]


def help_texts_cases():
    script = SOURCE / "scripts/help-texts"
    tool = BUILD / "tools/bbnrates"
    copies = sorted((SOURCE / "tests/data/help").glob("bbnrates*.txt"))
    files = {f"help/{p.name}": p.read_text() for p in copies}
    changed = dict(files)
    changed["help/bbnrates-rates.txt"] = changed["help/bbnrates-rates.txt"].replace(" FILE", "")
    missing = dict(files)
    del missing["help/bbnrates-history.txt"]
    extra = {**files, "help/bbnrates-gone.txt": "usage: bbnrates gone\n"}
    n = len(copies)

    def case(name, texts, status, stdout, stderr):
        return Case(name, [script, "--check", "--only", "tool", "--tool", tool,
                           "--golden", "{root}/help"], status, stdout, stderr, files=texts)

    return [
        case("as committed", files, 0, f"help-texts: {n} help texts as committed\n", ""),
        case("a text changed", changed, 1, "", re.compile(
            r"--- .*/help/bbnrates-rates\.txt\n\+\+\+ the command's --help\n(.*\n)*"
            rf"help-texts: 1 of {n} help texts differ from the committed ones; "
            r"scripts/help-texts --write rewrites them\n")),
        case("a text missing", missing, 1, "", re.compile(
            r".*/help/bbnrates-history\.txt: missing; the command's help is:\n"
            r"usage: bbnrates history (.*\n)*"
            rf"help-texts: 1 of {n} help texts differ from the committed ones; .*\n")),
        case("a text of no command", extra, 1, "", re.compile(
            r".*/help/bbnrates-gone\.txt: a text of no command\n"
            rf"help-texts: 1 of {n} help texts differ from the committed ones; .*\n")),
        Case("the copies rewritten", ["bash", "-c",
             f"{script} --write --only tool --tool {tool} --golden {{root}}/help >/dev/null && "
             f"{script} --check --only tool --tool {tool} --golden {{root}}/help"], 0,
             f"help-texts: {n} help texts as committed\n", "", files=extra),
    ]


def generated_block_cases():
    # exp_table.py's block in src/math/exp.h, through generated_block.py's
    # --check and --write.
    script = SOURCE / "scripts/reference/exp_table.py"
    text = (SOURCE / "src/math/exp.h").read_text()
    lines = text.split("\n")
    begin = lines.index("// Generated by scripts/reference/exp_table.py (--write to regenerate); "
                        "do not edit.")
    end = lines.index("// End of the block generated by scripts/reference/exp_table.py.")
    changed = list(lines)
    changed[begin + 2] = changed[begin + 2] + " "
    shorter = lines[:end - 1] + lines[end:]
    differs = re.compile(rf".*/exp\.h: line {begin + 3} of the block generated by exp_table\.py "
                         r"differs:\n  have: .* \n  want: .*\n")
    return [
        Case("as committed", [script, "--check", "{root}/exp.h"], 0,
             re.compile(r".*/exp\.h: the block generated by exp_table\.py is current\n"), "",
             files={"exp.h": text}),
        Case("a line changed", [script, "--check", "{root}/exp.h"], 1, "", differs,
             files={"exp.h": "\n".join(changed)}),
        Case("a line missing", [script, "--check", "{root}/exp.h"], 1, "", re.compile(
            rf".*/exp\.h: the block generated by exp_table\.py has {end - begin - 2} lines, "
            rf"the script writes {end - begin - 1}\n"), files={"exp.h": "\n".join(shorter)}),
        Case("no block", [script, "--check", "{root}/exp.h"], 1, "", re.compile(
            r".*/exp\.h: no block generated by exp_table\.py\n"), files={"exp.h": "int x;\n"}),
        # the minimax fit of the cube root's polynomial, which the block's
        # coefficients came from, and its error
        Case("the cube root's fit", [SOURCE / "scripts/reference/cbrt_table.py", "--fit"], 0,
             "0x1.250be83bb5a02p+0, 0x1.047e070a9b9bfp-3, -0x1.ce52d61a485f1p-7, "
             "0x1.54cad8b98f34ap-9, -0x1.509b687227115p-11, 0x1.5e85ba6411e36p-13\n"
             "largest relative error 1.23e-06\n", ""),
        Case("rewritten", ["bash", "-c", f"{script} --write {{root}}/exp.h && "
                           f"{script} --check {{root}}/exp.h"], 0,
             re.compile(r".*/exp\.h: the block generated by exp_table\.py is current\n"), "",
             files={"exp.h": "\n".join(changed)}),
    ]


GROUPS = {"freezeout-backgrounds": backgrounds_cases, "fuzz": fuzz_cases, "format": format_cases,
          "deps.sh": deps_cases, "check-suite-run": suite_run_cases,
          "help-texts": help_texts_cases, "generated-block": generated_block_cases}


def main():
    cases = GROUPS[GROUP]()
    failed = 0
    for case in cases:
        with tempfile.TemporaryDirectory() as scratch:
            problems = case.check(pathlib.Path(scratch))
        if problems:
            failed += 1
            print(f"FAILED {GROUP}: {case.name}:\n  " + "\n  ".join(problems))
    if failed:
        sys.exit(f"{GROUP}: {failed} of {len(cases)} cases failed")
    print(f"{GROUP}: {len(cases)} cases passed")


if __name__ == "__main__":
    main()
