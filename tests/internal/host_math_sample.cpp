// SPDX-License-Identifier: BSD-3-Clause
// The library's own expm1, cos and pow, which the freeze-out, the Monte
// Carlo and the table lookups use, for scripts/reference/host_math_error.py
// to hold against the exact values:
//
//   host_math_sample expm1|cos|pow
//
// reads doubles (native byte order) from standard input, one argument each
// (pairs F, y for pow), and writes the function's value of each.
#include <cstdio>
#include <cstring>
#include <vector>

#include "math/cos.h"
#include "math/expm1.h"
#include "math/pow.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: host_math_sample expm1|cos|pow\n");
        return 2;
    }
    std::vector<double> x;
    double buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, sizeof(double), 4096, stdin)) > 0) {
        x.insert(x.end(), buffer, buffer + got);
    }
    std::vector<double> out;
    if (std::strcmp(argv[1], "expm1") == 0) {
        for (double v : x) out.push_back(bbn::expm1(v));
    } else if (std::strcmp(argv[1], "cos") == 0) {
        for (double v : x) out.push_back(bbn::cos(v));
    } else if (std::strcmp(argv[1], "pow") == 0) {
        for (std::size_t i = 0; i + 1 < x.size(); i += 2) out.push_back(bbn::pow(x[i], x[i + 1]));
    } else {
        std::fprintf(stderr, "host_math_sample: no function '%s'\n", argv[1]);
        return 2;
    }
    std::fwrite(out.data(), sizeof(double), out.size(), stdout);
    return 0;
}
