// SPDX-License-Identifier: BSD-3-Clause
// The rate code's cbrt against a long double reference.
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "math/cbrt.h"

namespace {

// Measures the error of bbn::cbrt in units of the last place over a million positive draws, two
// thirds spread evenly in exponent from about 1e-304 to 1e304. The second test pins what the draws
// miss: zeros, negatives, a subnormal, infinity and NaN.
TEST(Cbrt, WithinOneUlpOverTheDoubleRange) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> exponent(-700.0, 700.0), plain(1e-4, 1e3);
    double worst = 0.0;
    for (int i = 0; i < 1000000; ++i) {
        const double x = i % 3 ? std::exp(exponent(gen)) : plain(gen);
        const long double reference = cbrtl(static_cast<long double>(x));
        const double nearest = static_cast<double>(reference);
        // The gap to the next double up: 2^-52 when the root is 1.0.
        const double ulp = std::nextafter(nearest, INFINITY) - nearest;
        const double error =
            static_cast<double>(std::fabs(static_cast<long double>(bbn::cbrt(x)) - reference)) /
            ulp;
        worst = std::fmax(worst, error);
    }
    EXPECT_LT(worst, 1.0);
}

TEST(Cbrt, ExactCubesAndEdges) {
    EXPECT_EQ(bbn::cbrt(27.0), 3.0);
    EXPECT_EQ(bbn::cbrt(0.125), 0.5);
    EXPECT_EQ(bbn::cbrt(1.0), 1.0);
    EXPECT_EQ(bbn::cbrt(1e300), std::cbrt(1e300));
    EXPECT_EQ(bbn::cbrt(0.0), 0.0);
    // 0.0 == -0.0 holds, so equality could not show a lost sign.
    EXPECT_TRUE(std::signbit(bbn::cbrt(-0.0)));
    EXPECT_EQ(bbn::cbrt(-8.0), -2.0);
    EXPECT_EQ(bbn::cbrt(1e-310), std::cbrt(1e-310));  // subnormal
    EXPECT_EQ(bbn::cbrt(INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(bbn::cbrt(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
