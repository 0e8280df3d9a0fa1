// SPDX-License-Identifier: BSD-3-Clause
// The library's log in every instruction-set copy this processor runs, for
// scripts/reference/log_error.py to hold against the exact logarithms: reads
// n doubles (native byte order) from standard input and writes, for each
// copy, a line "# copy NAME" and n doubles of its log, and the same for the
// slow accurate path alone (as "# copy accurate-path"); then "# parts" and
// the 2n doubles hi, lo of the double-double ln x of the second try
// (math/log.h, log_parts), and "# quick" and those of the first
// (log_quick), whose errors the script measures.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dispatch/isa_copies.h"
#include "internal/probes.h"
#include "math/log.h"

int main() {
    std::vector<double> x;
    double buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, sizeof(double), 4096, stdin)) > 0) {
        x.insert(x.end(), buffer, buffer + got);
    }
    const int n = static_cast<int>(x.size());
    std::vector<double> out(x.size());
    for (std::size_t c = 0; c < bbn::isa_copy_count; ++c) {
        const bbn::IsaCopy &copy = bbn::isa_copies[c];
        if (!copy.runs_here()) continue;
        bbn::probes::probes_named(copy.name).logs(n, x.data(), out.data());
        std::printf("# copy %s\n", copy.name);
        std::fflush(stdout);
        std::fwrite(out.data(), sizeof(double), out.size(), stdout);
    }
    for (int i = 0; i < n; ++i) {
        const bool subnormal = x[i] > 0.0 && x[i] < 0x1p-1022;
        const bool normal = x[i] >= 0x1p-1022 && x[i] <= 0x1.fffffffffffffp1023;
        out[i] = subnormal ? bbn::log_detail::log_accurate(x[i] * 0x1p64, -64)
                 : normal  ? bbn::log_detail::log_accurate(x[i], 0)
                           : bbn::log(x[i]);
    }
    std::printf("# copy accurate-path\n");
    std::fflush(stdout);
    std::fwrite(out.data(), sizeof(double), out.size(), stdout);
    std::vector<double> parts(2 * x.size());
    for (int i = 0; i < n; ++i) {
        double lo = 0.0;
        const double hi = bbn::log_detail::log_parts<double, std::uint64_t>(x[i], 0.0, lo);
        parts[2 * i] = hi;
        parts[2 * i + 1] = lo;
    }
    std::printf("# parts\n");
    std::fflush(stdout);
    std::fwrite(parts.data(), sizeof(double), parts.size(), stdout);
    for (int i = 0; i < n; ++i) {
        double lo = 0.0;
        const double hi = bbn::log_detail::log_quick<double, std::uint64_t>(x[i], lo);
        parts[2 * i] = hi;
        parts[2 * i + 1] = lo;
    }
    std::printf("# quick\n");
    std::fflush(stdout);
    std::fwrite(parts.data(), sizeof(double), parts.size(), stdout);
    return 0;
}
