// SPDX-License-Identifier: BSD-3-Clause
// The rate code's exp against the C library's.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "math/exp.h"

namespace {

// Distance in units in the last place of b.
double ulps(double a, double b) {
    // Equal values return first, because for two infinities the formula below would give NaN.
    if (a == b) return 0.0;
    return std::fabs(a - b) / (std::nextafter(b, INFINITY) - b);
}

TEST(Exp, WithinOneUlpOfTheCLibraryOverItsRange) {
    std::mt19937_64 gen(20261221);
    // The wide range runs from the smallest subnormal results to just below overflow; the narrow
    // one gives half the samples to arguments around 0.
    std::uniform_real_distribution<double> wide(-745.0, 709.7), narrow(-2.0, 2.0);
    double worst = 0.0;
    long differ = 0;
    const long n = 2000000;
    for (long i = 0; i < n; ++i) {
        const double x = i % 2 ? wide(gen) : narrow(gen);
        const double a = bbn::exp(x), b = std::exp(x);
        if (a != b) ++differ;
        // Subnormal results are left out of the worst error but still count in differ.
        if (b >= std::numeric_limits<double>::min()) worst = std::fmax(worst, ulps(a, b));
    }
    EXPECT_LE(worst, 1.0);
    EXPECT_LT(differ, n / 100);  // about half an ulp, like the C library's
}

TEST(Exp, EdgesOfTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0,    -0.0,  1e-300, -1e-300, 1.0,    -1.0,   708.0,
                            -708.0, 708.5, -708.5, 709.78,  709.79, -720.0, -745.1,
                            -745.2, -1e5,  1e5,    inf,     -inf};
    for (double x : cases) {
        const double a = bbn::exp(x), b = std::exp(x);
        if (b >= std::numeric_limits<double>::min() || b == 0.0 || b == inf) {
            EXPECT_LE(ulps(a, b), 1.0) << x;
        } else {
            EXPECT_NEAR(a, b, 2 * std::numeric_limits<double>::denorm_min()) << x;  // subnormal
        }
    }
    // the largest x with a finite exp, and the next double up
    const double largest = 0x1.62e42fefa39efp+9;
    EXPECT_EQ(bbn::exp(largest), std::exp(largest));
    EXPECT_LT(bbn::exp(largest), inf);
    EXPECT_EQ(bbn::exp(std::nextafter(largest, inf)), inf);
    EXPECT_EQ(bbn::exp(0.0), 1.0);
    EXPECT_TRUE(std::isnan(bbn::exp(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
