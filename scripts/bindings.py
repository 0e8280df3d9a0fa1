#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The bindings of the public headers (include/bbnrates/*.h), written from
the headers' declarations into the fenced blocks of

    python/bbnrates/_library.py   the ctypes types: CosmoCursor, FUNCTIONS, DATA
    fortran/bbnrates.f90          the interface of every function
    exports.txt                   the exported names, each in its version node
    bench/library.h               the entry points and globals the benchmarks use

usage: scripts/bindings.py [--check | --write] [ROOT]

    --check   exit 1, naming the first differing line of each file whose
              block is not what the headers give now
    --write   rewrite the blocks
    (none)    print the blocks
    ROOT      the source tree (default: the one holding this script)

A pointer argument of a Fortran interface is an array of intent(inout),
intent(in) for a const one, a character buffer of intent(out) for char *,
a scalar of intent(inout) for a struct; FORTRAN_ARGUMENTS says where one is
otherwise, FORTRAN_NAMES where the Fortran name is not the C name.  A name
of the ABI baseline (abi/libbbnrates.so.1.abi, release 1.0.0) stays in its
version node, a name already listed keeps its node, and a new one goes in
the newest node, that of the release in VERSION.  The benchmarks bind the
functions their sources call through the table, so that a benchmark of two
builds opens an older one too.  The constants are bound by hand (the
Python names differ); tests/check_bindings.py compares them."""

import glob
import os
import re
import sys
from collections import namedtuple

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference"))
from generated_block import differences, split, write_block  # noqa: E402

SCRIPT = "scripts/bindings.py"

# ---- the headers ------------------------------------------------------------

Argument = namedtuple("Argument", "kind name")
Function = namedtuple("Function", "result arguments header")


def without_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def c_kind(declaration):
    """'const double *x' -> 'const double*'; 'unsigned long long' -> 'uint64_t'."""
    constant = re.match(r"\s*const\b", declaration) is not None
    text = re.sub(r"\bconst\b", " ", declaration)
    pointers = text.count("*")
    base = " ".join(text.replace("*", " ").split())
    # one 64-bit unsigned type under two names (LP64), as in ctypes
    base = {"unsigned long long": "uint64_t"}.get(base, base)
    return ("const " if constant and pointers else "") + base + "*" * pointers


def plain(kind):
    """The kind without const: what the C ABI passes."""
    return kind[len("const "):] if kind.startswith("const ") else kind


def argument(text):
    """'const double *values' -> ('const double*', 'values'); 'double rows[]' too."""
    arrays = text.count("[")
    text = re.sub(r"\[[^\]]*\]", " ", text)
    match = re.fullmatch(r"(.*?[\s*])(\w+)\s*", text)
    if match is None or match.group(1).strip() in ("", "const", "unsigned", "signed"):
        raise SystemExit("%s: an argument without a name: %r" % (SCRIPT, text))
    return Argument(c_kind(match.group(1)) + "*" * arrays, match.group(2))


def parse_file(text, header, constants, data, structs, functions):
    text = without_comments(text)
    for name, value in re.findall(r"#define\s+([A-Z][A-Z0-9_]*)\s+([^\s]+)", text):
        try:
            constants[name] = int(value, 0)
        except ValueError:
            try:
                constants[name] = float(value)
            except ValueError:
                pass
    for body in re.findall(r"\benum\s*\{([^}]*)\}", text):
        for name, value in re.findall(r"([A-Z][A-Z0-9_]*)\s*=\s*(\d+)", body):
            constants[name] = int(value)
    for declaration in re.findall(r"\bextern\s+(?!\")([^;(){}\"]+);", text):
        name = re.search(r"(\w+)\s*$", declaration).group(1)
        data[name] = plain(c_kind(declaration[: -len(name)]))
    for body, name in re.findall(r"typedef\s+struct\s+\w*\s*\{([^}]*)\}\s*(\w+)\s*;", text):
        fields = []
        for field in body.split(";"):
            field = field.strip()
            if field:
                match = re.match(r"(.+?)\s*(\w+)\s*(?:\[(\d+)\])?$", field)
                fields.append((match.group(2), c_kind(match.group(1)), int(match.group(3) or 1)))
        structs[name] = fields
    flat = re.sub(r"#[^\n]*", " ", text)
    flat = re.sub(r"typedef\s+struct[^;]*;", " ", flat)
    flat = re.sub(r"\s+", " ", flat)
    flat = re.sub(r"\((\w+)\)\s*\(", r" \1(", flat)  # double(max)(...), kept from macros
    for statement in re.split(r"[;{}]", flat):
        match = re.fullmatch(r"\s*([A-Za-z_][\w\s]*?[\s*]+)(\w+)\s*\(([^()]*)\)\s*", statement)
        if not match or match.group(1).strip().startswith(("extern", "typedef", "return")):
            continue
        result, name, arguments = match.groups()
        declared = []
        if arguments.strip() not in ("", "void"):
            declared = [argument(each) for each in arguments.split(",")]
        functions[name] = Function(plain(c_kind(result)), declared, header)


def parse_headers(include_dir):
    """constants {name: value}, data {name: kind}, structs {name: [(field,
    kind, count)]} and functions {name: Function}, in the headers' order."""
    constants, data, structs, functions = {}, {}, {}, {}
    for path in sorted(glob.glob(os.path.join(include_dir, "bbnrates", "*.h"))):
        with open(path, encoding="utf-8") as f:
            parse_file(f.read(), "bbnrates/" + os.path.basename(path), constants, data, structs,
                       functions)
    return constants, data, structs, functions


def wrapped(first, tokens, width, indent, ending=""):
    """first and the tokens, a space apart (none after an opening bracket),
    in lines of at most width columns; every line but the last ends with
    ending, and the next one starts at indent."""
    lines, line, fresh = [], first, True
    for token in tokens:
        gap = "" if fresh or line.endswith(("(", "[")) else " "
        if not fresh and len(line + gap + token + ending) > width:
            lines.append(line + ending)
            line, gap = indent, ""
        line, fresh = line + gap + token, False
    return lines + [line]


def listed(items, last):
    """'a,', 'b,', ... 'z' + last: the tokens of a list."""
    return [item + "," for item in items[:-1]] + [items[-1] + last] if items else [last]


# ---- Python: the ctypes types -----------------------------------------------

PYTHON_ALIASES = [
    ("_double", "ctypes.c_double"),
    ("_int", "ctypes.c_int"),
    ("_double_p", "ctypes.POINTER(ctypes.c_double)"),
    ("_int_p", "ctypes.POINTER(ctypes.c_int)"),
    ("_u64", "ctypes.c_uint64"),
    ("_text", "ctypes.c_char_p"),
    ("_buffer", "ctypes.c_char_p"),
]
PYTHON_ARGUMENT = {
    "int": "_int",
    "double": "_double",
    "bool": "ctypes.c_bool",
    "uint64_t": "_u64",
    "const char*": "_text",  # a nul-terminated text the function reads
    "char*": "_buffer",  # a buffer the function writes
    "const double*": "_double_p",
    "double*": "_double_p",
    "const int*": "_int_p",
    "int*": "_int_p",
}
PYTHON_VARIABLE = {
    "int": "ctypes.c_int",
    "bool": "ctypes.c_bool",
    "double": "ctypes.c_double",
    "char*": "ctypes.c_char_p",
    "double**": "ctypes.POINTER(_double_p)",
}
PYTHON_FIELD = {"uint64_t": "ctypes.c_ulonglong", "int": "ctypes.c_int", "double": "ctypes.c_double"}
# The docstring of each struct's class.
PYTHON_STRUCTS = {
    "cosmo_cursor": "The lookup cursor of the *_cursor lookups (bbnrates/cosmo.h); all zero is a new one.",
}


def class_name(struct):
    return "".join(word.capitalize() for word in struct.split("_"))


def pointer_alias(struct):
    """cosmo_cursor -> _cursor_p"""
    return "_%s_p" % struct.split("_")[-1]


def python_type(kind, table, structs, where):
    if plain(kind)[:-1] in structs:
        return pointer_alias(plain(kind)[:-1])
    if kind not in table:
        raise SystemExit("%s: no ctypes type for %s (%s)" % (SCRIPT, kind, where))
    return table[kind]


def python_block(data, structs, functions):
    lines = []
    for alias, ctype in PYTHON_ALIASES:
        lines.append("%s = %s" % (alias, ctype))
    for struct, fields in structs.items():
        name = class_name(struct)
        lines += ["", "", "class %s(ctypes.Structure):" % name,
                  '    """%s"""' % PYTHON_STRUCTS.get(struct, "The struct %s of the headers." % struct), ""]
        entries = ['("%s", %s)' % (field, PYTHON_FIELD[kind] + (" * %d" % count if count > 1 else ""))
                   for field, kind, count in fields]
        lines += wrapped("    _fields_ = [", listed(entries, "]"), 100, " " * 16)
        lines += ["", "", "%s = ctypes.POINTER(%s)" % (pointer_alias(struct), name)]
    lines += ["", "# name: (result type, argument types), as in the public headers; join_strings",
              "# returns a block from malloc that the caller frees, kept as its address.",
              "FUNCTIONS = {"]
    header = None
    for name, function in functions.items():
        if function.header != header:
            header = function.header
            lines.append("    # %s" % header)
        if function.result == "void":
            result = "None"
        elif function.result.endswith("*"):
            result = "ctypes.c_void_p"
        else:
            result = python_type(function.result, PYTHON_ARGUMENT, structs, name)
        arguments = [python_type(a.kind, PYTHON_ARGUMENT, structs, "%s of %s" % (a.name, name))
                     for a in function.arguments]
        first = '    "%s": (%s, [' % (name, result)
        lines += wrapped(first, listed(arguments, "]),"), 100, " " * len(first))
    lines += ["}", "", "# name: ctypes type of the exported variable.", "DATA = {"]
    for name, kind in data.items():
        lines.append('    "%s": %s,' % (name, python_type(kind, PYTHON_VARIABLE, structs, name)))
    return lines + ["}"]


# ---- Fortran: the interfaces ------------------------------------------------

# The Fortran name of a C function where it is not the C name; None: bound
# under another name only (a reference to the C name time would be bound to
# the C library's time() when the C library is linked first; bdf_time is the
# same function).
FORTRAN_NAMES = {"max": "bbnrates_max", "min": "bbnrates_min", "time": None}

# The pointer arguments that are not arrays of intent(inout): "out" for an
# array the function only writes, "scalar" or "out scalar" for one value.
FORTRAN_ARGUMENTS = {
    "bdf_rates": {"f": "out", "r": "out"},
    "bdf_rates_sampled": {"f": "out", "r": "out"},
    "draw_deviates": {"q": "out"},
    "rate_pn_born": {"born": "out"},
    "rate_pn_enu_checked": {"result": "scalar"},
    "interp_cosmo_data_checked": {"y": "scalar"},
    "interp_cosmo_data_cursor_checked": {"y": "scalar"},
    "freezeout_run": {"n_rows": "out scalar", "Y_p": "out scalar"},
    "freezeout_run_custom": {"n_rows": "out scalar", "Y_p": "out scalar"},
    "freezeout_run_sampled": {"n_rows": "out scalar", "Y_p": "out scalar"},
    "sample_statistics": {"mean": "out scalar", "standard_deviation": "out scalar",
                          "standard_error": "out scalar"},
}

# The comment above an interface, for what the Fortran caller sees differently.
FORTRAN_NOTES = {
    "find_index": ["The 0-based bracket index of x in column(1:rows), or -1."],
    "interp_cosmo_data_cursor": ["interp_cosmo_data and interp_cosmo_data_checked through a cursor."],
    "bdf_time_cursor": ["bdf_time and the other bdf_* lookups through a cursor."],
    "draw_deviates": ["Seeds and draw indices are unsigned 64-bit integers in C; pass them",
                      "as integer(c_int64_t) with the same bits (values from 2**63 on are",
                      "negative here)."],
    "freezeout_run": ["rows(FREEZEOUT_COLUMNS, FREEZEOUT_ROWS); n_rows of them are filled."],
    "freezeout_run_custom": ["rows(FREEZEOUT_COLUMNS, n_milestones + 2)."],
    "freezeout_run_sampled": ["The run at the deviates q(0:RATE_SLOTS - 1) of a draw."],
    "freezeout_monte_carlo": ["Y_p(i) of draw first + i - 1 of seed, i = 1..count, on `threads`",
                              "threads, 0 to HOST_MAX_THREADS (0: one per processor, at most",
                              "HOST_MAX_THREADS; more is HOST_BAD_ARGUMENT); the same bits for",
                              "every count."],
    "rate_pn_many": ["Array forms, n points in one call: slot 1 of rate_pn at T9(i), Tnu9(i)",
                     "into f1(i), r1(i)."],
    "bdf_rates_many": ["Rate vectors f(0:RATE_SLOTS - 1, n), r(0:RATE_SLOTS - 1, n)."],
    "rate_all_many": ["n rate vectors, f(0:RATE_SLOTS - 1, n), one per temperature T9(i)."],
    "rate_pn_sampled": ["Sampled rates: a deviate q per slot gives R*F_hi**q (q > 0) or",
                        "R*F_lo**(-q) (q < 0), so q = 1, -1, 0 are the high, low and central",
                        "rates; q is indexed by slot like the rate vector."],
    "bdf_rates_sampled": ["bdf_rates with the sampled rates of the deviates q(1), q(12:100) in",
                          "place of a variant."],
    "bdf_time": ["The time at photon temperature x (the table's time())."],
    "max": ["rhs if rhs > lhs, else lhs (a NaN in either gives lhs)."],
    "min": ["lhs if lhs < rhs, else rhs."],
    "join_strings": ["A new block from the C heap: read it with fortran_string, release it",
                     "with c_free."],
}

# The title of each header's interfaces.
FORTRAN_SECTIONS = {
    "bbnrates/cosmo.h": "the thermal-history table",
    "bbnrates/host.h": "host functions (status 0, or a code with the message)",
    "bbnrates/rates.h": "rates",
    "bbnrates/util.h": "utilities",
    "bbnrates/wrapper.h": "host entry points",
}

# C kind -> (Fortran type, kind parameter), passed by value.
FORTRAN_VALUE = {
    "int": ("integer(c_int)", "c_int"),
    "double": ("real(c_double)", "c_double"),
    "bool": ("logical(c_bool)", "c_bool"),
    "uint64_t": ("integer(c_int64_t)", "c_int64_t"),  # the same bits
}
FORTRAN_KIND_ORDER = ["c_int", "c_int64_t", "c_double", "c_bool", "c_char", "c_ptr"]


def fortran_argument(function_name, argument, structs):
    """(declaration before ::, the kinds it imports, an array)."""
    kind, name = argument
    override = FORTRAN_ARGUMENTS.get(function_name, {}).get(name, "")
    if kind in FORTRAN_VALUE:
        fortran, parameter = FORTRAN_VALUE[kind]
        return "%s, value" % fortran, [parameter], False
    base = plain(kind)[:-1]
    if base in structs:
        return "type(%s), intent(inout)" % base, [base], False
    if base == "char":
        return "character(kind=c_char), intent(%s)" % ("in" if kind.startswith("const") else "out"), \
            ["c_char"], True
    if base in FORTRAN_VALUE:
        fortran, parameter = FORTRAN_VALUE[base]
        intent = "in" if kind.startswith("const") else ("out" if "out" in override else "inout")
        return "%s, intent(%s)" % (fortran, intent), [parameter], "scalar" not in override
    raise SystemExit("%s: no Fortran declaration for %s %s of %s" % (SCRIPT, kind, name, function_name))


def fortran_interface(name, function, structs):
    fortran_name = FORTRAN_NAMES.get(name, name)
    kinds = set()
    if function.result == "void":
        prefix, what = "", "subroutine"
    elif function.result.endswith("*"):
        prefix, what = "type(c_ptr) ", "function"
        kinds.add("c_ptr")
    elif function.result in FORTRAN_VALUE:
        fortran, parameter = FORTRAN_VALUE[function.result]
        prefix, what = fortran + " ", "function"
        kinds.add(parameter)
    else:
        raise SystemExit("%s: no Fortran result type for %s" % (SCRIPT, name))
    groups = []  # [declaration, [names]]
    for each in function.arguments:
        declaration, imported, array = fortran_argument(name, each, structs)
        kinds.update(imported)
        entry = each.name + ("(*)" if array else "")
        if groups and groups[-1][0] == declaration:
            groups[-1][1].append(entry)
        else:
            groups.append([declaration, [entry]])
    indent = " " * 8
    lines = [indent + "! " + note for note in FORTRAN_NOTES.get(name, [])]
    names = [each.name for each in function.arguments]
    first = "%s%s%s %s(" % (indent, prefix, what, fortran_name)
    lines += wrapped(first, listed(names, ")") + ['bind(C, name="%s")' % name], 100, indent + " " * 8,
                     ending=" &")
    ordered = [k for k in FORTRAN_KIND_ORDER if k in kinds] + sorted(kinds - set(FORTRAN_KIND_ORDER))
    if ordered:
        lines.append(indent + "    import :: " + ", ".join(ordered))
    for declaration, entries in groups:
        lines.append(indent + "    %s :: %s" % (declaration, ", ".join(entries)))
    lines.append(indent + "end " + what)
    return lines


def fortran_block(structs, functions):
    lines, header = [], None
    for name, function in functions.items():
        if FORTRAN_NAMES.get(name, name) is None:
            continue
        if function.header != header:
            header = function.header
            if lines:
                lines.append("")
            title = "        ! ---- %s " % FORTRAN_SECTIONS.get(header, header)
            lines.append(title + "-" * max(3, 79 - len(title)))
        else:
            lines.append("")
        lines += fortran_interface(name, function, structs)
    return lines


# ---- exports.txt: the names in their version nodes --------------------------


def version_key(node):
    return [int(part) if part.isdigit() else part for part in re.split(r"[._]", node)]


def release(root):
    """(major, minor) of VERSION."""
    with open(os.path.join(root, "VERSION"), encoding="utf-8") as f:
        return tuple(f.read().strip().split(".")[:2])


def released_nodes(root):
    """{name: node} of the ABI baseline of this major version (abidw XML)."""
    path = os.path.join(root, "abi", "libbbnrates.so.%s.abi" % release(root)[0])
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return dict(re.findall(r"<elf-symbol name='([^']+)'[^>]* version='([^']+)'", f.read()))


def listed_nodes(lines):
    """The [NODE] lines and {name: node} of exports.txt's block."""
    nodes, of, node = [], {}, None
    for line in lines:
        line = line.strip()
        match = re.fullmatch(r"\[([A-Za-z0-9_.]+)\]", line)
        if match:
            node = match.group(1)
            nodes.append(node)
        elif line and not line.startswith("#") and node:
            of[line] = node
    return nodes, of


def newest_node(root):
    return "BBNRATES_%s.%s" % release(root)


def exports_block(root, data, functions, current):
    released = released_nodes(root)
    nodes, of = listed_nodes(current)
    newest = newest_node(root)
    nodes = sorted(set(nodes) | set(released.values()) | {newest}, key=version_key)
    names = {}
    for name in sorted(set(data) | set(functions)):
        node = released.get(name) or of.get(name) or nodes[-1]
        names.setdefault(node, []).append(name)
    lines = []
    for node in nodes:
        lines += ([""] if lines else []) + ["[%s]" % node] + names.get(node, [])
    return lines


# ---- the benchmarks' table --------------------------------------------------


def bench_names(root, data, functions, block):
    """The functions of the headers that the benchmark sources call through
    their table (lib().name), and the variables they name, outside their
    comments, texts and this block."""
    words, members = set(), set()
    for path in sorted(glob.glob(os.path.join(root, "bench", "*.cpp")) +
                       glob.glob(os.path.join(root, "bench", "*.h"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if os.path.basename(path) == "library.h":
            head, _, tail = split(text, SCRIPT, path, block)
            text = "\n".join(head + tail)
        text = re.sub(r'"(\\.|[^"\\])*"', " ", without_comments(text))
        words |= set(re.findall(r"\w+", text))
        members |= set(re.findall(r"(?:\.|->)\s*(\w+)", text))
    return [name for name in functions if name in members], [name for name in data if name in words]


def bench_block(root, data, functions):
    entries, globals_ = bench_names(root, data, functions, "//")
    lines = ["#define BENCH_LIBRARY_FUNCTIONS(X) \\"]
    lines += ["    X(%s)%s" % (name, " \\" if k + 1 < len(entries) else "") for k, name in enumerate(entries)]
    one_line = "#define BENCH_LIBRARY_GLOBALS(X) " + " ".join("X(%s)" % name for name in globals_)
    if len(one_line) <= 100:
        return lines + [one_line]
    return lines + ["#define BENCH_LIBRARY_GLOBALS(X) \\"] + [
        "    X(%s)%s" % (name, " \\" if k + 1 < len(globals_) else "") for k, name in enumerate(globals_)]


# ---- main -------------------------------------------------------------------


def check_overrides(functions):
    """Each override names a function of the headers and an argument of it."""
    for table in (FORTRAN_NAMES, FORTRAN_NOTES, FORTRAN_ARGUMENTS):
        for name in table:
            if name not in functions:
                raise SystemExit("%s: the overrides name %s, which no header declares" % (SCRIPT, name))
    for name, arguments in FORTRAN_ARGUMENTS.items():
        for argument, form in arguments.items():
            if argument not in [each.name for each in functions[name].arguments]:
                raise SystemExit("%s: %s has no argument %s" % (SCRIPT, name, argument))
            if form not in ("out", "scalar", "out scalar"):
                raise SystemExit("%s: %s of %s is %r, not out, scalar or out scalar" % (SCRIPT, argument, name, form))


def blocks(root):
    """[(path, comment leader, lines)] of every generated block."""
    constants, data, structs, functions = parse_headers(os.path.join(root, "include"))
    check_overrides(functions)
    del constants  # the Python and Fortran constants are written by hand (tests/check_bindings.py)
    exports = os.path.join(root, "exports.txt")
    with open(exports, encoding="utf-8") as f:
        _, current, _ = split(f.read(), SCRIPT, exports, "#")
    return [
        (os.path.normpath(os.path.join(root, "python", "bbnrates", "_library.py")), "#",
         python_block(data, structs, functions)),
        (os.path.normpath(os.path.join(root, "fortran", "bbnrates.f90")), "!", fortran_block(structs, functions)),
        (os.path.normpath(exports), "#", exports_block(root, data, functions, current)),
        (os.path.normpath(os.path.join(root, "bench", "library.h")), "//", bench_block(root, data, functions)),
    ]


def main(argv):
    args = argv[1:]
    mode = args.pop(0) if args and args[0] in ("--check", "--write") else None
    if len(args) > 1 or (args and args[0].startswith("-")):
        print(__doc__, file=sys.stderr)
        return 2
    os.chdir(args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    failed = False
    for path, comment, lines in blocks("."):
        if mode == "--write":
            write_block(path, SCRIPT, lines, comment)
        elif mode == "--check":
            difference = differences(path, SCRIPT, lines, comment)
            if difference:
                print(difference + "\n  (scripts/bindings.py --write rewrites it)")
                failed = True
        else:
            print("\n".join(lines))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
