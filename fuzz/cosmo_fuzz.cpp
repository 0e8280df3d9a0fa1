// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target of the table reader.  Each input is written to a file and
// loaded through the internal interface, which reports a failure instead of
// ending the process; a loaded table is then searched and interpolated at
// values taken from its own columns, over every pair of column indices and a
// few that lie outside the table.  Besides the sanitizers' checks it traps
// when the loader's result disagrees with what the input allows.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "bbnrates/cosmo.h"
#include "cosmo/table.h"

namespace {

namespace cosmo = bbn::cosmo;

// The input goes to an in-memory file, opened by the loader through its
// name under /proc/self/fd like any other file.
const std::string &input_file(int *fd) {
    static int memfd = memfd_create("cosmo-fuzz-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(memfd);
    *fd = memfd;
    return path;
}

void expect(bool ok) {
    if (!ok) __builtin_trap();
}

long newlines(const std::uint8_t *data, std::size_t size) {
    long count = 0;
    for (std::size_t i = 0; i < size; ++i) count += data[i] == '\n';
    return count;
}

void interpolate_everywhere() {
    const int rows = COSMO_ROWS;
    bbn::Diagnostic d;
    for (int xcol = -1; xcol <= cosmo::columns; ++xcol) {
        for (int ycol = -1; ycol <= cosmo::columns; ++ycol) {
            const bool inside =
                xcol >= 0 && xcol < cosmo::columns && ycol >= 0 && ycol < cosmo::columns;
            const double *xs = inside ? cosmo_data[xcol] : nullptr;
            double probes[] = {1.0, 2.0, 3.0, 4.0, __builtin_nan("")};
            if (xs != nullptr && rows > 0) {
                probes[0] = xs[0];
                probes[2] = xs[rows / 2];
                probes[3] = xs[rows - 1];
            }
            if (xs != nullptr && rows > 1) probes[1] = 0.5 * (xs[0] + xs[1]);
            for (double x : probes) {
                double y = 0.0;
                const int status = cosmo::interpolate(xcol, ycol, x, &y, &d);
                expect(inside ? status == 0 || status == 84 || status == 85 : status == 82);
                expect(status == 0 || d.code == status);
                if (inside) {
                    const int i = find_index(xs, rows, x);
                    expect(i >= -1 && i < (rows > 0 ? rows : 1));
                    expect((status == 84) == (i == -1));
                    expect(determine_sort_order(xs, rows) == 0 ||
                           determine_sort_order(xs, rows) == 1);
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    int fd = -1;
    const std::string &file = input_file(&fd);
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;

    bbn::Diagnostic d;
    const int status = cosmo::load(file.c_str(), &d);
    // Every failure of a readable file of a few kilobytes is a short row.
    expect(status == 0 || status == 80);
    expect(cosmo_data_loaded == (status == 0));
    if (status != 0) {
        expect(d.code == 80 && std::strncmp(d.text, ERROR, std::strlen(ERROR)) == 0);
        expect(std::strchr(d.text, '\n') == d.text + std::strlen(d.text) - 1);
        return 0;
    }
    // One row per newline, and one more for a last line without its
    // newline that the loader read as a row; the line counter counts the
    // newlines alone.
    const long counted = newlines(data, size);
    const bool open_end = size > 0 && data[size - 1] != '\n';
    expect(COSMO_ROWS == counted || (open_end && COSMO_ROWS == counted + 1));
    int lines = -1;
    expect(cosmo::count_lines(file.c_str(), INT_MAX, &lines, &d) == 0 && lines == counted);
    interpolate_everywhere();
    cosmo::release();
    expect(!cosmo_data_loaded);
    return 0;
}
