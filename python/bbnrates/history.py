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
loaded), with the library's message.
"""

import ctypes
import os
import threading

from . import _arrays
from ._library import PACKAGE_DIR, library, message_buffer, raise_for_status, variable

COL_TIME = 0
COL_TEMPERATURE = 1
COL_DTDT = 2
COL_NEUTRINO_TEMPERATURE = 3
COL_RATE = 4
COL_NB_ETA = 5

MEV_PER_T9 = 0.08617333262  # k_B x 10^9 K in MeV
KEV_PER_T9 = 1000.0 * MEV_PER_T9

DATA_DIR_VARIABLE = "BBNRATES_DATA_DIR"
STANDARD_HISTORY = "standard_history.txt"

_table_lock = threading.RLock()
_loaded_owner = None  # the token of the ThermalHistory whose file is loaded


def bundled_table():
    """The path of the bundled standard history (T9 from 100 down to 0.01).

    Looked for in ``$BBNRATES_DATA_DIR`` (when set, nothing else is tried),
    then in ``bbnrates/data/`` next to the package, then in ``data/`` of the
    source checkout that holds the package in ``python/bbnrates``.
    """
    explicit = os.environ.get(DATA_DIR_VARIABLE)
    if explicit:
        folders = [explicit]
    else:
        folders = [
            os.path.join(PACKAGE_DIR, "data"),
            os.path.join(os.path.dirname(os.path.dirname(PACKAGE_DIR)), "data"),
        ]
    for folder in folders:
        path = os.path.join(folder, STANDARD_HISTORY)
        if os.path.isfile(path):
            return os.path.normpath(path)
    raise FileNotFoundError(
        f"cannot find {STANDARD_HISTORY} in {', '.join(folders)}; "
        f"set {DATA_DIR_VARIABLE} to the folder that holds it"
    )


def load_table(path):
    """Loads the table file into the library, replacing any loaded table.
    A failed load leaves no table loaded."""
    global _loaded_owner
    message = message_buffer()
    with _table_lock:
        _loaded_owner = None
        status = library().load_cosmo_data_checked(os.fsencode(path), message, len(message))
    raise_for_status(status, message)


def free_table():
    """Releases the loaded table; nothing happens when none is loaded."""
    global _loaded_owner
    with _table_lock:
        _loaded_owner = None
        library().free_cosmo_data()


def interpolate(xcol, ycol, x):
    """Column ycol of the loaded table at the value(s) x of column xcol, in
    the library's units; x may be a number, a sequence or a numpy array."""
    return _interpolate(xcol, ycol, x, 1.0, 1.0)


def _interpolate(xcol, ycol, x, x_unit, y_unit):
    # y / y_unit at x * x_unit: converts between the users' and the library's units
    values, form = _arrays.read(x)
    lib = library()
    y = ctypes.c_double()
    message = message_buffer()
    results = []
    with _table_lock:
        for value in values:
            status = lib.interp_cosmo_data_checked(
                int(xcol), int(ycol), float(value) * x_unit, ctypes.byref(y), message, len(message)
            )
            raise_for_status(status, message)
            results.append(y.value / y_unit)
    return _arrays.scalars(results, form)


class ThermalHistory:
    """A thermal-history table: the bundled standard history by default, or
    the six-column file at ``path`` (see data/README.md for the format).

    Loading happens here, so a bad file raises at once.  Only one table is
    loaded in the library at a time: an instance reloads its file before
    interpolating whenever another table was loaded since.
    """

    def __init__(self, path=None):
        self.path = os.fspath(path) if path is not None else bundled_table()
        self._token = object()
        self._closed = False
        self._load()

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

    def _interpolate(self, xcol, ycol, x, x_unit=1.0, y_unit=1.0):
        with _table_lock:
            self._make_current()
            return _interpolate(xcol, ycol, x, x_unit, y_unit)

    def _make_current(self):
        if self._closed:
            raise RuntimeError(f"{self!r} is closed")
        if _loaded_owner is not self._token:
            self._load()

    def close(self):
        """Releases the library's table if it is this instance's; the
        instance cannot be used afterwards."""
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
        """The time in s at the photon temperature(s) T9 (10^9 K)."""
        return self._interpolate(COL_TEMPERATURE, COL_TIME, T9, x_unit=MEV_PER_T9)

    def temperature(self, t):
        """The photon temperature in T9 (10^9 K) at the time(s) t in s."""
        return self._interpolate(COL_TIME, COL_TEMPERATURE, t, y_unit=MEV_PER_T9)

    def neutrino_temperature(self, t):
        """The neutrino temperature in T9 (10^9 K) at the time(s) t in s."""
        return self._interpolate(COL_TIME, COL_NEUTRINO_TEMPERATURE, t, y_unit=MEV_PER_T9)

    def dTdt(self, t):
        """The rate of change of the photon temperature, in T9 per s (negative
        while the universe cools), at the time(s) t in s."""
        return self._interpolate(COL_TIME, COL_DTDT, t, y_unit=KEV_PER_T9)

    def hubble_rate(self, t):
        """The table's rate column (the Hubble rate of the bundled table), in
        1/s, at the time(s) t in s."""
        return self._interpolate(COL_TIME, COL_RATE, t)

    def nb_eta_ratio(self, t):
        """The baryon-density column, eta / eta_final for the bundled table,
        at the time(s) t in s."""
        return self._interpolate(COL_TIME, COL_NB_ETA, t)

    def interp(self, xcol, ycol, x):
        """Column ycol at the value(s) x of column xcol, both in the library's
        units (time s, temperatures MeV, dT/dt keV/s, rate 1/s, eta ratio)."""
        return self._interpolate(xcol, ycol, x)

    def table(self):
        """The whole table in the users' units, as a dict of columns ("time"
        s, "T9", "dT9_dt" T9/s, "Tnu9", "hubble_rate" 1/s, "eta_ratio"): numpy
        arrays when numpy is installed, lists otherwise."""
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
            columns = {
                name: [data[column][i] / unit for i in range(rows)]
                for name, (column, unit) in units.items()
            }
        if _arrays.numpy is not None:
            columns = {name: _arrays.numpy.array(values) for name, values in columns.items()}
        return columns
