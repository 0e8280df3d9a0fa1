// SPDX-License-Identifier: BSD-3-Clause
// The thermal-history tables and lookup times the table benchmarks share.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// A table of `rows` rows, time 1..1e6 s log-spaced, T = 1000 / sqrt(t) in
// the file's units, written to a temporary file (in TMPDIR, else the
// system's folder); returns its name.
inline std::string write_table(long rows) {
    const char *folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : P_tmpdir) +
                          "/bbnrates-bench-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    FILE *fp = fdopen(fd, "w");
    for (long i = 0; i < rows; ++i) {
        const double t = std::pow(1e6, static_cast<double>(i) / static_cast<double>(rows - 1));
        const double T = 1000.0 / std::sqrt(t);
        std::fprintf(fp, "%.17g %.17g %.17g %.17g %.17g %.17g\n", t, T, -0.5 * T / t, 0.7 * T,
                     1e-20 * T * T, 1e9);
    }
    std::fclose(fp);
    return pattern;
}

// 4096 times log-spaced through the whole table, increasing in small steps
// as an integrator asks for them; or, with `scattered`, the same times in a
// shuffled order, so that most of the search runs in main memory.
inline std::vector<double> lookup_times(bool scattered) {
    std::vector<double> times(4096);
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i] =
            std::pow(1e6, (static_cast<double>(i) + 0.5) / static_cast<double>(times.size()));
    }
    if (scattered) {
        unsigned s = 12345;
        for (std::size_t i = times.size() - 1; i > 0; --i) {
            s = s * 1103515245u + 12345u;
            std::swap(times[i], times[(s >> 8) % (i + 1)]);
        }
    }
    return times;
}

}  // namespace bench
