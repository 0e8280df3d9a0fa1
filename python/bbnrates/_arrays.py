# SPDX-License-Identifier: BSD-3-Clause
"""Reading the arguments of the public functions: numbers or numpy arrays
that broadcast, integers checked against C int and their own domain, and
paths without NUL bytes.  Every refusal names the argument.

The checks have a quick form for what a host passes on every step (a float,
a float64 array) and fall back on the general one, which also writes the
message, only when the quick one fails or does not apply."""

from __future__ import annotations

import ctypes
import math
import numbers
import operator
import os

import numpy

INT_MAX = 2**31 - 1
INT_MIN = -(2**31)
INF = math.inf
FLOAT64 = numpy.dtype(numpy.float64)
DOUBLE_POINTER = ctypes.POINTER(ctypes.c_double)  # the library's double *

_NUMERIC_KINDS = "iuf"  # signed and unsigned integers, floats


def double_pointer(array: numpy.ndarray):
    """The address of a float64 array's first element as a double *; the
    array must outlive the call that takes it."""
    return array.ctypes.data_as(DOUBLE_POINTER)


def _type_name(value) -> str:
    return type(value).__name__


def _not_numbers(name: str, value) -> TypeError:
    sequence = hasattr(value, "__len__") and not isinstance(value, (str, bytes))
    of = f" of {numpy.asarray(value).dtype}" if sequence else ""
    return TypeError(f"{name} must be a number or an array of numbers, not {_type_name(value)}{of}")


def floats(name: str, value) -> numpy.ndarray:
    """value as a float64 array (a 0-d array for a number); TypeError for
    None, strings, booleans, objects and anything else that is not numeric."""
    if type(value) is numpy.ndarray and value.dtype == FLOAT64:
        return value
    if type(value) is float:
        return numpy.array(value)
    if value is None or isinstance(value, (str, bytes, bool, numpy.bool_)):
        raise _not_numbers(name, value)
    try:
        array = numpy.asarray(value)
    except OverflowError:  # an integer beyond every numpy type
        raise _beyond_double(name) from None
    if array.dtype.kind not in _NUMERIC_KINDS:
        # a list of numbers of several Python types; a string among them is
        # refused as a string alone is, though numpy would read "2" as 2.0
        if array.dtype.kind != "O" or any(entry is None or isinstance(entry, (str, bytes))
                                          for entry in array.flat):
            raise _not_numbers(name, value)
        try:
            array = numpy.asarray(value, dtype=numpy.float64)
        except OverflowError:
            raise _beyond_double(name) from None
        except (TypeError, ValueError):
            raise _not_numbers(name, value) from None
    return numpy.asarray(array, dtype=numpy.float64)


def _beyond_double(name: str) -> ValueError:
    return ValueError(f"{name} must be a number within the range of a double, not an integer "
                      f"beyond it")


def positive_number(value) -> bool:
    """value is a float, finite and positive: the quick form of `positive`."""
    return type(value) is float and 0.0 < value < INF


def one_number(value):
    """The entry of a one-point argument, a float64 array of shape (1,) (of
    any strides, writeable or not) or a list of one float, as a float: the
    quick form of `floats` for the one-point calls.  None for anything else,
    which takes the general route."""
    kind = type(value)
    if kind is numpy.ndarray:
        if value.dtype is FLOAT64 and value.shape == (1,):
            return value.item()
        return None
    if kind is list and len(value) == 1 and type(value[0]) is float:
        return value[0]
    return None


def positive_points(*values):
    """(numbers, shape) for arguments that are each a finite positive float
    or a one-point argument (see `one_number`) holding one: shape is () when
    all are floats, else (1,).  None when any is not, so that the general
    route checks it and names it."""
    numbers = []
    shape = ()
    for value in values:
        if type(value) is float:
            number = value
        else:
            number = one_number(value)
            if number is None:
                return None
            shape = (1,)
        if not 0.0 < number < INF:
            return None
        numbers.append(number)
    return numbers, shape


def _all_within(array: numpy.ndarray, low: float) -> bool:
    """Every entry finite and above low (NaN fails: min and max carry it)."""
    if array.size == 1:
        return low < array.item() < INF
    return array.size == 0 or (array.min() > low and array.max() < INF)


def _first_bad(array: numpy.ndarray, low: float) -> float:
    good = numpy.isfinite(array) & (array > low)
    return array[~good].item(0)


def positive(name: str, value, unit: str = "") -> numpy.ndarray:
    """A finite positive quantity (a temperature, tau_n); ValueError naming it."""
    array = floats(name, value)
    if not _all_within(array, 0.0):
        shown = f"{_first_bad(array, 0.0)!r}" + (f" {unit}" if unit else "")
        raise ValueError(f"{name} must be finite and positive, not {shown}")
    return array


def scalar(name: str, array: numpy.ndarray) -> float:
    """The entry of a checked argument that takes one number, as a float;
    TypeError naming the argument for an array of several."""
    if array.size != 1:
        raise TypeError(f"{name} must be one number, not an array of shape {array.shape}")
    return array.item()


def temperatures(name: str, value) -> numpy.ndarray:
    """A temperature argument: finite and positive everywhere (the tool's
    rule), else ValueError naming it."""
    return positive(name, value)


def finite(name: str, value) -> numpy.ndarray:
    """A finite quantity of any sign; ValueError naming it."""
    array = floats(name, value)
    if not _all_within(array, -INF):
        raise ValueError(f"{name} must be finite, not {_first_bad(array, -INF)!r}")
    return array


def not_nan(name: str, value) -> numpy.ndarray:
    """Values that may be infinite but not NaN (deviates)."""
    array = floats(name, value)
    # q . q is NaN exactly when an entry is (inf * inf stays inf): one
    # quick reduction in place of a mask and a test of it
    flat = array.reshape(-1)
    if flat.size and math.isnan(flat.dot(flat)):
        raise ValueError(f"{name} must not be NaN")
    return array


def integer(name: str, value, low: int = INT_MIN, high: int = INT_MAX) -> int:
    """A whole number from low to high (by default the range of a C int), of
    an integer type as Python's own indices are: TypeError for floats,
    strings, booleans and non-numbers; ValueError out of range."""
    if type(value) is not int:
        if isinstance(value, (bool, numpy.bool_)) or not isinstance(value, numbers.Integral):
            raise TypeError(f"{name} must be an integer, not {_type_name(value)}")
        value = operator.index(value)
    if not low <= value <= high:
        raise ValueError(f"{name} must be from {low} to {high}, not {value}")
    return value


def path(name: str, value) -> bytes:
    """A file name as bytes for the library; ValueError for a NUL inside."""
    if not isinstance(value, (str, bytes, os.PathLike)):
        raise TypeError(f"{name} must be a path, not {_type_name(value)}")
    encoded = os.fsencode(value)
    if b"\0" in encoded:
        raise ValueError(f"{name} must not contain a NUL byte: {value!r}")
    return encoded


def check_count(count: int) -> None:
    if count > INT_MAX:
        raise ValueError(f"at most {INT_MAX} points go to the library in one call, not {count}")


def check_size(value) -> None:
    """check_count for an argument that is already an array, before it is
    converted, copied or read (a broadcast view of 2**31 points takes no
    memory until then)."""
    if isinstance(value, numpy.ndarray):
        check_count(value.size)


def broadcast_shape(*arrays: numpy.ndarray) -> tuple[int, ...]:
    """The shape the arrays broadcast to (ValueError when they do not), its
    point count checked against C int before anything of that size is made."""
    shape = arrays[0].shape
    for other in arrays[1:]:
        if other.shape != shape and other.shape != ():
            if shape != ():
                try:
                    shape = numpy.broadcast_shapes(*(a.shape for a in arrays))
                except ValueError:
                    shapes = " and ".join(str(a.shape) for a in arrays)
                    raise ValueError(f"shapes {shapes} do not broadcast together") from None
                break
            shape = other.shape
    check_count(math.prod(shape))
    return shape


def spread(array: numpy.ndarray, shape: tuple[int, ...]) -> numpy.ndarray:
    """array broadcast to shape, flat and contiguous (a copy only where the
    shapes differ or the array is not contiguous)."""
    if array.shape != shape:
        array = numpy.broadcast_to(array, shape)
    return numpy.ascontiguousarray(array).reshape(-1)


def _overlaps(out: numpy.ndarray, other: numpy.ndarray) -> bool:
    if not numpy.may_share_memory(out, other):
        return False
    try:
        return numpy.shares_memory(out, other, max_work=10_000)
    except numpy.TooHardError:  # too costly to tell: as good as overlapping
        return True


def output(name: str, out, shape: tuple[int, ...], inputs=()) -> numpy.ndarray:
    """The caller's out= array (float64, C-contiguous, of the result's shape,
    sharing no memory with the arrays `inputs` that the library reads), or a
    new one."""
    if out is None:
        return numpy.empty(shape)
    if not isinstance(out, numpy.ndarray):
        raise TypeError(f"{name} must be a numpy array, not {_type_name(out)}")
    if out.dtype != numpy.float64 or not out.flags.c_contiguous or not out.flags.writeable:
        raise ValueError(f"{name} must be a writeable C-contiguous float64 array")
    if out.shape != shape:
        raise ValueError(f"{name} has shape {out.shape}, the result {shape}")
    for what, array in inputs:
        if _overlaps(out, array):
            raise ValueError(f"{name} shares memory with {what}: the results would overwrite "
                             f"what is still to be read")
    return out


def scalar_or_array(values: numpy.ndarray, shape: tuple[int, ...]):
    """A float for a 0-d result (numpy's habit), else the array shaped."""
    if shape == ():
        return values.item(0)
    return values.reshape(shape)
