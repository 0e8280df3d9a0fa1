// SPDX-License-Identifier: BSD-3-Clause
// The background thermal-history table: the loader, the bisection search
// and the power-law interpolation, with the host's accessors.
//
// This unit defines the table's time(), so it must not see the C library's:
// it includes none of <ctime>, <time.h>, <pthread.h> or a C++ header that
// pulls them in (<string>, <memory>, <thread>, ...).
#define BBNRATES_TABLE_TIME  // this unit names the table's time()
#include <array>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bbnrates/cosmo.h"
#include "cosmo/table.h"
#include "util/diagnostic.h"
#include "util/export.h"

extern "C" {

BBN_EXPORT double **cosmo_data = nullptr;
BBN_EXPORT int COSMO_ROWS = 0;
BBN_EXPORT bool cosmo_data_loaded = false;

}  // extern "C"

namespace bbn::cosmo {

#if defined(BBN_LOOKUP_COUNTS)
LookupCounts lookup_counts;
#define BBN_COUNT_LOOKUP(kind) ++lookup_counts.kind
#else
#define BBN_COUNT_LOOKUP(kind) static_cast<void>(0)
#endif

namespace {

// Each column is multiplied by its factor as it is read: the two
// temperatures by 0.001, dT/dt and the rate column by 1/hbar in keV s and in
// MeV s (the two differ in their last digit), the density ratio by 1e-9,
// the time by 1 (a product with 1 is the value as read, bit for bit).
constexpr std::array<double, columns> unit_factors = {
    1.0, 0.001, 1.5192674479961275e18, 0.001, 1.5192674479961276e21, 1e-9,
};

constexpr const char *open_failure = "%s Could not open file '%s': %s.\n";
constexpr const char *count_failure = "%s Could not determine number of lines in file '%s': %s.\n";
constexpr const char *short_row = "%s Wrong number of columns/row in file '%s'.\n";
constexpr const char *no_memory = "%s Could not allocate memory for %d rows of file '%s'.\n";
constexpr const char *too_many_lines = "%s Too many lines in file '%s': more than %lld.\n";
constexpr const char *too_long_field =
    "%s Too long a field in file '%s': more than %lld characters without white space.\n";
constexpr const char *no_file_name =
    "%s Could not open the table file: its name is a null pointer.\n";
constexpr const char *no_c_locale = "%s Could not set up the C locale to read file '%s'.\n";
constexpr const char *no_result =
    "%s Cannot perform interpolation: the result pointer y is null.\n";
constexpr const char *bad_column =
    "%s Cannot perform interpolation: column index out of range (xcol = %d, ycol = %d).\n";
constexpr const char *not_loaded = "%s Cannot perform interpolation: data not initialized.\n";
constexpr const char *out_of_range =
    "%s Cannot perform interpolation: index out of range for x = %.3e.\n";
constexpr const char *not_bracketed =
    "%s Could not find i such that x is between x[i] and x[i+1]\n";
constexpr const char *stale_cursor =
    "%s Cannot perform interpolation: the cursor was set on a table that has since been freed or "
    "reloaded.\n";

// The comparisons of the bisection in the column's own direction, written so
// that a NaN makes each of them false.
bool after(double lhs, double rhs, bool descending) { return descending ? rhs > lhs : lhs > rhs; }
bool at_or_after(double lhs, double rhs, bool descending) {
    return descending ? rhs >= lhs : lhs >= rhs;
}

// What the loader knows of the table it loaded, for the cursors: the blocks
// (to tell its table from one a host put into the globals), and the order of
// each column: not_strict, or the column strictly monotone in the direction
// determine_sort_order gives.  Written by load and release only, which
// never overlap with a lookup.  All zero (a null table, which no lookup
// runs on) before the first load and after a release.
enum Order : signed char { not_strict = -1, strictly_ascending = 0, strictly_descending = 1 };
struct LoadedTable {
    double **table;
    int rows;
    std::array<const double *, columns> column;
    std::array<Order, columns> order;
};
LoadedTable loaded;
unsigned long long generation = 0;  // of the last load; 0 before the first

Order order_of(const double *column, int rows) {
    if (rows < 2) return not_strict;
    const bool descending = determine_sort_order(column, rows) == 1;
    for (int i = 0; i + 1 < rows; ++i) {
        if (!after(column[i + 1], column[i], descending)) return not_strict;
    }
    return descending ? strictly_descending : strictly_ascending;
}

// find_index's row for x in a strictly monotone column of last + 1 rows,
// when the bracket g (0 <= g < last) or one of its neighbours holds x;
// otherwise -2.  In such a column the bracket is unique: the row i with x
// at or after column[i] and before column[i + 1] (or last, at or past the
// last value), so the row found here is the one the bisection finds.
template <bool descending>
int bracket_near(const double *column, int last, int g, double x) {
    if (at_or_after(x, column[g], descending)) {
        if (after(column[g + 1], x, descending)) return g;
        if (g + 1 == last) return last;
        if (after(column[g + 2], x, descending)) return g + 1;
    } else if (g > 0 && at_or_after(x, column[g - 1], descending)) {
        return g - 1;  // x before column[g], so before it in the column's direction
    }
    return -2;
}

// find_index(column, rows, x), tried first near the cursor's bracket where
// the column is one of the loaded table's strictly monotone ones and the
// cursor was set on that table.
int find_with(const cosmo_cursor &cursor, int xcol, const double *column, int rows, double x) {
    if (cursor.generation == generation && loaded.table == cosmo_data && loaded.rows == rows &&
        loaded.column[xcol] == column && loaded.order[xcol] != not_strict) {
        const int last = rows - 1;
        int g = cursor.bracket[xcol];
        g = g < 0 ? 0 : g > last - 1 ? last - 1 : g;
        const int i = loaded.order[xcol] == strictly_descending
                          ? bracket_near<true>(column, last, g, x)
                          : bracket_near<false>(column, last, g, x);
        if (i != -2) {
            BBN_COUNT_LOOKUP(near);
            return i;
        }
    }
    BBN_COUNT_LOOKUP(bisections);
    return find_index(column, rows, x);
}

// What a file that is not a regular one is, for the message that refuses it;
// a directory is the system's own text for one ("Is a directory").
const char *kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(mode)) return "a pipe or FIFO, not a regular file";
    if (S_ISCHR(mode)) return "a character device, not a regular file";
    if (S_ISBLK(mode)) return "a block device, not a regular file";
    return "not a regular file";
}

// Opens a table file for reading, or fails with exit_open_or_count and the
// message `failure` (file name, reason), the counting one for a directory.  Only a regular file is
// accepted: a pipe, a FIFO, a device such as /dev/zero or a terminal, or a directory can block,
// never end, or be consumed by a first reading, so it is refused before a byte is read.  The type
// is that of the descriptor opened, so the file read is the file checked.  The open does not block
// (a FIFO without a writer would otherwise hold it) and does not take a terminal as the controlling
// one; O_NONBLOCK stays, as it does nothing to the reads of a regular file.
int open_regular(const char *filename, const char *failure, std::FILE **opened, Diagnostic *d) {
    if (filename == nullptr) return report(d, exit_open_or_count, no_file_name);
    const int fd = open(filename, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return report(d, exit_open_or_count, failure, filename, std::strerror(errno));
    struct stat status;
    const char *refusal = nullptr;
    int error = 0;
    if (fstat(fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        refusal = kind_of(status.st_mode);
    }
    std::FILE *fp = nullptr;
    if (refusal == nullptr && error == 0 && (fp = fdopen(fd, "r")) == nullptr) error = errno;
    if (fp == nullptr) {
        close(fd);
        // A directory opens for reading: it is the count of its lines that
        // fails, and its message says so.
        const bool directory = error == 0 && S_ISDIR(status.st_mode);
        return report(d, exit_open_or_count, directory ? count_failure : failure, filename,
                      refusal != nullptr ? refusal : std::strerror(error));
    }
    *opened = fp;
    return 0;
}

// The C locale, for reading numbers with a decimal point whatever locale the
// host has chosen; null only when it cannot be had.
locale_t c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Sets the C locale for the calling thread while it lives, and restores the
// thread's earlier locale (its own or the process-wide one) after; no other
// thread and not the process-wide locale is touched.
class CLocaleHere {
  public:
    CLocaleHere() : earlier_(c_locale() != nullptr ? uselocale(c_locale()) : nullptr) {}
    ~CLocaleHere() {
        if (earlier_ != nullptr) uselocale(earlier_);
    }
    CLocaleHere(const CLocaleHere &) = delete;
    CLocaleHere &operator=(const CLocaleHere &) = delete;
    bool active() const { return earlier_ != nullptr; }

  private:
    locale_t earlier_;
};

std::size_t newlines_in(const char *block, std::size_t size) {
    std::size_t count = 0;
    const char *end = block + size;
    for (const char *p = block; (p = static_cast<const char *>(std::memchr(p, '\n', end - p)));
         ++p) {
        ++count;
    }
    return count;
}

// Releases a table of `columns` column blocks and its pointer array; null
// entries (columns not yet allocated) are skipped by free().
void free_table(double **table) {
    for (int c = 0; c < columns; ++c) std::free(table[c]);
    std::free(table);
}

// The pointer array and its six columns of `rows` doubles, or null when any
// block cannot be had (then nothing stays allocated).  A zero-size request
// may return null without failing.
double **allocate_table(int rows, void *(*allocate)(std::size_t)) {
    auto **table = static_cast<double **>(allocate(columns * sizeof(double *)));
    if (table == nullptr) return nullptr;
    for (int c = 0; c < columns; ++c) table[c] = nullptr;
    const std::size_t bytes = static_cast<std::size_t>(rows) * sizeof(double);
    for (int c = 0; c < columns; ++c) {
        table[c] = static_cast<double *>(allocate(bytes));
        if (table[c] == nullptr && bytes != 0) {
            free_table(table);
            return nullptr;
        }
    }
    return table;
}

// White space as the C locale has it: blank, tab, newline, vertical tab,
// form feed, carriage return.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The characters of a table file, read in blocks, with the conversions and
// skips of "%lf %lf %lf %lf %lf %lf" and "%*[^\n]\n" on them.  A field is
// a run of characters without white space; the count checked that none is
// longer than max_table_field, so a buffer of the default size always holds
// a whole one (a file changed since then fails as too long a field).
class TableReader {
  public:
    enum Result { read, short_row_found, field_overflow };

    // A buffer of `capacity` characters (at least 16); a field longer than
    // it fails as too long.
    TableReader(std::FILE *fp, std::size_t capacity)
        : fp_(fp),
          capacity_(capacity < 16 ? 16 : capacity),
          lookahead_(capacity_ / 4 < 4096 ? capacity_ / 4 : 4096),
          buffer_(static_cast<char *>(std::malloc(capacity_ + 1))),
          nearest_(std::fegetround() == FE_TONEAREST) {}
    ~TableReader() { std::free(buffer_); }
    TableReader(const TableReader &) = delete;
    TableReader &operator=(const TableReader &) = delete;
    bool ready() const { return buffer_ != nullptr; }

    // Row i: six numbers, white space (newlines included) skipped before
    // each, scaled to the library's units; then the rest of its line is
    // skipped.  short_row_found, with the row unscaled, when the file yields
    // fewer than six numbers.
    Result row(double **table, int i) {
        for (int c = 0; c < columns; ++c) {
            const Result r = number(&table[c][i]);
            if (r != read) return r;
        }
        for (int c = 0; c < columns; ++c) table[c][i] *= unit_factors[c];
        skip_line();
        return read;
    }

  private:
    // Keeps [pos_, end_) and reads more after it; false when nothing more
    // can be had (end of file, a read error, or a full buffer).
    bool fill() {
        if (at_end_) return false;
        std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        if (end_ == capacity_) return false;
        const std::size_t wanted = capacity_ - end_;
        const std::size_t got = std::fread(buffer_ + end_, 1, wanted, fp_);
        end_ += got;
        if (got < wanted) at_end_ = true;
        return got > 0;
    }

    // To the next character that is not white space; false at the end.
    bool skip_blanks() {
        for (;;) {
            while (pos_ < end_ && is_blank(buffer_[pos_])) ++pos_;
            if (pos_ < end_) return true;
            if (!fill()) return false;
        }
    }

    // The end of the field at pos_: the first white space after it, or the
    // end of the file; end_ + 1 when the field does not fit the buffer.
    std::size_t field_end() {
        std::size_t k = pos_;
        for (;;) {
            while (k < end_ && !is_blank(buffer_[k])) ++k;
            if (k < end_ || at_end_) return k;
            const std::size_t scanned = k - pos_;
            if (!fill() && !at_end_) return end_ + 1;
            k = pos_ + scanned;
        }
    }

    // One "%lf" conversion.  Plain decimal numbers under round-to-nearest
    // are converted by from_chars, which gives the correctly rounded double
    // strtod gives; everything else (a '+', hex, inf and nan spellings, a
    // value out of range, a number ended by a character that is not white
    // space, another rounding mode) by the conversion itself, on the field
    // alone.
    Result number(double *value) {
        if (!skip_blanks()) return short_row_found;
        if (end_ - pos_ < lookahead_) fill();
        const char *first = buffer_ + pos_, *end = buffer_ + end_;
        const char lead = *first == '-' && first + 1 < end ? first[1] : *first;
        if (nearest_ && ((lead >= '0' && lead <= '9') || lead == '.')) {
            const std::from_chars_result r = std::from_chars(first, end, *value);
            if (r.ec == std::errc{} && (r.ptr < end ? is_blank(*r.ptr) : at_end_)) {
                pos_ = static_cast<std::size_t>(r.ptr - buffer_);
                return read;
            }
        }
        const std::size_t last = field_end();
        if (last > end_) return field_overflow;
        const char kept = buffer_[last];
        buffer_[last] = '\0';
        int consumed = 0;
        const int converted = std::sscanf(buffer_ + pos_, "%lf%n", value, &consumed);
        buffer_[last] = kept;
        if (converted != 1) return short_row_found;
        pos_ += static_cast<std::size_t>(consumed);
        return read;
    }

    // Up to the next newline, which the white space before the next number
    // takes; at the end of the file, to its end.
    void skip_line() {
        for (;;) {
            const void *newline = std::memchr(buffer_ + pos_, '\n', end_ - pos_);
            if (newline != nullptr) {
                pos_ = static_cast<std::size_t>(static_cast<const char *>(newline) - buffer_);
                return;
            }
            pos_ = end_;
            if (!fill()) return;
        }
    }

    std::FILE *fp_;
    std::size_t capacity_;
    // Characters kept ahead of a number before it is converted, so that a
    // number's end is nearly always inside the buffer.
    std::size_t lookahead_;
    char *buffer_;
    std::size_t pos_ = 0, end_ = 0;
    bool at_end_ = false;
    bool nearest_;
};

// The rows of the newlines, then, with open_end (a file whose last byte is
// not a newline), the last line as one row more when it yields six numbers
// as a row would; anything else there is left unread.  *rows is the number
// read.  The numbers are read in the C locale, so a file reads the same
// under every locale of the host.
int read_rows(std::FILE *fp, double **table, int *rows, bool open_end, const char *filename,
              std::size_t read_buffer, Diagnostic *d) {
    const CLocaleHere c_numbers;
    if (!c_numbers.active()) return report(d, exit_no_room, no_c_locale, filename);
    TableReader reader(fp, read_buffer);
    if (!reader.ready()) return report(d, exit_no_room, no_memory, *rows, filename);
    for (int i = 0; i < *rows; ++i) {
        const TableReader::Result r = reader.row(table, i);
        if (r == TableReader::short_row_found)
            return report(d, exit_short_row, short_row, filename);
        if (r == TableReader::field_overflow) {
            return report(d, exit_no_room, too_long_field, filename, max_table_field);
        }
    }
    if (open_end && reader.row(table, *rows) == TableReader::read) ++*rows;
    return 0;
}

bool is_column(int c) { return c >= 0 && c < columns; }

// The power law through (a, y0) and (b, y1), anchored at b:
//   y = s y1 (x/b)^p,  p = ln(y1/y0) / ln(b/a),
// where two negative values are replaced by their magnitudes and s = -1.
double power_law(double a, double b, double y0, double y1, double x) {
    double sign = 1.0;
    if (y0 < 0.0 && y1 < 0.0) {
        y0 = std::fabs(y0);
        y1 = std::fabs(y1);
        sign = -1.0;
    }
    // The C library's log and pow: the library's own (math/log.h, pow.h)
    // give the same bits on every machine but take twice the time of a
    // lookup, so they wait for a faster form.
    const double p = std::log(y1 / y0) / std::log(b / a);
    return sign * y1 * std::pow(x / b, p);
}

// The reader's blocks: shorter than the longest field, so that a run inside
// a block is never too long.
constexpr std::size_t block_size = 16384;
static_assert(block_size <= max_table_field, "a run inside a block must fit the limit");

}  // namespace

// Only the runs at the block's two ends join those of other blocks, and a
// run inside it is shorter than the block, so the ends are all that is read:
// a few characters a block.
bool field_too_long(const char *block, std::size_t size, long long *carried) {
    std::size_t first = 0;
    while (first < size && !is_blank(block[first])) ++first;
    if (first == size) {
        *carried += static_cast<long long>(size);
        return *carried > max_table_field;
    }
    if (*carried + static_cast<long long>(first) > max_table_field) return true;
    std::size_t last = size - 1;  // a blank stands at first, so this stops
    while (!is_blank(block[last])) --last;
    *carried = static_cast<long long>(size - 1 - last);
    return false;
}

namespace {

// The newline characters of the stream from where it stands to its end,
// into *lines; the stream is left open.  With check_fields a run of more
// than max_table_field characters without white space fails too (the
// number reader would take a run of digits whole into memory).
int count_newlines(std::FILE *fp, const char *filename, long long max_rows, bool check_fields,
                   int *lines, bool *open_end, Diagnostic *d) {
    char block[block_size];
    long long count = 0, field = 0;
    std::size_t size;
    char last = '\n';
    while ((size = std::fread(block, 1, sizeof block, fp)) > 0) {
        last = block[size - 1];
        count += static_cast<long long>(newlines_in(block, size));
        if (count > max_rows) return report(d, exit_no_room, too_many_lines, filename, max_rows);
        if (check_fields && field_too_long(block, size, &field)) {
            return report(d, exit_no_room, too_long_field, filename, max_table_field);
        }
    }
    if (std::ferror(fp)) {
        return report(d, exit_open_or_count, count_failure, filename, std::strerror(errno));
    }
    *lines = static_cast<int>(count);
    if (open_end != nullptr) *open_end = last != '\n';
    return 0;
}

}  // namespace

// The count stops where the load stops: at a run of characters longer than
// any field, such as the zeros of /proc/self/pagemap, which would otherwise
// be read through hundreds of gigabytes.
int count_lines(const char *filename, long long max_rows, int *lines, Diagnostic *d) {
    std::FILE *fp = nullptr;
    const int opened = open_regular(filename, count_failure, &fp, d);
    if (opened != 0) return opened;
    const int status = count_newlines(fp, filename, max_rows, true, lines, nullptr, d);
    std::fclose(fp);
    return status;
}

// The rows are counted on the stream that is then read, from its start: the
// file opened and checked is the file counted and parsed.
int load(const char *filename, Diagnostic *d, const LoaderLimits &limits) {
    release();
    std::FILE *fp = nullptr;
    const int opened = open_regular(filename, open_failure, &fp, d);
    if (opened != 0) return opened;

    int rows = 0;
    bool open_end = false;
    int status = count_newlines(fp, filename, limits.max_rows, true, &rows, &open_end, d);
    if (status == 0 && std::fseek(fp, 0, SEEK_SET) != 0) {
        status = report(d, exit_open_or_count, count_failure, filename, std::strerror(errno));
    }
    // A last line without its newline may be one row more: room for it, as
    // long as the count of rows allows one more.
    open_end = open_end && rows < limits.max_rows && rows < INT_MAX;
    double **table = nullptr;
    if (status == 0) {
        const int room = open_end ? rows + 1 : rows;
        table = allocate_table(room, limits.allocate);
        if (table == nullptr) status = report(d, exit_no_room, no_memory, room, filename);
    }
    if (status == 0) {
        status = read_rows(fp, table, &rows, open_end, filename, limits.read_buffer, d);
        if (status != 0) free_table(table);
    }
    std::fclose(fp);
    if (status != 0) return status;

    cosmo_data = table;
    COSMO_ROWS = rows;
    cosmo_data_loaded = true;
    loaded.table = table;
    loaded.rows = rows;
    for (int c = 0; c < columns; ++c) {
        loaded.column[c] = table[c];
        loaded.order[c] = order_of(table[c], rows);
    }
    ++generation;
    return 0;
}

void release() {
    if (!cosmo_data_loaded) return;
    free_table(cosmo_data);
    cosmo_data_loaded = false;
    loaded = LoadedTable{};
}

namespace {

// The checks every interpolation makes before it searches, in their order.
int check_lookup(int xcol, int ycol, const double *y, Diagnostic *d) {
    if (y == nullptr) return report(d, exit_no_result, no_result);
    if (!cosmo_data_loaded) return report(d, exit_not_loaded, not_loaded);
    if (!is_column(xcol) || !is_column(ycol))
        return report(d, exit_bad_column, bad_column, xcol, ycol);
    return 0;
}

// Column ys on the power law through the rows i, i + 1 of xs that find_index
// (or a cursor's bracket) gave for x, or the failure of x before the first
// value or at or past the last.  A row i below the last brackets x: x lies
// from xs[i] to before xs[i + 1] in the direction of the first two values,
// so neither is NaN.
[[gnu::always_inline]] inline int interpolate_in(const double *xs, const double *ys, int i,
                                                 double x, double *y, Diagnostic *d) {
    if (i < 0) return report(d, exit_before_first, out_of_range, x);
    if (i >= COSMO_ROWS - 1) return report(d, exit_not_bracketed, not_bracketed);
    *y = power_law(xs[i], xs[i + 1], ys[i], ys[i + 1], x);
    return 0;
}

// The stateless lookup, inlined into each exported one with interpolate_in:
// as calls of their own they made bdf_temperature 5 % slower.
[[gnu::always_inline]] inline int lookup(int xcol, int ycol, double x, double *y, Diagnostic *d) {
    const int checked = check_lookup(xcol, ycol, y, d);
    if (checked != 0) return checked;
    const double *xs = cosmo_data[xcol];
    return interpolate_in(xs, cosmo_data[ycol], find_index(xs, COSMO_ROWS, x), x, y, d);
}

}  // namespace

int interpolate(int xcol, int ycol, double x, double *y, Diagnostic *d) {
    return lookup(xcol, ycol, x, y, d);
}

int interpolate(cosmo_cursor *cursor, int xcol, int ycol, double x, double *y, Diagnostic *d) {
    if (cursor == nullptr) return interpolate(xcol, ycol, x, y, d);
    const int checked = check_lookup(xcol, ycol, y, d);
    if (checked != 0) return checked;
    if (cursor->generation != 0 && cursor->generation != generation) {
        return report(d, exit_stale_cursor, stale_cursor);
    }
    const double *xs = cosmo_data[xcol];
    const int i = find_with(*cursor, xcol, xs, COSMO_ROWS, x);
    cursor->generation = generation;
    cursor->bracket[xcol] = i;
    return interpolate_in(xs, cosmo_data[ycol], i, x, y, d);
}

}  // namespace bbn::cosmo

using bbn::cosmo::after;
using bbn::cosmo::at_or_after;

extern "C" {

BBN_EXPORT int extract_line_number(const char *filename) {
    int lines = 0;
    bbn::Diagnostic d;
    if (bbn::cosmo::count_lines(filename, INT_MAX, &lines, &d) != 0) bbn::die(d);
    return lines;
}

BBN_EXPORT void load_cosmo_data(const char *filename) {
    bbn::Diagnostic d;
    if (bbn::cosmo::load(filename, &d) != 0) bbn::die(d);
}

BBN_EXPORT int load_cosmo_data_checked(const char *filename, char *message, int message_size) {
    bbn::Diagnostic d;
    return bbn::copy_message(bbn::cosmo::load(filename, &d), d, message, message_size);
}

BBN_EXPORT void free_cosmo_data(void) { bbn::cosmo::release(); }

// 0 (ascending) when the second value exceeds the first, else 1; a column of
// fewer than two rows counts as ascending.
BBN_EXPORT int determine_sort_order(const double *column, int rows) {
    if (rows < 2) return 0;
    return column[1] > column[0] ? 0 : 1;
}

// Bisection for the row i with x at or after column[i] and strictly before
// column[i+1] in the column's direction; the last row when x is at or past
// the last value, -1 when x lies before the first, is NaN, or rows < 2.
// It starts on a cache line, so that the loops of the search, its whole
// cost in a walk of lookups, do not move with the code before it.
[[gnu::aligned(64)]] BBN_EXPORT int find_index(const double *column, int rows, double x) {
    if (rows <= 1) return -1;
    const bool descending = determine_sort_order(column, rows) == 1;
    const int last = rows - 1;
    int low = 0;
    int high = last;
    // Each step: before v (or NaN) go left; at or past v, stop when v is the
    // last value or the next one lies past x; otherwise go right when past
    // v and left when equal to it.  The direction is chosen by selects
    // rather than branches, which a bisection would mispredict half the
    // time; the steps and the result are the same.
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const double v = column[middle];
        const bool reached = at_or_after(x, v, descending);
        const int next = middle + (middle < last);
        if (reached & ((middle == last) | after(column[next], x, descending))) return middle;
        const bool right = reached & after(x, v, descending);
        low = right ? middle + 1 : low;
        high = right ? high : middle - 1;
    }
    return -1;
}

// On a cache line of its own, as find_index, where the stateless lookups in
// order were measured fastest (docs/performance.md).
[[gnu::aligned(64)]] BBN_EXPORT double interp_cosmo_data(int xcol, int ycol, double x) {
    double y = 0.0;
    bbn::Diagnostic d;
    if (bbn::cosmo::lookup(xcol, ycol, x, &y, &d) != 0) bbn::die(d);
    return y;
}

BBN_EXPORT int interp_cosmo_data_checked(int xcol, int ycol, double x, double *y, char *message,
                                         int message_size) {
    bbn::Diagnostic d;
    return bbn::copy_message(bbn::cosmo::lookup(xcol, ycol, x, y, &d), d, message, message_size);
}

BBN_EXPORT double interp_cosmo_data_cursor(cosmo_cursor *cursor, int xcol, int ycol, double x) {
    double y = 0.0;
    bbn::Diagnostic d;
    if (bbn::cosmo::interpolate(cursor, xcol, ycol, x, &y, &d) != 0) bbn::die(d);
    return y;
}

BBN_EXPORT int interp_cosmo_data_cursor_checked(cosmo_cursor *cursor, int xcol, int ycol, double x,
                                                double *y, char *message, int message_size) {
    bbn::Diagnostic d;
    return bbn::copy_message(bbn::cosmo::interpolate(cursor, xcol, ycol, x, y, &d), d, message,
                             message_size);
}

BBN_EXPORT double time(double x) { return interp_cosmo_data(COL_TEMPERATURE, COL_TIME, x); }
BBN_EXPORT double temperature(double x) { return interp_cosmo_data(COL_TIME, COL_TEMPERATURE, x); }
BBN_EXPORT double neutrino_temperature(double x) {
    return interp_cosmo_data(COL_TIME, COL_NEUTRINO_TEMPERATURE, x);
}
BBN_EXPORT double dTdt(double x) { return interp_cosmo_data(COL_TIME, COL_DTDT, x); }
BBN_EXPORT double nb_eta_final_ratio(double x) {
    return interp_cosmo_data(COL_TIME, COL_NB_ETA, x);
}

}  // extern "C"
