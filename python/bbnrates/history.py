# SPDX-License-Identifier: BSD-3-Clause
"""The thermal history of the background universe: a six-column table loaded
into the library and interpolated by a power law between neighbouring rows.

The table lives in the library as process-wide state: one table is loaded
at a time.  A ``ThermalHistory`` loads its file when it is made and again
whenever another table was loaded since, so several instances can be used
side by side (each switch reloads a file).  Table operations from several
Python threads are serialised by a lock.

Units for users: times in s, temperatures in T9 (10^9 K), dT/dt in T9 per s,
the Hubble rate in 1/s, the baryon-to-photon ratio as eta / eta_final.  The
library holds temperatures in MeV (and dT/dt in keV/s); the conversion is
T9 = T_MeV / 0.08617333262.  ``ThermalHistory.interp`` gives the raw values
in the library's units.

Where the C library would end the process, these functions raise:
``OSError`` (the file cannot be opened or its lines counted),
``ValueError`` (a malformed file, a column index outside 0..5, a value
outside the table) or ``RuntimeError`` (no memory for the table, no table
loaded), with the library's message (without the ERROR prefix of a C host's
standard error).  A value outside the table raises ValueError naming the
argument in the unit it was given and the range the loaded table covers.

Naming a thermal history: wherever a function, a figure or a command line
takes a history, it is one of

* None: the bundled standard table;
* the str "standard" or "precise": that bundled table (``BUNDLED_HISTORIES``);
* any other str, bytes or os.PathLike: the path of a table file (so
  "./precise" is a file of that name);
* a ``ThermalHistory``: that table (not on a command line).

``table_path`` and ``as_history`` apply the rule; the tool's ``--history``
takes the same names and paths.
"""

from __future__ import annotations

import ctypes
import errno
import os
import threading
from typing import Optional

import numpy

from . import _arrays
from ._arrays import double_pointer as _p
from ._library import (
    EXCEPTIONS,
    PACKAGE_DIR,
    library,
    message_buffer,
    message_text,
    raise_for_status,
    variable,
)

COL_TIME = 0
COL_TEMPERATURE = 1
COL_DTDT = 2
COL_NEUTRINO_TEMPERATURE = 3
COL_RATE = 4
COL_NB_ETA = 5

_double = ctypes.c_double

MEV_PER_T9 = 0.08617333262  # k_B x 10^9 K in MeV
KEV_PER_T9 = 1000.0 * MEV_PER_T9

DATA_DIR_VARIABLE = "BBNRATES_DATA_DIR"
STANDARD_HISTORY = "standard_history.txt"
PRECISE_HISTORY = "precise_history.txt"

# The bundled tables by name: "standard", neutrinos decoupled instantly before
# e+e- annihilation and an ideal plasma; "precise", neutrinos that decouple
# gradually while the pairs heat them and the plasma's QED pressure to O(e^3)
# (``bbnrates generate-history --precise``; data/README.md).
BUNDLED_HISTORIES = {"standard": STANDARD_HISTORY, "precise": PRECISE_HISTORY}
# Their late N_eff, as ``generate-history --report`` prints it.
BUNDLED_N_EFF = {"standard": 3.0, "precise": 3.044203}

_table_lock = threading.RLock()
_loaded_owner = None  # the token of the ThermalHistory whose file is loaded
_lock_held_at_fork = False


# A child made by fork() has only the forking thread: a lock that another
# thread held then would stay held in the child for ever.  The child gets a
# new lock; where another thread held it, that thread may have been loading
# a table, so the child's first use loads its table afresh.
def _before_fork():
    global _lock_held_at_fork
    _lock_held_at_fork = not _table_lock.acquire(blocking=False)
    if not _lock_held_at_fork:
        _table_lock.release()


def _after_fork_in_child():
    global _table_lock, _loaded_owner
    _table_lock = threading.RLock()
    if _lock_held_at_fork:
        _loaded_owner = None


os.register_at_fork(before=_before_fork, after_in_child=_after_fork_in_child)


def _bundled_file(name: str) -> str:
    if name not in BUNDLED_HISTORIES:
        raise ValueError(f"history = {name!r} is not a bundled table; "
                         f"the names are {', '.join(map(repr, BUNDLED_HISTORIES))}")
    return BUNDLED_HISTORIES[name]


def n_eff(name: str = "standard") -> float:
    """The late N_eff of the bundled table ``name`` ("standard" or "precise").

    Parameters
    ----------
    name : str, optional
        A bundled table's name (default "standard").

    Returns
    -------
    float
        Its effective number of neutrino species after decoupling.

    Raises
    ------
    ValueError
        For a name that is not a bundled table's.

    Examples
    --------
    >>> bbnrates.history.n_eff(), bbnrates.history.n_eff("precise")
    (3.0, 3.044203)
    """
    _bundled_file(name)
    return BUNDLED_N_EFF[name]


def bundled_table(name: str = "standard"):
    """The path of a bundled history (T9 from 100 down to 0.01): "standard"
    (the default) or "precise" (see ``BUNDLED_HISTORIES``).

    Looked for in ``$BBNRATES_DATA_DIR`` (when set, nothing else is tried),
    then in ``bbnrates/data/`` next to the package, then in ``data/`` of the
    source checkout that holds the package in ``python/bbnrates``.

    Parameters
    ----------
    name : str, optional
        "standard" (the default) or "precise".

    Returns
    -------
    str
        The table file's path.

    Raises
    ------
    ValueError
        For a name that is not a bundled table's.
    FileNotFoundError
        Where none of the folders holds the file (the message names them).

    Examples
    --------
    >>> bbnrates.history.bundled_table("precise")
    '...precise_history.txt'
    """
    file = _bundled_file(name)
    explicit = os.environ.get(DATA_DIR_VARIABLE)
    if explicit:
        folders = [explicit]
    else:
        folders = [
            os.path.join(PACKAGE_DIR, "data"),
            os.path.join(os.path.dirname(os.path.dirname(PACKAGE_DIR)), "data"),
        ]
    for folder in folders:
        path = os.path.join(folder, file)
        if os.path.isfile(path):
            return os.path.normpath(path)
    raise FileNotFoundError(
        f"cannot find {file} in {', '.join(folders)}; "
        f"set {DATA_DIR_VARIABLE} to the folder that holds it"
    )


def is_bundled_name(history) -> bool:
    """Whether `history` names a bundled table: exactly the str "standard" or
    "precise"; any other text is a path.

    Parameters
    ----------
    history : object
        Any value: a history as the functions take one, or anything else.

    Returns
    -------
    bool
        True for a str that is a key of ``BUNDLED_HISTORIES``; False for
        anything else, bytes and path-like objects of those names too.

    Raises
    ------
    None
        Nothing: every value has an answer.

    Examples
    --------
    >>> [bbnrates.history.is_bundled_name(h) for h in ("precise", "./precise", b"precise", None)]
    [True, False, False, False]
    """
    return isinstance(history, str) and history in BUNDLED_HISTORIES


def table_path(history=None, name: str = "history") -> str:
    """The table file that `history` names by the package's one rule (see the
    module's docstring): None the bundled standard table, "standard" or
    "precise" a bundled one, any other str, bytes or path-like the path of
    a table, a ThermalHistory its own file.  `name` names the argument in
    errors.  A path is given back as it is, not looked for: a file that is
    not there is found out when it is loaded.

    Parameters
    ----------
    history : None, str, bytes, os.PathLike or ThermalHistory, optional
        The history (None, the bundled standard table, by default).
    name : str, optional
        The argument's name in the messages of errors (default "history").

    Returns
    -------
    str
        The table file's path: a bundled table's as ``bundled_table`` finds
        it, a path given as bytes or path-like as a str, a ThermalHistory's
        ``path``.

    Raises
    ------
    TypeError
        For a history that is none of those.
    ValueError
        For a path with a NUL byte in it.
    FileNotFoundError
        For a bundled table that none of ``bundled_table``'s folders holds.

    Examples
    --------
    >>> os.path.basename(bbnrates.history.table_path("precise"))
    'precise_history.txt'
    >>> bbnrates.history.table_path("./precise")
    './precise'
    >>> bbnrates.history.table_path(3.0)
    Traceback (most recent call last):
    ...
    TypeError: history must be None, a bundled name ('standard', 'precise'), a path or a ThermalHistory, not float
    """
    if isinstance(history, ThermalHistory):
        return history.path
    if history is None or is_bundled_name(history):
        return bundled_table("standard" if history is None else history)
    if not isinstance(history, (str, bytes, os.PathLike)):
        raise TypeError(f"{name} must be None, a bundled name "
                        f"({', '.join(map(repr, BUNDLED_HISTORIES))}), a path or a "
                        f"ThermalHistory, not {type(history).__name__}")
    _arrays.path(name, history)
    return os.fsdecode(os.fspath(history))


def as_history(history=None) -> "ThermalHistory":
    """`history` itself when it is a ThermalHistory, else the ThermalHistory
    of the table it names (``table_path``), a new instance that loads it.

    Parameters
    ----------
    history : None, str, bytes, os.PathLike or ThermalHistory, optional
        The history, by the rule of ``table_path`` (None, the bundled
        standard table, by default).

    Returns
    -------
    ThermalHistory
        `history` itself, or a new instance of the table it names.

    Raises
    ------
    TypeError
        For a history that is none of those (the message names the
        argument "history").
    FileNotFoundError, PermissionError, IsADirectoryError, OSError, ValueError, RuntimeError
        As ``table_path`` and ``ThermalHistory`` for a table that cannot be
        found, opened or loaded.

    Examples
    --------
    >>> standard = bbnrates.ThermalHistory()
    >>> bbnrates.history.as_history(standard) is standard
    True
    >>> bbnrates.history.as_history("precise").n_eff
    3.044203
    >>> bbnrates.history.as_history(["precise"])
    Traceback (most recent call last):
    ...
    TypeError: history must be None, a bundled name ('standard', 'precise'), a path or a ThermalHistory, not list
    """
    if isinstance(history, ThermalHistory):
        return history
    table_path(history)  # a bad history named as such
    return ThermalHistory(history)


def _head(encoded: bytes) -> bytes:
    """The first 64 KiB of the file, b"" where it cannot be read."""
    try:
        with open(encoded, "rb") as table:
            return table.read(1 << 16)
    except OSError:
        return b""


def _cr_alone(head: bytes) -> bool:
    """Lines ended by a carriage return alone: the loader reads such a file
    as one line, at most one row."""
    return b"\n" not in head and b"\r" in head


def _no_complete_row(path: str, head: bytes) -> str:
    """Why a file that loaded gave no row: the likely cause, in words."""
    if not head:
        cause = "the file is empty"
    elif _cr_alone(head):
        cause = "its lines end in CR alone; a row ends at a newline (LF)"
    elif b"\n" not in head:
        cause = "it has no newline, and its one line is not a row of six numbers"
    else:
        cause = "no line holds six numbers"
    return f"The table '{path}' has no complete row: {cause}."


_CANNOT_OPEN = 1  # the library's status for a file it cannot open or count

# The factors the loader multiplies the file's columns by (the file holds
# t in s, T in keV, dT/dt in keV^2, T_nu in keV, H in MeV, eta/eta_final x 1e9;
# docs/table-format.md).
FILE_FACTORS = (1.0, 0.001, 1.5192674479961275e18, 0.001, 1.5192674479961276e21, 1e-9)


def _is_number(text: str) -> bool:
    try:
        float(text)
    except ValueError:
        return False
    return True


def _row_hint(encoded: bytes) -> Optional[str]:
    """For a table the library refuses: the first line that is no row of six
    numbers, and for a '#' line that the table has no comments; None when
    every line is a row."""
    try:
        with open(encoded, "rb") as table:
            for number, raw in enumerate(table, 1):
                line = raw.decode("utf-8", "replace").rstrip("\r\n")
                shown = line if len(line) <= 40 else line[:40] + "..."
                if line.lstrip().startswith("#"):
                    return (f"line {number}, {shown!r}, is a comment: the table has no comments "
                            f"or header lines")
                fields = line.split()
                if not fields:
                    return (f"line {number}, {shown!r}, is blank: every line of the table is a "
                            f"row of six numbers")
                if len(fields) < 6 or not all(map(_is_number, fields[:6])):
                    return (f"line {number}, {shown!r}, does not begin with six numbers: every "
                            f"line of the table is a row of six numbers")
    except OSError:
        return None
    return None


def _file_error(encoded: bytes, shown: str, message) -> OSError:
    """The OSError subclass of a table file that cannot be opened, with its
    errno and filename as open() gives them (FileNotFoundError,
    PermissionError, IsADirectoryError); the library's own message where
    the system reports nothing (a FIFO, a device, a failed count)."""
    code = None
    try:
        os.close(os.open(encoded, os.O_RDONLY | os.O_NONBLOCK))
    except OSError as failure:
        code = failure.errno
    else:
        if os.path.isdir(encoded):
            code = errno.EISDIR
    if code is None:
        return OSError(message_text(message))
    return OSError(code, os.strerror(code), shown)


def load_table(path) -> None:
    """Loads the table file into the library, replacing any loaded table.
    A failed load leaves no table loaded; a file with no complete row is
    refused (ValueError naming the likely cause).  ``ThermalHistory`` loads
    its table through here and reloads it when another was loaded since.

    Parameters
    ----------
    path : str or os.PathLike
        The table file.

    Returns
    -------
    None

    Raises
    ------
    FileNotFoundError, PermissionError, IsADirectoryError, OSError, ValueError, RuntimeError
        As ``ThermalHistory``.

    Examples
    --------
    >>> bbnrates.history.load_table(bbnrates.history.bundled_table())
    >>> bbnrates.history.interpolate(bbnrates.history.COL_TIME, bbnrates.history.COL_TEMPERATURE, 100.0)
    0.10772125139904681
    """
    global _loaded_owner
    encoded = _arrays.path("path", path)
    shown = os.fsdecode(encoded)
    message = message_buffer()
    with _table_lock:
        _loaded_owner = None
        lib = library()
        status = lib.load_cosmo_data_checked(encoded, message, len(message))
        if status == _CANNOT_OPEN:
            raise _file_error(encoded, shown, message)
        try:
            raise_for_status(status, message)
        except ValueError as failure:
            hint = _row_hint(encoded)
            if hint is None:
                raise
            hinted = ValueError(f"{failure}\n{hint}")
            hinted.message_lines = (str(failure), hint)  # each a line of a command's message
            raise hinted from None
        rows = variable("COSMO_ROWS").value
        if rows <= 1:
            head = _head(encoded)
            if rows == 0 or _cr_alone(head):
                lib.free_cosmo_data()
                raise ValueError(_no_complete_row(shown, head))


def free_table():
    """Releases the loaded table; nothing happens when none is loaded.

    Returns
    -------
    None

    Raises
    ------
    OSError
        When the library cannot be loaded.

    Examples
    --------
    >>> bbnrates.history.free_table()
    >>> bbnrates.history.interpolate(0, 1, 100.0)
    Traceback (most recent call last):
    ...
    RuntimeError: ...
    """
    global _loaded_owner
    with _table_lock:
        _loaded_owner = None
        library().free_cosmo_data()


def interpolate(xcol: int, ycol: int, x):
    """Column ycol of the loaded table at the value(s) x of column xcol, in
    the library's units; x may be a number or an array of any shape.

    Parameters
    ----------
    xcol, ycol : int
        Columns, 0 to 5 (COL_TIME ... COL_NB_ETA).
    x : float or array_like
        Values of column xcol.

    Returns
    -------
    float or numpy.ndarray
        Column ycol at x.

    Raises
    ------
    TypeError
        For an x that is not numbers.
    ValueError
        For a column outside 0 to 5, or an x outside the table.
    RuntimeError
        When no table is loaded.

    Examples
    --------
    >>> bbnrates.history.load_table(bbnrates.history.bundled_table())
    >>> bbnrates.history.interpolate(bbnrates.history.COL_TIME, bbnrates.history.COL_TEMPERATURE, 100.0)
    0.10772125139904681
    """
    _arrays.check_size(x)
    with _table_lock:
        return _interpolate(xcol, ycol, _arrays.floats("x", x), 1.0, 1.0, _X)


class _Argument:
    """How a value is named in an error: its name and its unit."""

    def __init__(self, name: str, unit: str):
        self.name, self.unit = name, unit

    def show(self, value: float) -> str:
        return f"{value:.6g}" + (f" {self.unit}" if self.unit else "")


_T9, _T, _X = _Argument("T9", ""), _Argument("t", "s"), _Argument("x", "")


def _range_error(argument: _Argument, xcol: int, x_unit: float, value: float) -> ValueError:
    rows = variable("COSMO_ROWS").value
    column = variable("cosmo_data")[xcol]
    first, last = column[0] / x_unit, column[rows - 1] / x_unit
    direction = "up" if last >= first else "down"
    if rows < 2:
        covers = "fewer than two rows, so nothing can be interpolated"
    else:
        covers = (f"which covers {argument.name} from {argument.show(first)} {direction} to "
                  f"{argument.show(last)}, the last excluded")
    return ValueError(f"{argument.name} = {argument.show(value)} is outside the loaded table, "
                      f"{covers}")


def _point(xcol: int, ycol: int, x: float, x_unit: float, y_unit: float):
    """y / y_unit at x * x_unit, one point, or None when the library
    refuses it (then the array form raises the error)."""
    y = _double()
    if library().interp_cosmo_data_checked(xcol, ycol, x * x_unit, y, None, 0):
        return None
    return y.value / y_unit


def _interpolate(xcol, ycol, values, x_unit, y_unit, argument):
    # y / y_unit at x * x_unit: converts between the users' and the library's
    # units; values is the caller's float64 array, already checked; the
    # caller holds the table lock
    xcol = _arrays.integer("xcol", xcol)
    ycol = _arrays.integer("ycol", ycol)
    if values.size == 1:
        found = _point(xcol, ycol, values.item(), x_unit, y_unit)
        if found is not None:
            return found if values.shape == () else numpy.array(found).reshape(values.shape)
    _arrays.check_count(values.size)  # before a copy of that size
    given = numpy.ascontiguousarray(values).reshape(-1)
    result = numpy.empty(given.size)
    if _in_library_units(xcol, ycol, given, x_unit, result) == 0:
        if y_unit != 1.0:
            result /= y_unit
        return _arrays.scalar_or_array(result, values.shape)
    # a point fails: the call again on the whole array, for the message
    flat = given * x_unit
    message = message_buffer()
    status = library().interp_cosmo_data_many(xcol, ycol, flat.size, _p(flat), _p(result),
                                              message, len(message))
    if status in (84, 85):  # outside the table; a bad column is 82, tested first
        # the first failing point is the one after the filled ones; the
        # library reports it in its units, the caller gets their own
        failing = _first_failing(xcol, ycol, flat)
        raise _range_error(argument, xcol, x_unit, given.item(failing))
    raise EXCEPTIONS.get(status, RuntimeError)(message_text(message))


_CONVERTED_CHUNK = 4096  # points converted to the library's units at a time


def _in_library_units(xcol: int, ycol: int, given: numpy.ndarray, x_unit: float,
                      result: numpy.ndarray) -> int:
    """interp_cosmo_data_many at given * x_unit into result, the product
    formed a chunk at a time in one small scratch array rather than in a
    copy of the whole input; the status of the first chunk that fails."""
    lib = library()
    if x_unit == 1.0:
        return lib.interp_cosmo_data_many(xcol, ycol, given.size, _p(given), _p(result), None, 0)
    scratch = numpy.empty(min(given.size, _CONVERTED_CHUNK))
    for start in range(0, given.size, _CONVERTED_CHUNK):
        part = given[start:start + _CONVERTED_CHUNK]
        numpy.multiply(part, x_unit, out=scratch[:part.size])
        status = lib.interp_cosmo_data_many(xcol, ycol, part.size, _p(scratch),
                                            _p(result[start:]), None, 0)
        if status:
            return status
    return 0


def _first_failing(xcol: int, ycol: int, flat: numpy.ndarray) -> int:
    """The index of the first point that the table cannot interpolate,
    found by halving with the library's own array call."""
    lo, hi = 0, flat.size  # the failing point lies in [lo, hi)
    scratch = numpy.empty(flat.size)
    lib = library()
    while hi - lo > 1:
        middle = (lo + hi) // 2
        part = flat[lo:middle]  # a slice of a new flat array: contiguous
        status = lib.interp_cosmo_data_many(xcol, ycol, part.size, _p(part), _p(scratch),
                                            None, 0)
        if status != 0:
            hi = middle
        else:
            lo = middle
    return lo


def _file_values(in_memory: numpy.ndarray, factor: float) -> numpy.ndarray:
    """The file's values of a column the loader multiplies by `factor`: of
    in_memory / factor and its two neighbours, the one whose product with
    the factor is the value in memory (the quotient itself when none is)."""
    quotient = in_memory / factor
    chosen = quotient.copy()
    for direction in (-numpy.inf, numpy.inf):
        neighbour = numpy.nextafter(quotient, direction)
        better = (chosen * factor != in_memory) & (neighbour * factor == in_memory)
        chosen[better] = neighbour[better]
    return chosen


def _write_columns(path, columns) -> None:
    """The six columns as rows of the table format, each number in the
    shortest text that reads back to it."""
    with open(path, "w", encoding="ascii") as table:
        for row in zip(*(column.tolist() for column in columns)):
            table.write(" ".join(map(repr, row)) + "\n")


class ThermalHistory:
    """A thermal-history table: the bundled standard history by default,
    else the table that ``path`` names, a bundled name ("standard" or
    "precise") or the path of a six-column file (see data/README.md for the
    format), by the rule of ``table_path``; ``history`` is another way to
    give a bundled name.  ``n_eff`` is the late N_eff of a bundled table,
    None for a file.  ``from_arrays`` makes a table of columns, ``write``
    writes one.

    Loading happens here, so a bad file raises at once.  Only one table is
    loaded in the library at a time: an instance reloads its file before
    interpolating whenever another table was loaded since.

    Parameters
    ----------
    path : str or os.PathLike, optional
        A table file.
    history : str, optional
        A bundled table's name, "standard" or "precise"; not with `path`.

    Raises
    ------
    FileNotFoundError, PermissionError, IsADirectoryError
        For a file that cannot be opened, with its errno and filename.
    OSError
        For a file that is no regular file, or whose lines cannot be counted.
    ValueError
        For a malformed file, or one with no complete row.
    RuntimeError
        For no memory for the table.

    Examples
    --------
    >>> with bbnrates.ThermalHistory() as history:
    ...     history.time([3.0, 1.0])
    array([ 12.67188154, 168.10892504])
    >>> history.time(1.0)
    Traceback (most recent call last):
    ...
    ValueError: ThermalHistory('...standard_history.txt') is closed
    >>> bbnrates.ThermalHistory().time(1e6)
    Traceback (most recent call last):
    ...
    ValueError: T9 = 1e+06 is outside the loaded table, which covers T9 from 100 down to 0.01, the last excluded
    >>> bbnrates.ThermalHistory("no-such-table.txt")
    Traceback (most recent call last):
    ...
    FileNotFoundError: [Errno 2] No such file or directory: 'no-such-table.txt'
    """

    def __init__(self, path=None, history=None):
        if path is not None and history is not None:
            raise ValueError("give either path or history, not both")
        if history is not None:
            _bundled_file(history)
            path = history
        if isinstance(path, ThermalHistory):
            path = path.path
        bundled = path is None or is_bundled_name(path)
        self.path = table_path(path, "path")
        self.n_eff = n_eff("standard" if path is None else path) if bundled else None
        self._token = object()
        self._closed = False
        self._load()

    @classmethod
    def from_arrays(cls, time, T9, Tnu9, hubble_rate, eta_ratio, dT9_dt=None, *, path,
                    units="package"):
        """Writes a table of the given columns to `path` in the table format
        and loads it: a table from a Boltzmann code's output.

        Parameters
        ----------
        time, T9, Tnu9, hubble_rate, eta_ratio, dT9_dt : array_like
            One value per row, at least two rows, all finite.  With
            ``units="package"`` (the default) in the units ``table()``
            gives: time in s, photon and neutrino temperatures in T9
            (10^9 K), the Hubble rate in 1/s, eta / eta_final, dT9/dt in
            T9 per s; dT9_dt may be left out, then it is taken from T9(t),
            d ln T9 / d ln t by ``numpy.gradient`` times T9 / t.  With
            ``units="table"`` the columns of the file itself: t in s, T and
            T_nu in keV, H in MeV, eta / eta_final times 10^9, dT/dt in keV^2
            (keV per hbar/keV; docs/table-format.md).
        path : str or path-like
            The file to write (replaced when it exists).
        units : str, optional
            "package" or "table".

        Returns
        -------
        ThermalHistory
            The table loaded from `path`.

        Raises
        ------
        ValueError
            For columns of different lengths, fewer than two rows, values
            that are not finite, no dT9_dt in table units, or another
            `units`.
        OSError
            For a file that cannot be written.

        Examples
        --------
        >>> import tempfile
        >>> tmp = tempfile.mkdtemp()
        >>> columns = bbnrates.ThermalHistory("precise").table()
        >>> copy = bbnrates.ThermalHistory.from_arrays(**columns, path=tmp + "/copy.txt")
        >>> copy.time(1.0) == bbnrates.ThermalHistory("precise").time(1.0)
        True
        """
        if units not in ("package", "table"):
            raise ValueError(f"units must be 'package' or 'table', not {units!r}")
        if dT9_dt is None and units == "table":
            raise ValueError("in table units dT9_dt (the file's dT/dt column) must be given")
        given = {"time": time, "T9": T9, "Tnu9": Tnu9, "hubble_rate": hubble_rate,
                 "eta_ratio": eta_ratio}
        if dT9_dt is not None:
            given["dT9_dt"] = dT9_dt
        columns = {}
        for name, values in given.items():
            column = numpy.asarray(_arrays.finite(name, values), dtype=numpy.float64)
            if column.ndim != 1:
                raise ValueError(f"{name} must be one value per row, not of shape {column.shape}")
            columns[name] = column
        rows = {column.size for column in columns.values()}
        if len(rows) != 1:
            raise ValueError("the columns must have the same length, not "
                             + ", ".join(f"{name} {column.size}" for name, column in columns.items()))
        if rows.pop() < 2:
            raise ValueError("a table needs at least two rows")
        if "dT9_dt" not in columns:
            t, T = columns["time"], columns["T9"]
            if not (numpy.all(t > 0) and numpy.all(T > 0)):
                raise ValueError("dT9_dt is taken from T9(t) in the logarithm: time and T9 must "
                                 "be positive, or give dT9_dt")
            columns["dT9_dt"] = numpy.gradient(numpy.log(T), numpy.log(t)) * T / t
        order = ("time", "T9", "dT9_dt", "Tnu9", "hubble_rate", "eta_ratio")
        if units == "table":
            file_columns = [columns[name] for name in order]
        else:
            in_memory = [columns["time"], columns["T9"] * MEV_PER_T9,
                         columns["dT9_dt"] * KEV_PER_T9, columns["Tnu9"] * MEV_PER_T9,
                         columns["hubble_rate"], columns["eta_ratio"]]
            file_columns = [_file_values(values, factor)
                            for values, factor in zip(in_memory, FILE_FACTORS)]
        _write_columns(path, file_columns)
        return cls(path)

    def write(self, path):
        """Writes the table to `path` in the table format, the library's
        values divided by the loader's factors (``FILE_FACTORS``), each in
        the shortest text that the loader reads back to the same value where
        one exists; the written table loads to the same bits.

        Parameters
        ----------
        path : str or os.PathLike
            The file to write (replaced when it exists).

        Returns
        -------
        None

        Raises
        ------
        ValueError
            For a closed instance.
        OSError
            For a file that cannot be written.
        FileNotFoundError, PermissionError, IsADirectoryError, OSError, ValueError, RuntimeError
            As ``ThermalHistory``, when another table was loaded since and
            this instance's file can no longer be loaded again.

        Examples
        --------
        >>> import tempfile
        >>> tmp = tempfile.mkdtemp()
        >>> standard = bbnrates.ThermalHistory()
        >>> standard.write(tmp + "/standard.txt")
        >>> bbnrates.ThermalHistory(tmp + "/standard.txt").time(1.0) == standard.time(1.0)
        True
        """
        with _table_lock:
            self._make_current()
            rows = variable("COSMO_ROWS").value
            data = variable("cosmo_data")
            columns = [_file_values(numpy.ctypeslib.as_array(data[c], shape=(rows,)).copy(),
                                    FILE_FACTORS[c]) for c in range(6)]
        _write_columns(path, columns)

    def __repr__(self):
        return f"ThermalHistory({self.path!r})"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _load(self):
        global _loaded_owner
        with _table_lock:
            load_table(self.path)
            _loaded_owner = self._token

    def _lookup(self, xcol, ycol, value, check, x_unit, y_unit, argument):
        """Column ycol at the value(s) of column xcol given in the users'
        units, check(name, value) the argument's check."""
        with _table_lock:
            if _loaded_owner is not self._token:
                self._make_current()
            # a float the library refuses (out of the table, or of the
            # check's domain, which the table's columns lie inside) takes the
            # general route, which names the argument
            if type(value) is float:
                found = _point(xcol, ycol, value, x_unit, y_unit)
                if found is not None:
                    return found
            _arrays.check_size(value)  # before the check reads every point
            return _interpolate(xcol, ycol, check(argument.name, value), x_unit, y_unit,
                                argument)

    def _at_times(self, ycol, t, y_unit=1.0):
        return self._lookup(COL_TIME, ycol, t, _arrays.finite, 1.0, y_unit, _T)

    def _make_current(self):
        if self._closed:
            raise ValueError(f"{self!r} is closed")
        if _loaded_owner is not self._token:
            self._load()

    def close(self):
        """Releases the library's table if it is this instance's; the
        instance cannot be used afterwards.

        Returns
        -------
        None

        Raises
        ------
        OSError
            When the library cannot be loaded.

        Examples
        --------
        >>> history = bbnrates.ThermalHistory()
        >>> history.close()
        >>> history.rows
        Traceback (most recent call last):
        ...
        ValueError: ThermalHistory('...standard_history.txt') is closed
        """
        with _table_lock:
            if _loaded_owner is self._token:
                free_table()
            self._closed = True

    @property
    def rows(self):
        """The number of rows of the table."""
        with _table_lock:
            self._make_current()
            return variable("COSMO_ROWS").value

    def time(self, T9):
        """The time at a photon temperature.

        Parameters
        ----------
        T9 : float or array_like
            Photon temperature, 10^9 K (finite, positive).

        Returns
        -------
        float or numpy.ndarray
            Time, s.

        Raises
        ------
        TypeError
            For a T9 that is not numbers.
        ValueError
            For a T9 that is not finite and positive, or outside the table
            (the message gives the range of T9 that the table covers), or a
            closed instance.

        Examples
        --------
        >>> bbnrates.ThermalHistory().time(3.0)
        12.671881537433
        """
        return self._lookup(COL_TEMPERATURE, COL_TIME, T9, _arrays.temperatures, MEV_PER_T9, 1.0,
                            _T9)

    def temperature(self, t):
        """The photon temperature at a time.

        Parameters
        ----------
        t : float or array_like
            Time, s (finite).

        Returns
        -------
        float or numpy.ndarray
            Photon temperature, T9 (10^9 K).

        Raises
        ------
        TypeError
            For a t that is not numbers.
        ValueError
            For a t that is not finite, or outside the table (the message
            gives the range of times that it covers), or a closed instance.

        Examples
        --------
        >>> bbnrates.ThermalHistory().temperature([10.0, 100.0])
        array([3.33777895, 1.25005321])
        """
        return self._at_times(COL_TEMPERATURE, t, MEV_PER_T9)

    def neutrino_temperature(self, t):
        """The neutrino temperature at a time.

        Parameters
        ----------
        t : float or array_like
            Time, s (finite).

        Returns
        -------
        float or numpy.ndarray
            Neutrino temperature, T9 (10^9 K).

        Raises
        ------
        TypeError
            For a t that is not numbers.
        ValueError
            For a t that is not finite, or outside the table (the message
            gives the range of times that it covers), or a closed instance.

        Examples
        --------
        >>> bbnrates.ThermalHistory().neutrino_temperature(100.0)
        0.9690339880152703
        """
        return self._at_times(COL_NEUTRINO_TEMPERATURE, t, MEV_PER_T9)

    def dTdt(self, t):
        """The rate of change of the photon temperature at a time.

        Parameters
        ----------
        t : float or array_like
            Time, s (finite).

        Returns
        -------
        float or numpy.ndarray
            dT9/dt, T9 per s (negative while the universe cools).

        Raises
        ------
        TypeError
            For a t that is not numbers.
        ValueError
            For a t that is not finite, or outside the table (the message
            gives the range of times that it covers), or a closed instance.

        Examples
        --------
        >>> bbnrates.ThermalHistory().dTdt(100.0)
        -0.005250963836778902
        """
        return self._at_times(COL_DTDT, t, KEV_PER_T9)

    def hubble_rate(self, t):
        """The table's rate column (the Hubble rate of the bundled table).

        Parameters
        ----------
        t : float or array_like
            Time, s (finite).

        Returns
        -------
        float or numpy.ndarray
            The rate, 1/s.

        Raises
        ------
        TypeError
            For a t that is not numbers.
        ValueError
            For a t that is not finite, or outside the table (the message
            gives the range of times that it covers), or a closed instance.

        Examples
        --------
        >>> bbnrates.ThermalHistory().hubble_rate(100.0)
        0.005111300455368267
        """
        return self._at_times(COL_RATE, t)

    def nb_eta_ratio(self, t):
        """The baryon-density column (eta / eta_final for the bundled table).

        Parameters
        ----------
        t : float or array_like
            Time, s (finite).

        Returns
        -------
        float or numpy.ndarray
            The dimensionless ratio.

        Raises
        ------
        TypeError
            For a t that is not numbers.
        ValueError
            For a t that is not finite, or outside the table (the message
            gives the range of times that it covers), or a closed instance.

        Examples
        --------
        >>> bbnrates.ThermalHistory().nb_eta_ratio(100.0)
        1.2810445116495348
        """
        return self._at_times(COL_NB_ETA, t)

    def interp(self, xcol: int, ycol: int, x):
        """Column ycol at the value(s) x of column xcol, both in the library's
        units (time s, temperatures MeV, dT/dt keV/s, rate 1/s, eta ratio).

        Parameters
        ----------
        xcol, ycol : int
            Columns, 0 to 5 (COL_TIME ... COL_NB_ETA).
        x : float or array_like
            Values of column xcol.

        Returns
        -------
        float or numpy.ndarray
            Column ycol at x.

        Raises
        ------
        TypeError
            For an x that is not numbers.
        ValueError
            For a column outside 0 to 5, an x outside the table, or a closed
            instance.

        Examples
        --------
        >>> from bbnrates.history import COL_TIME, COL_TEMPERATURE
        >>> bbnrates.ThermalHistory().interp(COL_TIME, COL_TEMPERATURE, 100.0)  # MeV at 100 s
        0.10772125139904681
        """
        _arrays.check_size(x)
        with _table_lock:
            self._make_current()
            return _interpolate(xcol, ycol, _arrays.floats("x", x), 1.0, 1.0, _X)

    def table(self):
        """The whole table in the users' units, as a dict of numpy arrays:
        "time" s, "T9", "dT9_dt" T9/s, "Tnu9", "hubble_rate" 1/s, "eta_ratio".

        Returns
        -------
        dict of str to numpy.ndarray
            One array of the table's rows per column, in the file's order.

        Raises
        ------
        ValueError
            For a closed instance.

        Examples
        --------
        >>> columns = bbnrates.ThermalHistory().table()
        >>> sorted(columns), columns["T9"].shape
        (['T9', 'Tnu9', 'dT9_dt', 'eta_ratio', 'hubble_rate', 'time'], (1001,))
        """
        units = {
            "time": (COL_TIME, 1.0),
            "T9": (COL_TEMPERATURE, MEV_PER_T9),
            "dT9_dt": (COL_DTDT, KEV_PER_T9),
            "Tnu9": (COL_NEUTRINO_TEMPERATURE, MEV_PER_T9),
            "hubble_rate": (COL_RATE, 1.0),
            "eta_ratio": (COL_NB_ETA, 1.0),
        }
        with _table_lock:
            self._make_current()
            rows = variable("COSMO_ROWS").value
            data = variable("cosmo_data")
            return {
                name: numpy.ctypeslib.as_array(data[column], shape=(rows,)) / unit
                for name, (column, unit) in units.items()
            }
