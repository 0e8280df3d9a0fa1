// Pairs (F, y) of the sampled factors' range and F^y by the library's pow,
// one "F y F^y" line each in hexadecimal, for scripts/reference/pow_error.py
// to measure against the exact powers.
#include <cmath>
#include <cstdio>
#include <random>

#include "rates/isa_copies.h"

int main() {
    std::mt19937_64 gen(20261222);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double tenth = 1.0 - 0.9;
    for (int i = 0; i < 20000; ++i) {
        double F;
        switch (i % 4) {
            case 0:
                F = 1.0 + 9.0 * unit(gen);
                break;
            case 1:
                F = tenth + (1.0 - tenth) * unit(gen);
                break;
            case 2:
                F = i % 8 < 4 ? 10.0 : tenth;
                break;
            default:
                F = 1.0 + 0.02 * (unit(gen) - 0.5);
        }
        // Mostly of a unit Gaussian's size, a third anywhere in the normal range.
        const double y =
            i % 3 ? 2.0 * gauss(gen) : (2.0 * unit(gen) - 1.0) * 708.0 / std::fabs(std::log(F));
        double p;
        const double one = 1.0;
        bbn::isa().scaled_powers(1, &one, &F, &y, &p);
        std::printf("%a %a %a\n", F, y, p);
    }
}
