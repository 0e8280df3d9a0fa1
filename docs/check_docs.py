#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Checks that the reference pages and the man page say what the tree does.

    check_docs.py man-page --cmake CMAKE --build DIR [--config C] --scratch DIR
                           --mandir FULL_MANDIR --bindir FULL_BINDIR --tool TOOL
                           --version VERSION
        installs the build tree under the scratch folder as DESTDIR; the page
        must be there as man1/bbnrates.1, render under `man -l` without a
        warning, be the one `man bbnrates` finds with the installed tool on
        PATH, name the project's version, and document every command and
        option of the tool
    check_docs.py tool-page --page docs/tool.md --tool TOOL
        the tool's page documents every command and option, each command in
        its own section
    check_docs.py c-api --page docs/c-api.md --exports exports.txt --include DIR
        the C page has a table row for every exported name and for every
        constant of the public headers
    check_docs.py version --root DIR --tool TOOL
        the one line of VERSION is the version the tool prints, the Python
        package's, CITATION.cff's, the newest release of CHANGELOG.md, and every version the
        README, the pages and the man page name as bbnrates's or the
        library file's

Each check prints what is missing or wrong and exits with 1, or exits with 0.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

OPTION = re.compile(r"--[A-Za-z0-9][A-Za-z0-9-]*")
# an option a --help text lists: at the start of a line indented by two blanks
# (deeper lines continue a description and may name other commands' options)
LISTED_IN_HELP = re.compile(r"^  (--[A-Za-z0-9][A-Za-z0-9-]*)", re.MULTILINE)


def fail(lines):
    for line in lines:
        print(line, file=sys.stderr)
    sys.exit(1)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def tool_help(tool, *command):
    """The --help text of the tool or of one of its commands."""
    result = run([tool, *command, "--help"])
    if result.returncode != 0:
        fail([f"{' '.join([tool, *command, '--help'])} exited with {result.returncode}", result.stderr])
    return result.stdout


def tool_commands(tool):
    """{command: set of its options} and the options of the tool itself, from --help."""
    top = tool_help(tool)
    # commands are listed as "  name   summary"; everything else is prose
    names = re.findall(r"^  ([a-z][a-z0-9-]*)  +\S", top, re.MULTILINE)
    if not names:
        fail([f"no commands found in '{tool} --help':", top])
    commands = {name: set(LISTED_IN_HELP.findall(tool_help(tool, name))) for name in names}
    # the tool's own options may be named in its prose ('bbnrates --version')
    return commands, set(OPTION.findall(top))


def check_sections(page_name, text, section_start, listed_option, commands, top_options):
    """Every command has a section of the page holding all of its options, and
    every option a section lists as its own is one the command has.

    section_start matches the first line of a command's section (group 1 the
    command); a section runs to the start of the next one.  listed_option
    matches an option that a section documents (group 1)."""
    starts = [(m.start(), m.group(1)) for m in section_start.finditer(text)]
    sections = {}
    for (begin, name), (end, _) in zip(starts, starts[1:] + [(len(text), None)]):
        sections.setdefault(name, "")
        sections[name] += text[begin:end]
    problems = []
    for name, options in sorted(commands.items()):
        if name not in sections:
            problems.append(f"{page_name}: no section for the command '{name}'")
            continue
        section = sections[name]
        # --help is common to every command and documented once
        for option in sorted(options - {"--help"}):
            if not re.search(re.escape(option) + r"(?![A-Za-z0-9-])", section):
                problems.append(f"{page_name}: '{name}' does not document {option}")
        for option in sorted(set(listed_option.findall(section)) - options):
            problems.append(f"{page_name}: '{name}' documents {option}, which the tool does not have")
    for name in sorted(set(sections) - set(commands)):
        problems.append(f"{page_name}: a section for '{name}', which is not a command of the tool")
    return problems + undocumented(page_name, text, top_options | {"--help"})


def undocumented(page_name, text, options):
    return [
        f"{page_name}: the tool's option {option} is not documented"
        for option in sorted(options)
        if not re.search(re.escape(option) + r"(?![A-Za-z0-9-])", text)
    ]


def check_man_page(args):
    destdir = os.path.join(args.scratch, "destdir")
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(destdir)
    install = [args.cmake, "--install", args.build]
    if args.config:
        install += ["--config", args.config]
    result = run(install, env=dict(os.environ, DESTDIR=destdir))
    if result.returncode != 0:
        fail(["installing under DESTDIR failed:", result.stdout, result.stderr])
    page = destdir + os.path.join(args.mandir, "man1", "bbnrates.1")
    if not os.path.isfile(page):
        fail([f"not installed: {page}"])

    env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat")
    rendered = run(["man", "--warnings", "-l", page], env=env)
    if rendered.returncode != 0 or rendered.stderr or not rendered.stdout:
        fail([f"man -l {page} exited with {rendered.returncode}:", rendered.stderr])

    # `man bbnrates` with the installed tool on PATH finds the installed page
    env.pop("MANPATH", None)
    env["PATH"] = destdir + args.bindir + os.pathsep + env.get("PATH", "")
    found = run(["man", "-w", "bbnrates"], env=env)
    if found.returncode != 0 or os.path.realpath(found.stdout.strip()) != os.path.realpath(page):
        fail([f"man -w bbnrates found {found.stdout.strip()!r}, not {page}", found.stderr])

    commands, top_options = tool_commands(args.tool)
    text = rendered.stdout
    problems = []
    if not re.search(rf"^bbnrates {re.escape(args.version)}\s", text, re.MULTILINE):
        problems.append(f"bbnrates(1): the footer does not name version {args.version}")
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "EXIT STATUS", "EXAMPLES"):
        if not re.search(rf"^{heading}$", text, re.MULTILINE):
            problems.append(f"bbnrates(1): no section {heading}")
    # the sections end where the next section heading begins
    commands_part = re.search(r"^COMMANDS$(.*?)^\S", text, re.MULTILINE | re.DOTALL)
    problems += check_sections(
        "bbnrates(1)",
        commands_part.group(1) if commands_part else "",
        re.compile(r"^   ([a-z][a-z0-9-]*)\b", re.MULTILINE),
        re.compile(r"^       (--[A-Za-z0-9][A-Za-z0-9-]*)", re.MULTILINE),
        commands,
        set(),
    )
    problems += undocumented("bbnrates(1)", text, top_options | {"--help"})
    if problems:
        fail(problems)


def check_tool_page(args):
    with open(args.page, encoding="utf-8") as f:
        text = f.read()
    commands, top_options = tool_commands(args.tool)
    problems = check_sections(
        os.path.basename(args.page),
        text,
        re.compile(r"^## `([a-z][a-z0-9-]*)`", re.MULTILINE),
        re.compile(r"^\| `(--[A-Za-z0-9][A-Za-z0-9-]*)", re.MULTILINE),
        commands,
        top_options,
    )
    if problems:
        fail(problems)


def check_c_api(args):
    with open(args.page, encoding="utf-8") as f:
        page = f.read()
    # the names a table row documents: those in backticks in its first cell
    rows = set()
    for cell in re.findall(r"^\| ([^|]*)\|", page, re.MULTILINE):
        rows |= set(re.findall(r"`([A-Za-z_][A-Za-z0-9_]*)`", cell))
    with open(args.exports, encoding="utf-8") as f:
        names = {line.strip() for line in f if re.match(r"[A-Za-z_]", line)}
    for folder, _, files in os.walk(args.include):
        for file in files:
            if file.endswith(".h"):
                with open(os.path.join(folder, file), encoding="utf-8") as f:
                    header = f.read()
                names |= set(re.findall(r"^#define ([A-Z][A-Z0-9_]*) \S", header, re.MULTILINE))
                for body in re.findall(r"^enum \{(.*?)\};", header, re.MULTILINE | re.DOTALL):
                    names |= set(re.findall(r"\b([A-Z][A-Z0-9_]*) =", body))
    missing = sorted(names - rows)
    if missing:
        fail([f"{os.path.basename(args.page)}: no table row for {name}" for name in missing])


def check_version(args):
    def read(*parts):
        with open(os.path.join(args.root, *parts), encoding="utf-8") as f:
            return f.read()

    version = read("VERSION").splitlines()[0]
    problems = []
    if not re.fullmatch(r"[0-9]+\.[0-9]+\.[0-9]+", version):
        problems.append(f"VERSION holds {version!r}, not MAJOR.MINOR.PATCH")
    printed = subprocess.run([args.tool, "--version"], capture_output=True, text=True).stdout
    if printed != f"bbnrates {version}\n":
        problems.append(f"bbnrates --version prints {printed!r}")
    python = subprocess.run(
        [sys.executable, "-c", "import runpy, sys; print(runpy.run_path(sys.argv[1])['__version__'])",
         os.path.join(args.root, "python", "bbnrates", "_version.py")],
        capture_output=True, text=True).stdout.strip()
    template = read("python", "_version.py.in")
    if python != version or '__version__ = "@BBNRATES_RELEASE@"' not in template:
        problems.append(f"the Python package's version is {python!r}")
    cited = re.findall(r"^version: (\S+)$", read("CITATION.cff"), re.MULTILINE)
    if cited != [version]:
        problems.append(f"CITATION.cff cites version {cited}")
    releases = re.findall(r"^## \[([0-9][^\]]*)\]", read("CHANGELOG.md"), re.MULTILINE)
    if not releases or releases[0] != version:
        problems.append(f"CHANGELOG.md's newest release is {releases[:1]}")
    pages = ["README.md", os.path.join("python", "README.md"), os.path.join("docs", "bbnrates.1")]
    pages += [os.path.join("docs", name) for name in sorted(os.listdir(os.path.join(args.root, "docs")))
              if name.endswith(".md")]
    named = re.compile(r"\bbbnrates[ -]([0-9]+\.[0-9]+\.[0-9]+)|libbbnrates\.so\.([0-9]+\.[0-9]+\.[0-9]+)",
                       re.IGNORECASE)
    for page in pages:
        for match in named.finditer(read(page)):
            if version not in match.groups():
                problems.append(f"{page} names {match.group(0)}, not version {version}")
    if problems:
        fail(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    checks = parser.add_subparsers(dest="check", required=True)
    man = checks.add_parser("man-page")
    for name in ("--cmake", "--build", "--scratch", "--mandir", "--bindir", "--tool", "--version"):
        man.add_argument(name, required=True)
    man.add_argument("--config", default="")
    tool = checks.add_parser("tool-page")
    tool.add_argument("--page", required=True)
    tool.add_argument("--tool", required=True)
    c_api = checks.add_parser("c-api")
    for name in ("--page", "--exports", "--include"):
        c_api.add_argument(name, required=True)
    release = checks.add_parser("version")
    release.add_argument("--root", required=True)
    release.add_argument("--tool", required=True)
    args = parser.parse_args()
    {"man-page": check_man_page, "tool-page": check_tool_page, "c-api": check_c_api,
     "version": check_version}[args.check](args)
    print(f"check_docs.py {args.check}: the page says what the tree does")


if __name__ == "__main__":
    main()
