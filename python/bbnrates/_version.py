"""The version of the package: the version of the library it is made for
(the CMake project's version; a test compares the two)."""

__version__ = "1.0.0"
