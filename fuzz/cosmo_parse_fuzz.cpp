// SPDX-License-Identifier: BSD-3-Clause
// Differential fuzz target of the table reader: each input is loaded by the
// library's block reader (with its own buffer and with a buffer of 16 to 79
// characters, so that its refills fall at every offset of the input) and by
// the reader it replaced, kept here as it was: fscanf with
// "%lf %lf %lf %lf %lf %lf" and "%*[^\n]\n" on the stream, in the C locale.
// It traps unless both give the same status, the same message, the same
// number of rows and every value with the same bits, NaNs included.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include "bbnrates/cosmo.h"
#include "cosmo/table.h"

namespace {

namespace cosmo = bbn::cosmo;

constexpr std::array<double, cosmo::columns> factors = {
    1.0, 0.001, 1.5192674479961275e18, 0.001, 1.5192674479961276e21, 1e-9,
};

void expect(bool ok) {
    if (!ok) __builtin_trap();
}

const std::string &input_file(int *fd) {
    static int memfd = memfd_create("cosmo-parse-fuzz-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(memfd);
    *fd = memfd;
    return path;
}

struct Loaded {
    int status = 0;
    std::string message;
    std::vector<std::array<double, cosmo::columns>> rows;
};

// The earlier reader: one row per newline of the file, then, when the file
// does not end in a newline, its last line as one row more if it yields six
// numbers.
Loaded fscanf_reader(const std::string &file, const std::uint8_t *data, std::size_t size) {
    Loaded result;
    const long newlines = std::count(data, data + size, '\n');
    const bool open_end = size > 0 && data[size - 1] != '\n';
    std::FILE *fp = std::fopen(file.c_str(), "r");
    expect(fp != nullptr);
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t earlier = uselocale(c);
    const auto read_row = [&](std::array<double, cosmo::columns> *row) {
        double *v = row->data();
        if (std::fscanf(fp, "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) <
            cosmo::columns)
            return false;
        for (int k = 0; k < cosmo::columns; ++k) v[k] *= factors[k];
        std::fscanf(fp, "%*[^\n]\n");
        return true;
    };
    for (long i = 0; i < newlines; ++i) {
        std::array<double, cosmo::columns> row{};
        if (!read_row(&row)) {
            result.status = cosmo::exit_short_row;
            result.message =
                std::string(ERROR) + " Wrong number of columns/row in file '" + file + "'.\n";
            break;
        }
        result.rows.push_back(row);
    }
    std::array<double, cosmo::columns> row{};
    if (result.status == 0 && open_end && read_row(&row)) result.rows.push_back(row);
    uselocale(earlier);
    std::fclose(fp);
    if (result.status != 0) result.rows.clear();
    return result;
}

Loaded block_reader(const std::string &file, std::size_t read_buffer) {
    Loaded result;
    cosmo::LoaderLimits limits;
    limits.read_buffer = read_buffer;
    bbn::Diagnostic d;
    result.status = cosmo::load(file.c_str(), &d, limits);
    if (result.status != 0) {
        result.message = d.text;
        return result;
    }
    for (int i = 0; i < COSMO_ROWS; ++i) {
        std::array<double, cosmo::columns> row{};
        for (int k = 0; k < cosmo::columns; ++k) row[k] = cosmo_data[k][i];
        result.rows.push_back(row);
    }
    cosmo::release();
    return result;
}

void expect_same(const Loaded &a, const Loaded &b) {
    expect(a.status == b.status);
    expect(a.message == b.message);
    expect(a.rows.size() == b.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        expect(std::memcmp(a.rows[i].data(), b.rows[i].data(), sizeof a.rows[i]) == 0);
    }
}

std::size_t longest_field(const std::uint8_t *data, std::size_t size) {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = data[i];
        run = c == ' ' || (c >= '\t' && c <= '\r') ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    int fd = -1;
    const std::string &file = input_file(&fd);
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    // Inputs of a few kilobytes hold no field too long for the default buffer.
    if (longest_field(data, size) > static_cast<std::size_t>(cosmo::max_table_field)) return 0;

    const Loaded earlier = fscanf_reader(file, data, size);
    expect_same(block_reader(file, cosmo::default_read_buffer), earlier);
    // A small buffer refills within the rows; a field longer than it is
    // refused, which the default buffer never does.
    const std::size_t small = 16 + (size > 0 ? data[0] % 64 : 0);
    const Loaded refilled = block_reader(file, small);
    if (longest_field(data, size) < small) {
        expect_same(refilled, earlier);
    } else {
        expect(refilled.status == 0 || refilled.status == cosmo::exit_short_row ||
               refilled.status == cosmo::exit_no_room);
    }
    return 0;
}
