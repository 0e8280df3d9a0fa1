// SPDX-License-Identifier: BSD-3-Clause
// The thermal-history table behind the exported globals: loading, freeing and
// interpolating, each reporting a failure to its caller as a status (0, or
// the exit code) with the message in a Diagnostic.  The exported C functions
// of cosmo.cpp turn a failure into print-and-exit; these are for callers that
// want the status instead.
//
// This header and every header it includes must stay free of the C library's
// time(): the translation units that include it define the table's time().
#pragma once

#include <climits>
#include <cstddef>
#include <cstdlib>

#include "bbnrates/cosmo.h"
#include "util/diagnostic.h"

namespace bbn::cosmo {

constexpr int columns = 6;

// Exit codes of the table's failures.
constexpr int exit_open_or_count = 1;   // the file cannot be opened or counted
constexpr int exit_short_row = 80;      // fewer than six numbers in a row
constexpr int exit_no_room = 81;        // no memory, or more rows than an int
constexpr int exit_bad_column = 82;     // a column index outside 0..5
constexpr int exit_not_loaded = 83;     // no table loaded
constexpr int exit_before_first = 84;   // x before the first value, NaN, < 2 rows
constexpr int exit_not_bracketed = 85;  // x at or past the last value
constexpr int exit_no_result = 86;      // a null result pointer for the interpolated value
constexpr int exit_stale_cursor = 87;   // a cursor last used with a table freed or replaced since

// The longest run of characters without white space a table file may hold:
// far more than any number needs, and a bound on what the number reader
// takes into memory.
constexpr long long max_table_field = 65536;

// Whether a block of the file (of size characters, at most the loader's
// block of 16384) ends or carries on a run of more than max_table_field
// characters without white space, *carried being the run open at its
// start; *carried becomes the run open at its end.  Reads the block's
// characters only.
bool field_too_long(const char *block, std::size_t size, long long *carried);

// The characters the loader reads the file in at a time: a field of
// max_table_field characters and a number's look-ahead fit beside 256 KiB.
constexpr std::size_t default_read_buffer = (std::size_t{1} << 18) + max_table_field + 4096;

// Where the loader gets its memory, how many rows it accepts and the size
// of its read buffer.  The defaults are the C library's heap, the range of
// an int and default_read_buffer; tests pass a failing allocator or a small
// limit to reach the exit-81 paths, and a small buffer (at least 16) to
// reach its refills at every offset of a file (a field longer than such a
// buffer fails with exit_no_room as too long).
struct LoaderLimits {
    void *(*allocate)(std::size_t bytes) = std::malloc;
    long long max_rows = INT_MAX;
    std::size_t read_buffer = default_read_buffer;
};

// The number of newline characters in the file, into *lines.  Fails with
// exit_open_or_count when the file cannot be opened, is not a regular file
// (then before a byte is read) or cannot be read, and with exit_no_room when
// there are more than max_rows of them or a run of more than
// max_table_field characters without white space, as load fails.
int count_lines(const char *filename, long long max_rows, int *lines, Diagnostic *d);

// Loads the file into the globals, releasing a table loaded before.  A file
// that is not a regular one is refused as count_lines refuses it; one with
// a run of more than max_table_field characters without white space fails
// with exit_no_room before a number is read.  On
// failure nothing stays allocated or open and no table is loaded.
int load(const char *filename, Diagnostic *d, const LoaderLimits &limits = LoaderLimits{});

// Releases the loaded table; does nothing when none is loaded.
void release();

// Column ycol interpolated at the value x of column xcol, into *y; a null y
// fails with exit_no_result before anything else is looked at.
int interpolate(int xcol, int ycol, double x, double *y, Diagnostic *d);

// The same through a caller's cursor, with the same result and failures;
// fails with exit_stale_cursor, after the checks of y, the load and the
// columns, when the cursor was last used with an earlier table.  A null
// cursor is the call above.
int interpolate(cosmo_cursor *cursor, int xcol, int ycol, double x, double *y, Diagnostic *d);

#if defined(BBN_LOOKUP_COUNTS)
// The lookups through a cursor so far: those its bracket or a neighbour of
// it answered, and those that took the bisection.  Counted in the tests'
// build only, which shows with them that a walk does not search.
struct LookupCounts {
    long near = 0;
    long bisections = 0;
};
extern LookupCounts lookup_counts;
#endif

}  // namespace bbn::cosmo
