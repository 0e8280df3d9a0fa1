#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Writes one MyST page per public header: the header's own comment, then
each declaration with the comment above it, as the header states them.

    c_api_pages.py INCLUDE_DIR OUT_DIR [EXPORTS]

With EXPORTS (exports.txt), every exported name must head a block: a name
that none does is printed and the script exits with 1.

The headers' comments are plain C comments whose text is the contract
(formulas, slot ranges, messages in <...>), so they are shown verbatim, in
C code blocks, under a heading that names what each block declares."""

import os
import re
import sys

# lines that frame a header rather than declare anything
FRAME = re.compile(r"^\s*(#ifndef|#define BBNRATES(_\w+)?_H\s*$|#endif|#include|extern \"C\" \{|\}\s*$|#ifdef __cplusplus)")
NAMES = [
    re.compile(r"^#define (\w+)", re.MULTILINE),
    re.compile(r"^(?:typedef )?struct (\w+) \{", re.MULTILINE),
    re.compile(r"^\s+(\w+) =", re.MULTILINE),  # enum constants
    re.compile(r"^extern [^;(]*?\b(\w+);", re.MULTILINE),
    re.compile(r"^(?!\s)(?!typedef|struct|enum|#)[^;()]*?\b(\w+)\(", re.MULTILINE),
]


def blocks(text):
    """The header's text in blocks separated by blank lines, less the frame."""
    for block in re.split(r"\n\s*\n", text):
        lines = [line for line in block.splitlines() if not FRAME.match(line)]
        if any(line.strip() for line in lines):
            yield "\n".join(lines).strip("\n")


def declared(code):
    """The names a block declares, in order: code with its comments removed."""
    bare = re.sub(r"/\*.*?\*/", "", code, flags=re.DOTALL)
    # double(max)(...): a name parenthesised against a host's macros
    bare = re.sub(r"\((\w+)\)\(", r" \1(", bare)
    found = []
    for pattern in NAMES:
        for match in pattern.finditer(bare):
            position = match.start(1)
            if match.group(1) not in (name for _, name in found):
                found.append((position, match.group(1)))
    return [name for _, name in sorted(found)]


def page(header, text):
    title = f"bbnrates/{header}" if header != "bbnrates.h" else header
    out = [f"# `{title}`", ""]
    parts = list(blocks(text))
    if parts and parts[0].startswith("/*") and not declared(parts[0]):
        comment = re.sub(r"^[ \t]*/?\*+/?[ \t]?", "", parts.pop(0), flags=re.MULTILINE).strip()
        out += ["```text", comment, "```", ""]
    for part in parts:
        names = declared(part)
        if names:
            out += ["## " + ", ".join(f"`{name}`" for name in names), ""]
        out += ["```c", part, "```", ""]
    return "\n".join(out)


def main():
    include, target = sys.argv[1], sys.argv[2]
    headed = set()
    os.makedirs(target, exist_ok=True)
    headers = ["bbnrates.h"] + sorted(os.listdir(os.path.join(include, "bbnrates")))
    index = ["# The C interface, header by header", "",
             "Each header's declarations with the comments that state their contracts.", "",
             "```{toctree}", ":maxdepth: 1", ""]
    for header in headers:
        path = os.path.join(include, header if header == "bbnrates.h" else os.path.join("bbnrates", header))
        with open(path, encoding="utf-8") as listing:
            # the licence's line is the file's, not the interface's
            text = re.sub(r"^// SPDX-License-Identifier: .*\n", "", listing.read(), flags=re.MULTILINE)
        name = os.path.splitext(header)[0]
        with open(os.path.join(target, f"{name}.md"), "w", encoding="utf-8") as out:
            out.write(page(header, text))
        headed |= {name for part in blocks(text) for name in declared(part)}
        index.append(name)
    index += ["```", ""]
    with open(os.path.join(target, "index.md"), "w", encoding="utf-8") as out:
        out.write("\n".join(index))
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="ascii") as listing:
            exported = {line.strip() for line in listing if re.match(r"[A-Za-z_]", line)}
        for name in sorted(exported - headed):
            print(f"c_api_pages.py: the exported name {name} heads no declaration of the headers",
                  file=sys.stderr)
        if exported - headed:
            sys.exit(1)


if __name__ == "__main__":
    main()
