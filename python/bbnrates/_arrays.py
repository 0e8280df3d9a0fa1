"""Reading the arguments of the public functions: numbers or numpy arrays
that broadcast, integers checked against C int and their own domain, and
paths without NUL bytes.  Every refusal names the argument."""

from __future__ import annotations

import numbers
import os

import numpy

INT_MAX = 2**31 - 1
INT_MIN = -(2**31)

_NUMERIC_KINDS = "iuf"  # signed and unsigned integers, floats


def _type_name(value) -> str:
    return type(value).__name__


def floats(name: str, value) -> numpy.ndarray:
    """value as a float64 array (a 0-d array for a number); TypeError for
    strings, booleans, objects and anything else that is not numeric."""
    if isinstance(value, (str, bytes, bool, numpy.bool_)):
        raise TypeError(f"{name} must be a number or an array of numbers, not {_type_name(value)}")
    array = numpy.asarray(value)
    if array.dtype.kind not in _NUMERIC_KINDS:
        if array.dtype.kind == "O":
            try:  # a list of numbers of several Python types
                array = numpy.asarray(value, dtype=numpy.float64)
            except (TypeError, ValueError):
                array = None
        if array is None or array.dtype.kind not in _NUMERIC_KINDS:
            raise TypeError(
                f"{name} must be a number or an array of numbers, not {_type_name(value)}"
                + (f" of {numpy.asarray(value).dtype}" if hasattr(value, "__len__") else "")
            )
    return numpy.asarray(array, dtype=numpy.float64)


def _first_bad(array: numpy.ndarray, good: numpy.ndarray) -> float:
    return float(array[~good].flat[0])


def temperatures(name: str, value) -> numpy.ndarray:
    """A temperature argument: finite and positive everywhere (the tool's
    rule), else ValueError naming it."""
    array = floats(name, value)
    good = numpy.isfinite(array) & (array > 0.0)
    if not good.all():
        raise ValueError(f"{name} must be finite and positive, not {_first_bad(array, good)!r}")
    return array


def positive(name: str, value, unit: str = "") -> numpy.ndarray:
    """A finite positive quantity such as tau_n; ValueError naming it."""
    array = floats(name, value)
    good = numpy.isfinite(array) & (array > 0.0)
    if not good.all():
        shown = f"{_first_bad(array, good)!r}" + (f" {unit}" if unit else "")
        raise ValueError(f"{name} must be finite and positive, not {shown}")
    return array


def finite(name: str, value) -> numpy.ndarray:
    """A finite quantity of any sign; ValueError naming it."""
    array = floats(name, value)
    good = numpy.isfinite(array)
    if not good.all():
        raise ValueError(f"{name} must be finite, not {_first_bad(array, good)!r}")
    return array


def not_nan(name: str, value) -> numpy.ndarray:
    """Values that may be infinite but not NaN (deviates)."""
    array = floats(name, value)
    if numpy.isnan(array).any():
        raise ValueError(f"{name} must not be NaN")
    return array


def integer(name: str, value, low: int = INT_MIN, high: int = INT_MAX) -> int:
    """A whole number from low to high (by default the range of a C int).
    TypeError for strings, booleans and non-numbers; ValueError for a
    fractional, non-finite or out-of-range value."""
    if isinstance(value, (bool, numpy.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be an integer, not {_type_name(value)}")
    if isinstance(value, numbers.Integral):
        whole = int(value)
    else:
        as_float = float(value)
        if not as_float.is_integer():
            raise ValueError(f"{name} must be a whole number, not {value!r}")
        whole = int(as_float)
    if not low <= whole <= high:
        raise ValueError(f"{name} must be from {low} to {high}, not {whole}")
    return whole


def path(name: str, value) -> bytes:
    """A file name as bytes for the library; ValueError for a NUL inside."""
    if not isinstance(value, (str, bytes, os.PathLike)):
        raise TypeError(f"{name} must be a path, not {_type_name(value)}")
    encoded = os.fsencode(value)
    if b"\0" in encoded:
        raise ValueError(f"{name} must not contain a NUL byte: {value!r}")
    return encoded


def broadcast(*arrays: numpy.ndarray,
              lone: tuple[int, ...] = ()) -> tuple[tuple[int, ...], list[numpy.ndarray]]:
    """(shape, flat contiguous copies) of arrays broadcast together;
    ValueError when the shapes do not broadcast.  The arrays whose indices
    are in `lone` stay one flat entry when they hold one value (a scalar
    tau_n is not spread over every point)."""
    try:
        shape = numpy.broadcast_shapes(*(a.shape for a in arrays))
    except ValueError:
        shapes = " and ".join(str(a.shape) for a in arrays)
        raise ValueError(f"shapes {shapes} do not broadcast together") from None
    flat = [numpy.ascontiguousarray(a).reshape(-1) if k in lone and a.size == 1
            else numpy.ascontiguousarray(numpy.broadcast_to(a, shape)).reshape(-1)
            for k, a in enumerate(arrays)]
    return shape, flat


def check_count(count: int) -> None:
    if count > INT_MAX:
        raise ValueError(f"at most {INT_MAX} points go to the library in one call, not {count}")


def output(name: str, out, shape: tuple[int, ...]) -> numpy.ndarray:
    """The caller's out= array (float64, C-contiguous, of the result's
    shape), or a new one."""
    if out is None:
        return numpy.empty(shape)
    if not isinstance(out, numpy.ndarray):
        raise TypeError(f"{name} must be a numpy array, not {_type_name(out)}")
    if out.dtype != numpy.float64 or not out.flags.c_contiguous or not out.flags.writeable:
        raise ValueError(f"{name} must be a writeable C-contiguous float64 array")
    if out.shape != shape:
        raise ValueError(f"{name} has shape {out.shape}, the result {shape}")
    return out


def scalar_or_array(values: numpy.ndarray, shape: tuple[int, ...]):
    """A float for a 0-d result (numpy's habit), else the array shaped."""
    if shape == ():
        return float(values.reshape(-1)[0])
    return values.reshape(shape)
