#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""Each folder of src/ includes only what docs/maintaining.md's table "Where
the code lives" says it does: check_includes.py SOURCE_DIR.

A row's last column names the folders (`math`: any header of it) and the
headers (`weak/sampling.h`) the folder's files may include; a folder may
always include its own.  Every folder of src/ has a row and every row a
folder.  Two small trees, each with one fault, are refused as well, so that
the check is seen to find what it looks for.
"""
import pathlib
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]+)"', re.M)
ROW = re.compile(r"^\|\s*`([a-z_]+)`\s*\|.*\|\s*(.*?)\s*\|\s*$")


def allowed_includes(doc):
    """{folder: set of folders and headers it may include}, from the table."""
    text = doc.read_text()
    start = text.find("## Where the code lives")
    if start < 0:
        raise SystemExit(f"{doc}: no section 'Where the code lives'")
    section = text[start:].split("\n## ", 1)[0]
    table = {}
    for line in section.splitlines():
        m = ROW.match(line)
        if m:
            names = re.findall(r"`([^`]+)`", m.group(2))
            table[m.group(1)] = {n for n in names if n != "src/"}
    return table


def problems_of(root):
    """The includes of root/src that the table of root/docs/maintaining.md
    does not allow, and the folders without a row or rows without a folder;
    with the number of includes between folders."""
    table = allowed_includes(root / "docs/maintaining.md")
    src = root / "src"
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    problems = [f"src/{f}/ has no row in docs/maintaining.md" for f in sorted(folders - set(table))]
    problems += [f"docs/maintaining.md names src/{f}/, which is not there"
                 for f in sorted(set(table) - folders)]
    count = 0
    for path in sorted(src.glob("*/*")):
        folder = path.parent.name
        if path.suffix not in (".h", ".cpp") or folder not in table:
            continue
        for included_folder, header in INCLUDE.findall(path.read_text()):
            if included_folder not in folders:
                continue  # bbnrates/... (the public headers), the tests' own
            count += 1
            name = f"{included_folder}/{header}"
            if included_folder != folder and not {included_folder, name} & table[folder]:
                problems.append(f"{path.relative_to(root)} includes {name}: src/{folder}/ "
                                f"includes from {', '.join(sorted(table[folder])) or 'nothing'}")
    return problems, count


def fixture(root, doc_rows, files):
    """A tree under root: the table's rows and the files {src path: text}."""
    (root / "docs").mkdir(parents=True)
    rows = "".join(f"| `{f}` | what | {includes} |\n" for f, includes in doc_rows)
    (root / "docs/maintaining.md").write_text(
        "# Maintaining\n\n## Where the code lives\n\n| Folder | What | Includes from |\n"
        f"|---|---|---|\n{rows}\n## Next\n\n| `other` | not | `math` |\n")
    for name, text in files.items():
        (root / "src" / name).parent.mkdir(parents=True, exist_ok=True)
        (root / "src" / name).write_text(text)


FIXTURES = [
    # a kernel that reaches up into a subsystem
    ([("math", "nothing else of `src/`"), ("nuclear", "`math`")],
     {"math/exp.h": '#include "math/isa.h"\n#include "nuclear/fits.h"\n',
      "math/isa.h": "", "nuclear/fits.h": '#include "math/exp.h"\n'},
     "src/math/exp.h includes nuclear/fits.h: src/math/ includes from nothing"),
    # one header of a folder allowed, another of it included
    ([("weak", "`math`"), ("nuclear", "`weak/sampling.h`"), ("math", "")],
     {"nuclear/evaluate.cpp": '#include "weak/sampling.h"\n#include "weak/weak.h"\n',
      "weak/sampling.h": "", "weak/weak.h": "", "math/isa.h": ""},
     "src/nuclear/evaluate.cpp includes weak/weak.h: src/nuclear/ includes from weak/sampling.h"),
    # a new folder without its row
    ([("math", "")], {"math/isa.h": "", "extra/new.h": '#include "math/isa.h"\n'},
     "src/extra/ has no row in docs/maintaining.md"),
]


def main():
    problems, count = problems_of(pathlib.Path(sys.argv[1]))
    for rows, files, expected in FIXTURES:
        with tempfile.TemporaryDirectory() as tmp:
            fixture(pathlib.Path(tmp), rows, files)
            found, _ = problems_of(pathlib.Path(tmp))
        if found != [expected]:
            problems.append(f"a fixture gives {found}, not [{expected!r}]")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{count} includes between the folders of src/ follow docs/maintaining.md; "
          f"{len(FIXTURES)} faults found in fixtures")
    return 0


if __name__ == "__main__":
    sys.exit(main())
