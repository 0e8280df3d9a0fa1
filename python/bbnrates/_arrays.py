"""Arguments that may be a number, a sequence of numbers or a numpy array,
and results shaped like them.

A number gives a float (or, for a whole rate vector, one vector); a list or
tuple gives a list; a numpy array of any shape gives a numpy array of that
shape (with one more axis of RATE_SLOTS entries for rate vectors).  Rate
vectors of a single temperature are numpy arrays when numpy is installed,
lists otherwise.
"""

import ctypes

try:
    import numpy
except ImportError:  # numpy is optional: lists then
    numpy = None

SCALAR, LIST, ARRAY = "scalar", "list", "array"


class Form:
    """How a result should be shaped: like a number, a list or an array."""

    def __init__(self, kind, shape):
        self.kind = kind
        self.shape = shape

    @property
    def size(self):
        size = 1
        for extent in self.shape:
            size *= extent
        return size


def _is_array(x):
    return numpy is not None and isinstance(x, numpy.ndarray)


def read(x):
    """(values, form): the values of x as a flat sequence of floats (a
    contiguous float64 numpy array for numpy input, a list otherwise)."""
    if _is_array(x):
        values = numpy.ascontiguousarray(x, dtype=numpy.float64)
        return values.reshape(-1), Form(ARRAY, values.shape)
    if isinstance(x, (list, tuple)):
        return [float(v) for v in x], Form(LIST, (len(x),))
    return [float(x)], Form(SCALAR, ())


def read_pair(a, b):
    """Two arguments read together: a number beside a sequence is repeated,
    two sequences must have the same shape."""
    a_values, a_form = read(a)
    b_values, b_form = read(b)
    if a_form.kind == SCALAR:
        a_values = _repeat(a_values[0], b_form)
        form = b_form
    elif b_form.kind == SCALAR:
        b_values = _repeat(b_values[0], a_form)
        form = a_form
    elif a_form.shape != b_form.shape:
        raise ValueError(f"shapes differ: {a_form.shape} and {b_form.shape}")
    else:
        form = a_form if a_form.kind == ARRAY else b_form
    return a_values, b_values, form


def _repeat(value, form):
    if form.kind == ARRAY:
        return numpy.full(form.size, value)
    return [value] * form.size


def doubles(values):
    """A ctypes array of doubles holding the values (a copy)."""
    return (ctypes.c_double * len(values))(*values)


def pointer(array):
    """A double* to the first entry of a ctypes array or numpy float64 array."""
    if _is_array(array):
        return array.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
    return ctypes.cast(array, ctypes.POINTER(ctypes.c_double))


def row_pointer(block, index, width):
    """A double* to vector `index` of a vector_block of `width`-double vectors."""
    address = ctypes.cast(pointer(block), ctypes.c_void_p).value
    address += index * width * ctypes.sizeof(ctypes.c_double)
    return ctypes.cast(address, ctypes.POINTER(ctypes.c_double))


def scalars(values, form):
    """One float per input value, shaped as the input."""
    if form.kind == SCALAR:
        return float(values[0])
    if form.kind == ARRAY:
        return numpy.asarray(values, dtype=numpy.float64).reshape(form.shape)
    return [float(v) for v in values]


def vector_block(count, width):
    """Zeroed storage for `count` vectors of `width` doubles: a numpy array of
    shape (count, width) when numpy is installed, a ctypes array otherwise."""
    if numpy is not None:
        return numpy.zeros((count, width))
    return (ctypes.c_double * (count * width))()


def vectors(block, count, width, form):
    """The vectors of a vector_block, shaped as the input: one vector for a
    number, a list of lists for a list, an array of shape form.shape + (width,)
    for a numpy array."""
    if numpy is not None and isinstance(block, numpy.ndarray):
        if form.kind == ARRAY:
            return block.reshape(form.shape + (width,))
        if form.kind == SCALAR:
            return block[0]
        return block.tolist()
    rows = [list(block[i * width : (i + 1) * width]) for i in range(count)]
    return rows[0] if form.kind == SCALAR else rows
