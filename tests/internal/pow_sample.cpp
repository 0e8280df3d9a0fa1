// SPDX-License-Identifier: BSD-3-Clause
// Triples (R, F, y) of the sampled rates' range and R·F^y by the library's
// pow, in every instruction-set copy this processor runs: a "# copy NAME"
// line, then one "R F y R·F^y" line each in hexadecimal, for
// scripts/reference/pow_error.py to measure against the exact products.
// Every fourth triple has R = 1, the power alone.
//
//   pow_sample [COUNT]    COUNT triples per copy (20000 by default)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "dispatch/isa_copies.h"
#include "internal/probes.h"

int main(int argc, char **argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 20000;
    std::mt19937_64 gen(20261222);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double tenth = 1.0 - 0.9;
    std::vector<double> R(count), F(count), y(count), product(count);
    for (long i = 0; i < count; ++i) {
        switch (i % 4) {
            case 0:
                F[i] = 1.0 + 9.0 * unit(gen);
                break;
            case 1:
                F[i] = tenth + (1.0 - tenth) * unit(gen);
                break;
            case 2:
                F[i] = i % 8 < 4 ? 10.0 : tenth;
                break;
            default:
                F[i] = 1.0 + 0.02 * (unit(gen) - 0.5);
        }
        // Mostly of a unit Gaussian's size, a third anywhere in the normal range.
        y[i] =
            i % 3 ? 2.0 * gauss(gen) : (2.0 * unit(gen) - 1.0) * 708.0 / std::fabs(std::log(F[i]));
        // Rates from 1e-30 to 1e12, their mantissas spread over [1, 2).
        R[i] = i % 4 == 3 ? 1.0
                          : std::ldexp(1.0 + unit(gen), static_cast<int>(-100 + 140 * unit(gen)));
    }
    for (std::size_t c = 0; c < bbn::isa_copy_count; ++c) {
        const bbn::IsaCopy &copy = bbn::isa_copies[c];
        if (!copy.runs_here()) continue;
        // All at once, so that the vector form takes them four at a time.
        bbn::probes::probes_named(copy.name).scaled_powers(static_cast<int>(count), R.data(),
                                                           F.data(), y.data(), product.data());
        std::printf("# copy %s\n", copy.name);
        for (long i = 0; i < count; ++i) std::printf("%a %a %a %a\n", R[i], F[i], y[i], product[i]);
    }
}
