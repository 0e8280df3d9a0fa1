#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The bindings against the public headers: every function of
include/bbnrates/*.h with the result and argument types of its ctypes
signature (python/bbnrates/_library.py FUNCTIONS, DATA, CosmoCursor) and of
its Fortran interface (fortran/bbnrates.f90), and every constant of the
headers with its value in the Python package and in the Fortran module.
Prints one line per mismatch, naming it, and fails if there is any.

usage: check_bindings.py INCLUDE_DIR PYTHON_PACKAGE_DIR FORTRAN_MODULE"""

import ctypes
import importlib
import os
import re
import sys

# ---- the headers ------------------------------------------------------------

# The headers' parser is the bindings' generator's (scripts/bindings.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import bindings  # noqa: E402


def parse_headers(include_dir):
    """The generator's parse, each function as (result, argument kinds) with
    const dropped: the kinds compared below."""
    constants, data, structs, functions = bindings.parse_headers(include_dir)
    kinds = {name: (function.result, [bindings.plain(each.kind) for each in function.arguments])
             for name, function in functions.items()}
    return constants, data, structs, kinds


# ---- Python -----------------------------------------------------------------

# The header's constants under the package's names: (module, attribute).
PYTHON_CONSTANTS = {
    "RATE_SLOTS": ("rates", "RATE_SLOTS"),
    "RATE_PN_BORN_VALUES": ("rates", "RATE_PN_BORN_VALUES"),
    "BDF_SCALE_NP": ("rates", "BDF_SCALE_NP"),
    "BDF_SCALE_NUCLEAR": ("rates", "BDF_SCALE_NUCLEAR"),
    "BDF_SCALE_DECAY": ("rates", "BDF_SCALE_DECAY"),
    "FREEZEOUT_TAU_N": ("rates", "TAU_N"),
    "FREEZEOUT_TAU_N_SIGMA": ("rates", "TAU_N_SIGMA"),
    "RATE_PN_MAX_T9": ("rates", "RATE_PN_MAX_T9"),
    "COL_TIME": ("history", "COL_TIME"),
    "COL_TEMPERATURE": ("history", "COL_TEMPERATURE"),
    "COL_DTDT": ("history", "COL_DTDT"),
    "COL_NEUTRINO_TEMPERATURE": ("history", "COL_NEUTRINO_TEMPERATURE"),
    "COL_RATE": ("history", "COL_RATE"),
    "COL_NB_ETA": ("history", "COL_NB_ETA"),
    "HOST_MEV_PER_T9": ("history", "MEV_PER_T9"),
    "FREEZEOUT_COLUMNS": ("freezeout", "FREEZEOUT_COLUMNS"),
    "FREEZEOUT_ROWS": ("freezeout", "FREEZEOUT_ROWS"),
    "FREEZEOUT_BOTTLENECK_T9": ("freezeout", "DEUTERIUM_BOTTLENECK_T9"),
    "FREEZEOUT_MAX_RELATIVE_TAU_N_SIGMA": ("freezeout", "MAX_RELATIVE_TAU_N_SIGMA"),
    "FREEZEOUT_STEPS_PER_EFOLD": ("freezeout", "FREEZEOUT_STEPS_PER_EFOLD"),
    "HOST_MAX_THREADS": ("freezeout", "MAX_THREADS"),
}
# The statuses, each of which the package turns into its exception.
PYTHON_STATUSES = ("HOST_NULL_POINTER", "HOST_BAD_COUNT", "HOST_BAD_ARGUMENT")
# Constants the package has no use for: the largest step count of
# freezeout_run_custom, which it calls with the default one only.
PYTHON_UNUSED = ("FREEZEOUT_MAX_STEPS_PER_EFOLD",)


def ctypes_kinds(library):
    kinds = {
        None: "void",
        ctypes.c_int: "int",
        ctypes.c_double: "double",
        ctypes.c_bool: "bool",
        ctypes.c_uint64: "uint64_t",
        ctypes.c_char_p: "char*",
        ctypes.c_void_p: "void*",
        ctypes.POINTER(ctypes.c_double): "double*",
        ctypes.POINTER(ctypes.c_int): "int*",
        ctypes.POINTER(ctypes.POINTER(ctypes.c_double)): "double**",
        ctypes.POINTER(library.CosmoCursor): "cosmo_cursor*",
    }
    return kinds


def same_c_type(header, binding):
    """A pointer result may be taken as void* (join_strings: freed by the caller)."""
    return header == binding or (binding == "void*" and header.endswith("*"))


def check_python(package_dir, constants, data, structs, functions, problems):
    sys.path.insert(0, package_dir)
    library = importlib.import_module("bbnrates._library")
    kinds = ctypes_kinds(library)

    def kind(ctype):
        return kinds.get(ctype, getattr(ctype, "__name__", repr(ctype)))

    for name, (result, arguments) in sorted(functions.items()):
        if name not in library.FUNCTIONS:
            problems.append(f"Python: no ctypes signature for {name}")
            continue
        py_result, py_arguments = library.FUNCTIONS[name]
        if not same_c_type(result, kind(py_result)):
            problems.append(f"Python: {name} returns {result} in the header, {kind(py_result)} in FUNCTIONS")
        if len(arguments) != len(py_arguments):
            problems.append(f"Python: {name} takes {len(arguments)} arguments in the header, "
                            f"{len(py_arguments)} in FUNCTIONS")
            continue
        for i, (c, py) in enumerate(zip(arguments, py_arguments), 1):
            if not same_c_type(c, kind(py)) or kind(py) == "void*":
                problems.append(f"Python: argument {i} of {name} is {c} in the header, {kind(py)} in FUNCTIONS")
    for name in sorted(set(library.FUNCTIONS) - set(functions)):
        problems.append(f"Python: FUNCTIONS declares {name}, which no header declares")
    for name, c in sorted(data.items()):
        if name not in library.DATA:
            problems.append(f"Python: no ctypes type for the variable {name}")
        elif not same_c_type(c, kind(library.DATA[name])) or kind(library.DATA[name]) == "void*":
            problems.append(f"Python: the variable {name} is {c} in the header, {kind(library.DATA[name])} in DATA")
    fields = [(name, kind(ctype._type_ if hasattr(ctype, "_length_") else ctype),
               getattr(ctype, "_length_", 1)) for name, ctype in library.CosmoCursor._fields_]
    if fields != structs.get("cosmo_cursor"):
        problems.append(f"Python: CosmoCursor's fields are {fields}, the header's {structs.get('cosmo_cursor')}")

    for c_name, (module, attribute) in sorted(PYTHON_CONSTANTS.items()):
        value = getattr(importlib.import_module("bbnrates." + module), attribute, None)
        if c_name not in constants:
            problems.append(f"Python: {c_name} ({module}.{attribute}) is not a constant of the headers")
        elif value is None or type(value) is not type(constants[c_name]) or value != constants[c_name]:
            problems.append(f"Python: {c_name} is {constants[c_name]!r} in the header, "
                            f"bbnrates.{module}.{attribute} is {value!r}")
    for c_name in PYTHON_STATUSES:
        if constants.get(c_name) not in library.EXCEPTIONS:
            problems.append(f"Python: the status {c_name} = {constants.get(c_name)} has no exception in EXCEPTIONS")
    covered = set(PYTHON_CONSTANTS) | set(PYTHON_STATUSES) | set(PYTHON_UNUSED)
    for c_name in sorted(set(constants) - covered):
        if not c_name.startswith("BBNRATES_"):
            problems.append(f"Python: the header's constant {c_name} has no counterpart in the package")


# ---- Fortran ----------------------------------------------------------------

# Fortran declarations as C kinds: (type, passed by value) -> kind.
FORTRAN_VALUE = {
    "integer(c_int)": "int",
    "real(c_double)": "double",
    "logical(c_bool)": "bool",
    "integer(c_int64_t)": "uint64_t",  # the same bits, as the module says
    "type(c_ptr)": "void*",
}
FORTRAN_REFERENCE = {
    "integer(c_int)": "int*",
    "real(c_double)": "double*",
    "character(kind=c_char)": "char*",
    "type(cosmo_cursor)": "cosmo_cursor*",
}
FORTRAN_FIELD = {"integer(c_long_long)": "uint64_t", "integer(c_int)": "int"}


def fortran_lines(path):
    """Statements with continuations joined and comments dropped."""
    with open(path) as f:
        raw = f.read().splitlines()
    statements, pending = [], ""
    for line in raw:
        line = re.sub(r"!.*", "", line).rstrip()
        if not line.strip():
            continue
        if line.strip().startswith("&"):
            line = line.strip()[1:]
        if line.endswith("&"):
            pending += line[:-1] + " "
            continue
        statements.append(re.sub(r"\s+", " ", (pending + line).strip()))
        pending = ""
    return statements


def fortran_value(text):
    text = text.strip()
    match = re.fullmatch(r"int\(z'([0-9a-fA-F]+)', c_int\)", text)
    if match:
        return int(match.group(1), 16)
    if re.fullmatch(r"[+-]?\d+(_c_\w+)?", text):
        return int(text.split("_")[0])
    return float(text.lower().replace("d", "e"))


def declared(statement):
    """'real(c_double), intent(in) :: a(*), b' -> (type, attributes, [(name, array)])."""
    left, right = statement.split("::", 1)
    parts = [part.strip() for part in re.split(r",(?![^(]*\))", left)]
    names = [(match.group(1), bool(match.group(2)))
             for match in re.finditer(r"(\w+)\s*(\([^)]*\))?", right)]
    return parts[0].replace(" ", ""), parts[1:], names


def check_fortran(module_path, constants, data, structs, functions, problems):
    statements = fortran_lines(module_path)
    parameters, variables, interfaces, cursor = {}, {}, {}, []
    current = None
    in_cursor = False
    for statement in statements:
        lower = statement.lower()
        if "parameter" in lower and "::" in statement and not current:
            kind, _, names = declared(statement.split("=")[0])
            name = names[0][0]
            parameters[name] = (kind, fortran_value(statement.split("=", 1)[1]))
            continue
        match = re.match(r"(?:(\S+) )?(subroutine|function) (\w+)\((.*?)\) bind\(C, name=\"(\w+)\"\)", statement)
        if match:
            result = FORTRAN_VALUE.get((match.group(1) or "").replace(" ", ""), "void")
            arguments = [a.strip() for a in match.group(4).split(",") if a.strip()]
            current = {"c_name": match.group(5), "result": result, "arguments": arguments, "kinds": {}}
            interfaces[match.group(5)] = current
            continue
        if current and re.match(r"end (subroutine|function)", lower):
            current = None
            continue
        if lower.startswith("type, bind(c) :: cosmo_cursor"):
            in_cursor = True
            continue
        if in_cursor:
            if lower.startswith("end type"):
                in_cursor = False
            else:
                kind, _, names = declared(statement.split("=")[0])
                length = re.search(r"\((\d+):(\d+)\)", statement)
                count = int(length.group(2)) - int(length.group(1)) + 1 if length else 1
                cursor.append((names[0][0], FORTRAN_FIELD.get(kind, kind), count))
            continue
        if "::" in statement and current is not None and not lower.startswith("import"):
            kind, attributes, names = declared(statement)
            by_value = "value" in attributes
            table = FORTRAN_VALUE if by_value else FORTRAN_REFERENCE
            intent = next((a for a in attributes if a.startswith("intent")), "")
            for name, _ in names:
                current["kinds"][name] = (table.get(kind, f"{kind} {'value' if by_value else 'reference'}"),
                                          intent)
            continue
        match = re.match(r"(.+?), bind\(C, name=\"(\w+)\"\).*:: (\w+)", statement)
        if match and current is None:
            variables[match.group(2)] = FORTRAN_VALUE.get(match.group(1).replace(" ", ""), match.group(1))

    for name, (result, arguments) in sorted(functions.items()):
        if name == "time":  # reached as bdf_time (tests/consumers/check_fortran_names.cmake)
            continue
        interface = interfaces.get(name)
        if interface is None:
            problems.append(f"Fortran: no interface binds {name}")
            continue
        if not same_c_type(result, interface["result"]):
            problems.append(f"Fortran: {name} returns {result} in the header, {interface['result']} in the module")
        if len(arguments) != len(interface["arguments"]):
            problems.append(f"Fortran: {name} takes {len(arguments)} arguments in the header, "
                            f"{len(interface['arguments'])} in the module")
            continue
        for i, (c, argument) in enumerate(zip(arguments, interface["arguments"]), 1):
            kind, intent = interface["kinds"].get(argument, ("undeclared", ""))
            if not same_c_type(c, kind):
                problems.append(f"Fortran: argument {i} ({argument}) of {name} is {c} in the header, {kind} in the module")
    for name in sorted(set(interfaces) - set(functions) - {"free", "strlen"}):
        problems.append(f"Fortran: the module binds {name}, which no header declares")
    for name, c in sorted(data.items()):
        kind = variables.get(name)
        if kind is None:
            problems.append(f"Fortran: no variable binds {name}")
        elif not same_c_type(c, kind):
            problems.append(f"Fortran: the variable {name} is {c} in the header, {kind} in the module")
    if cursor != structs.get("cosmo_cursor"):
        problems.append(f"Fortran: cosmo_cursor's fields are {cursor}, the header's {structs.get('cosmo_cursor')}")

    for name, value in sorted(constants.items()):
        if name.startswith("BBNRATES_"):
            continue
        if name not in parameters:
            problems.append(f"Fortran: the header's constant {name} is no parameter of the module")
            continue
        kind, fortran = parameters[name]
        expected_kind = "integer(c_int)" if isinstance(value, int) else "real(c_double)"
        if kind != expected_kind or fortran != value or type(fortran) is not type(value):
            problems.append(f"Fortran: {name} is {value!r} in the header, {kind} {fortran!r} in the module")
    for name in sorted(set(parameters) - set(constants)):
        problems.append(f"Fortran: the parameter {name} is no constant of the headers")


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    include_dir, package_dir, module_path = argv[1:]
    constants, data, structs, functions = parse_headers(include_dir)
    problems = []
    if len(functions) < 50 or "bdf_rates" not in functions or "RATE_SLOTS" not in constants:
        problems.append(f"the headers' parse found only {sorted(functions)} and {sorted(constants)}")
    check_python(package_dir, constants, data, structs, functions, problems)
    check_fortran(module_path, constants, data, structs, functions, problems)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(functions)} functions, {len(data)} variables and {len(constants)} constants "
          "agree in the headers, the ctypes table and the Fortran module")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
