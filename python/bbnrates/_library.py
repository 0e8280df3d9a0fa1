# SPDX-License-Identifier: BSD-3-Clause
"""Finding and loading libbbnrates.so, and the ctypes signature of every name
it exports.

The library is looked for, in this order:

1. the path in the environment variable ``BBNRATES_LIBRARY`` (when it is set,
   nothing else is tried);
2. next to the package: ``bbnrates/libbbnrates.so.1`` or ``bbnrates/libbbnrates.so``;
3. a prefix install, with the package in ``PREFIX/lib/pythonX.Y/site-packages``
   (or ``PREFIX/lib/python3/dist-packages``): ``PREFIX/lib*/libbbnrates.so.1``,
   then the multiarch folder ``PREFIX/lib/<triplet>/libbbnrates.so.1``;
4. a source checkout, with the package in ``python/bbnrates``: the build
   folders ``build/libbbnrates.so`` first, then every other
   ``build*/libbbnrates.so``, the most recently built first;
5. the system's search path, through ``ctypes.util.find_library("bbnrates")``.

A file that exists but cannot be loaded (a sanitizer build, say), or that
lacks a function of this package (an older build), is passed over for the
next one.  The library is loaded once, on first use, with
``ctypes.CDLL`` (dlopen); its own calls of its exported names, ``time``
among them, always bind to its own definitions there.

The fatal entry points (``load_cosmo_data``, ``interp_cosmo_data``,
``rate_pn_enu`` and the accessors) end the whole interpreter on bad input.
They are declared here for completeness; the package itself calls only the
``*_checked`` forms for anything that can fail.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import glob
import os
import threading

ENVIRONMENT_VARIABLE = "BBNRATES_LIBRARY"

PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

_double = ctypes.c_double
_int = ctypes.c_int
_double_p = ctypes.POINTER(ctypes.c_double)
_int_p = ctypes.POINTER(ctypes.c_int)
_u64 = ctypes.c_uint64
_text = ctypes.c_char_p
_buffer = ctypes.c_char_p


class CosmoCursor(ctypes.Structure):
    """The lookup cursor of the *_cursor lookups (bbnrates/cosmo.h); all zero is a new one."""

    _fields_ = [("generation", ctypes.c_ulonglong), ("bracket", ctypes.c_int * 6)]


_cursor_p = ctypes.POINTER(CosmoCursor)

# name: (result type, argument types), as in the public headers.
FUNCTIONS = {
    # the per-step entry point and the table's host forwards
    "bdf_rates": (None, [_int, _int, _double_p, _double_p, _double, _double, _double, _double]),
    "bdf_rates_sampled": (None, [_double_p, _int, _double_p, _double_p, _double, _double, _double, _double]),
    "bdf_load_cosmo": (None, [_text]),
    "bdf_free_cosmo": (None, []),
    "bdf_time": (_double, [_double]),
    "bdf_temperature": (_double, [_double]),
    "bdf_neutrino_temperature": (_double, [_double]),
    "bdf_nb_eta": (_double, [_double]),
    "bdf_time_cursor": (_double, [_cursor_p, _double]),
    "bdf_temperature_cursor": (_double, [_cursor_p, _double]),
    "bdf_neutrino_temperature_cursor": (_double, [_cursor_p, _double]),
    "bdf_nb_eta_cursor": (_double, [_cursor_p, _double]),
    # rates
    "rate_pn_noerr": (None, [_double_p, _double_p, _int, _double, _double, _double, _double]),
    "rate_pn": (None, [_int, _double_p, _double_p, _double, _double, _double]),
    "rate_pn_enu": (_double, [_int, _int, _double, _double, _double]),
    "rate_pn_born": (None, [_double, _double, _double_p]),
    "rate_pn_enu_checked": (_int, [_int, _int, _double, _double, _double, _double_p, _buffer, _int]),
    "rate_weak": (None, [_int, _double_p]),
    "rate_all": (None, [_int, _double_p, _double]),
    "rate_all_many": (None, [_int, _int, _double_p, _double_p]),
    # rates at a deviate q per slot (q[1], q[2..11], q[12..100] of a rate vector)
    "rate_pn_sampled": (None, [_double, _double_p, _double_p, _double, _double, _double]),
    "rate_weak_sampled": (None, [_double_p, _double_p]),
    "rate_all_sampled": (None, [_double_p, _double_p, _double]),
    # the thermal-history table
    "extract_line_number": (_int, [_text]),
    "load_cosmo_data": (None, [_text]),
    "load_cosmo_data_checked": (_int, [_text, _buffer, _int]),
    "free_cosmo_data": (None, []),
    "determine_sort_order": (_int, [_double_p, _int]),
    "find_index": (_int, [_double_p, _int, _double]),
    "interp_cosmo_data": (_double, [_int, _int, _double]),
    "interp_cosmo_data_checked": (_int, [_int, _int, _double, _double_p, _buffer, _int]),
    "interp_cosmo_data_cursor": (_double, [_cursor_p, _int, _int, _double]),
    "interp_cosmo_data_cursor_checked": (_int, [_cursor_p, _int, _int, _double, _double_p, _buffer,
                                                _int]),
    "time": (_double, [_double]),
    "temperature": (_double, [_double]),
    "neutrino_temperature": (_double, [_double]),
    "dTdt": (_double, [_double]),
    "nb_eta_final_ratio": (_double, [_double]),
    # utilities; join_strings returns a block from malloc that the caller frees
    "max": (_double, [_double, _double]),
    "min": (_double, [_double, _double]),
    "factorial": (_double, [_int]),
    "join_strings": (ctypes.c_void_p, [_text, _text]),
    # what a host does around the rates (bbnrates/host.h), all non-fatal
    "draw_deviates": (_int, [_u64, _u64, _double_p, _buffer, _int]),
    "freezeout_run": (_int, [_double, _double, _double, _double_p, _int_p, _double_p, _buffer, _int]),
    "freezeout_run_custom": (_int, [_double, _double, _double, _double_p, _int, _double, _double_p,
                                    _int_p, _double_p, _buffer, _int]),
    "freezeout_run_sampled": (_int, [_double_p, _double, _double, _double_p, _int_p, _double_p,
                                     _buffer, _int]),
    "freezeout_monte_carlo": (_int, [_u64, _u64, _int, _double, _double, _int, _double_p, _buffer,
                                     _int]),
    "sample_statistics": (_int, [_int, _double_p, _double_p, _double_p, _double_p, _buffer, _int]),
    "rate_pn_many": (_int, [_int, _int, _double_p, _double_p, _double, _double_p, _double_p,
                            _buffer, _int]),
    "rate_pn_sampled_many": (_int, [_double, _int, _double_p, _double_p, _double, _double_p,
                                    _double_p, _buffer, _int]),
    "bdf_rates_many": (_int, [_int, _int, _int, _double_p, _double_p, _double, _double, _double_p,
                              _double_p, _buffer, _int]),
    "bdf_rates_sampled_many": (_int, [_double_p, _int, _int, _double_p, _double_p, _double,
                                      _double, _double_p, _double_p, _buffer, _int]),
    "rate_pn_enu_many": (_int, [_int, _int, _int, _double_p, _double_p, _double, _double_p,
                                _buffer, _int]),
    "interp_cosmo_data_many": (_int, [_int, _int, _int, _double_p, _double_p, _buffer, _int]),
}

# name: ctypes type of the exported variable.
DATA = {
    "COSMO_ROWS": ctypes.c_int,
    "cosmo_data_loaded": ctypes.c_bool,
    "cosmo_data": ctypes.POINTER(_double_p),
    "ERROR": ctypes.c_char_p,
    "INFO": ctypes.c_char_p,
    "use_color": ctypes.c_bool,
}

# The status codes of the *_checked functions (the exit codes of the fatal
# forms) and the exception each becomes.
EXCEPTIONS = {
    1: OSError,  # the file cannot be opened, or its lines cannot be counted
    80: ValueError,  # a malformed row, or the file ends early
    81: RuntimeError,  # no memory for the table, or too many rows
    82: ValueError,  # a column index outside 0..5
    83: RuntimeError,  # no table loaded
    84: ValueError,  # before the first value of the column, NaN, or < 2 rows
    85: ValueError,  # at or beyond the last value of the column
    87: RuntimeError,  # a lookup cursor of a table freed or reloaded since
    90: ValueError,  # an unknown n <-> p process
    91: RuntimeError,  # a null pointer (never passed by this package)
    92: ValueError,  # a negative count, or draws past 2**64 - 1
    93: ValueError,  # a value outside its documented range
}

MESSAGE_SIZE = 4096

_lock = threading.Lock()
_loaded = None  # (CDLL, path)


def candidates():
    """The paths tried, in order, before the system's search path."""
    explicit = os.environ.get(ENVIRONMENT_VARIABLE)
    if explicit:
        return [explicit]
    site = os.path.dirname(PACKAGE_DIR)
    found = [os.path.join(PACKAGE_DIR, name) for name in ("libbbnrates.so.1", "libbbnrates.so")]
    prefix = os.path.join(site, "..", "..", "..")
    for pattern in (("lib*",), ("lib", "*-linux-*")):
        found += sorted(glob.glob(os.path.join(glob.escape(prefix), *pattern, "libbbnrates.so.1")))
    checkout = os.path.dirname(site)
    builds = glob.glob(os.path.join(glob.escape(checkout), "build*", "libbbnrates.so"))
    builds.sort(key=os.path.getmtime, reverse=True)
    main_build = os.path.join(checkout, "build", "libbbnrates.so")
    builds.sort(key=lambda path: path != main_build)
    found += builds
    return [os.path.normpath(path) for path in found]


def _declare(lib, path):
    for name, (result, arguments) in FUNCTIONS.items():
        try:
            function = getattr(lib, name)
        except AttributeError:
            raise OSError(f"no function {name}: older than this package") from None
        function.restype = result
        function.argtypes = arguments


def _load(path):
    lib = ctypes.CDLL(path)
    _declare(lib, path)
    return lib, path


def _open():
    """Loads the first candidate that loads and has every function."""
    tried = []
    explicit = os.environ.get(ENVIRONMENT_VARIABLE)
    for path in candidates():
        if not explicit and not os.path.exists(path):
            continue
        try:
            return _load(path)
        except OSError as failure:
            if explicit:
                raise OSError(f"cannot load {ENVIRONMENT_VARIABLE}={path}: {failure}") from None
            tried.append(f"{path} ({failure})")
    name = ctypes.util.find_library("bbnrates")
    if name is not None:
        try:
            return _load(name)
        except OSError as failure:
            tried.append(f"{name} ({failure})")
    detail = "; tried " + ", ".join(tried) if tried else ""
    raise OSError(
        "cannot find libbbnrates.so: build it (scripts/build) or set "
        f"{ENVIRONMENT_VARIABLE} to its path{detail}"
    )


def library() -> ctypes.CDLL:
    """The loaded library (ctypes.CDLL) with every function declared, loaded
    at the first call (``library_path`` tells from where).

    Returns
    -------
    ctypes.CDLL
        The library, every entry point with its argument and result types.

    Raises
    ------
    OSError
        When no library can be loaded (the message says where it looked and
        how to name one), or the one found lacks a function this package
        declares (an older build).

    Examples
    --------
    >>> bbnrates.library().factorial(5)
    120.0
    """
    global _loaded
    if _loaded is not None:  # loaded once, never replaced: no lock needed to read it
        return _loaded[0]
    with _lock:
        if _loaded is None:
            _loaded = _open()
        return _loaded[0]


def library_path() -> str:
    """The path (or name) from which the library was loaded.

    Returns
    -------
    str
        BBNRATES_LIBRARY's value, the file beside the package or in a build
        folder of the checkout or the prefix, or the SONAME the system's
        search found.

    Raises
    ------
    OSError
        As ``library``.

    Examples
    --------
    >>> bbnrates.library_path()
    '...libbbnrates.so...'
    """
    library()
    return _loaded[1]


def variable(name):
    """The exported variable `name` as a ctypes object living in the library."""
    return DATA[name].in_dll(library(), name)


def message_buffer():
    return ctypes.create_string_buffer(MESSAGE_SIZE)


def call_checked(function, *arguments) -> None:
    """function(*arguments, message, message_size), a host function that
    only writes its outputs, raising its failure as an exception.  It runs
    first without a message buffer; a failing call is made again with one,
    for the library's diagnostic line."""
    status = function(*arguments, None, 0)
    if status:
        message = message_buffer()
        raise_for_status(function(*arguments, message, MESSAGE_SIZE) or status, message)


def message_text(message):
    """The library's diagnostic line without its newline and without the
    ERROR prefix that a C host's standard error would show."""
    text = message.value.decode("utf-8", "replace").rstrip("\n")
    prefix = variable("ERROR").value
    prefix = prefix.decode("utf-8", "replace") if prefix else ""
    if prefix and text.startswith(prefix):
        text = text[len(prefix):].lstrip(" ")
    return text


def raise_for_status(status, message):
    """Turns the status of a non-fatal call into its exception, carrying the
    library's diagnostic line."""
    if status == 0:
        return
    raise EXCEPTIONS.get(status, RuntimeError)(message_text(message))
