// SPDX-License-Identifier: BSD-3-Clause
// The nuclear evaluator's shared machinery: deviation forms, replacement
// rules, clamp, and what rate_all leaves alone.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "math/poly.h"
#include "nuclear/fits.h"
#include "support.h"

namespace {

using namespace bbn::nuclear;
using bbn::series;
using bbn::test::filled;

// Tests the arithmetic behind the nuclear rates from the inside out. The helpers come first:
// deviations from a central rate, the factors 1 + deviation they turn into, the series and the
// powers of T9. Then rate_all runs on arrays filled beforehand with a known value, so that a slot
// it skips can be told from one it writes. Variant 0 is the central rate, 1 the high and 2 the low
// one; the rates tested here start at slot 12.
const double nan_ = std::numeric_limits<double>::quiet_NaN();
using bbn::test::tenth;

TEST(VariantFactors, DeviationsInRangeAreUsedAsTheyAre) {
    EXPECT_EQ(high_factor(9.0), 10.0);
    EXPECT_EQ(high_factor(0.0), 1.0);
    EXPECT_EQ(high_factor(0.25), 1.25);
    // In doubles 1 - 0.9 is 0.09999999999999998, not 0.1, so the comparison needs that exact
    // value.
    EXPECT_EQ(low_factor(-0.9), tenth);
    EXPECT_EQ(low_factor(0.0), 1.0);
    EXPECT_EQ(low_factor(-0.25), 0.75);
}

TEST(VariantFactors, OutOfRangeDeviationsBecomeTheExtremes) {
    // A wrong sign gives the extreme, not "no change".
    EXPECT_EQ(high_factor(-0.5), 10.0);
    // 1 - 1e-300 rounds to 1, so the range test has to look at the deviation itself; a test on the
    // finished factor would miss the wrong sign.
    EXPECT_EQ(high_factor(-1e-300), 10.0);
    EXPECT_EQ(high_factor(9.000001), 10.0);
    EXPECT_EQ(low_factor(0.5), tenth);
    EXPECT_EQ(low_factor(1e-300), tenth);
    // Used as it is, this deviation would give a factor of 0.05, below the smallest one allowed.
    EXPECT_EQ(low_factor(-0.95), tenth);
    // NaN fails both tests and poisons the rate.
    EXPECT_TRUE(std::isnan(high_factor(nan_)));
    EXPECT_TRUE(std::isnan(low_factor(nan_)));
}

TEST(DeviationForms, QuadratureWithWeightAndFloor) {
    const Quadrature q{1.2, 0.02082};
    // The arguments are the central rate, then the varied one: 2.2 / 2 - 1 = 0.1, squared 0.01,
    // weighted 0.012, plus 0.00043 from the floor, gives a deviation of about 0.1115. The template
    // flag sets only the sign.
    EXPECT_NEAR(quadrature<true>(q, 2.0, 2.2), std::sqrt(1.2 * 0.01 + 0.02082 * 0.02082), 1e-15);
    EXPECT_NEAR(quadrature<false>(q, 2.0, 1.9), -std::sqrt(1.2 * 0.0025 + 0.02082 * 0.02082),
                1e-15);
    // The floor: H = L = R still deviates by e.
    EXPECT_EQ(quadrature<true>(q, 5.0, 5.0), 0.02082);
    EXPECT_EQ(quadrature<false>(q, 5.0, 5.0), -0.02082);
}

TEST(DeviationForms, AbsoluteQuadratureRatioAndMirrored) {
    // Slot 16's constant branch: sqrt(5.4·(224626/481732000)² + e²) ≈ 0.00216.
    const double hi = absolute_quadrature<true>({5.4, 0.00187}, 481732000.0, 224626.0);
    EXPECT_NEAR(hi, 0.00216, 5e-6);
    // The third argument is already a difference from the central rate, so it is divided by that
    // rate without subtracting 1, and both directions have the same size.
    EXPECT_EQ(absolute_quadrature<false>({5.4, 0.00187}, 481732000.0, 224626.0), -hi);

    // No flag is needed here: 5 / 4 - 1 = 0.25 and 3 / 4 - 1 = -0.25 carry their own sign.
    EXPECT_EQ(ratio_form(4.0, 5.0), 0.25);
    EXPECT_EQ(ratio_form(4.0, 3.0), -0.25);

    // The low deviation is the input; the high variant flips its sign and the low one keeps it.
    EXPECT_EQ(mirrored<true>(-0.1), 0.1);
    EXPECT_EQ(mirrored<false>(-0.1), -0.1);
}

// The first row that accepts T9 wins, and its flag says whether the bound itself belongs to it. So
// 0.1 falls through to 0.87 while 0.15 still gets 0.87. The last row takes whatever is left, its
// bound of 0.0 notwithstanding; NaN fails every comparison and ends there too.
TEST(DeviationForms, StepTableBoundariesFollowTheirComparisons) {
    constexpr std::array<Step, 4> rows = {{
        {0.1, false, 0.9},   // T9 < 0.1
        {0.15, true, 0.87},  // 0.1 <= T9 <= 0.15
        {5.0, true, 0.14},   // 0.15 < T9 <= 5
        {0.0, true, 0.0},    // above
    }};
    struct Case {
        double T9, hi;
    };
    const Case cases[] = {
        {0.05, 0.9},
        {std::nextafter(0.1, 0.0), 0.9},
        {0.1, 0.87},
        {0.15, 0.87},
        {std::nextafter(0.15, 1.0), 0.14},
        {5.0, 0.14},
        {std::nextafter(5.0, 9.0), 0.0},
        {nan_, 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(step_table<true>(rows, c.T9), c.hi) << c.T9;
        // In the last row this compares with -0.0, which equals 0.0, so either sign of zero
        // passes.
        EXPECT_EQ(step_table<false>(rows, c.T9), -c.hi) << c.T9;
    }
}

TEST(Series, HornerMatchesTheSumOfPowers) {
    // Coefficients run from the constant term upwards: at x = 2 the sum is 1 - 4 + 2 + 24 = 23.
    constexpr std::array<double, 4> c = {1.0, -2.0, 0.5, 3.0};
    for (double x : {0.0, 0.5, 2.0, -1.5}) {
        EXPECT_NEAR(series(x, c), 1 - 2 * x + 0.5 * x * x + 3 * x * x * x, 1e-13) << x;
    }
}

TEST(Powers, AgreeWithPow) {
    for (double T9 : {0.001, 0.37, 1.0, 2.5, 99.0}) {
        const Powers p(T9);
        const double expected[][2] = {
            {p.t13, std::cbrt(T9)},
            {p.t23, std::pow(T9, 2.0 / 3)},
            {p.t43, std::pow(T9, 4.0 / 3)},
            {p.t53, std::pow(T9, 5.0 / 3)},
            {p.tm13, std::pow(T9, -1.0 / 3)},
            {p.tm23, std::pow(T9, -2.0 / 3)},
            {p.t12, std::sqrt(T9)},
            {p.tm12, 1 / std::sqrt(T9)},
            {p.t32, std::pow(T9, 1.5)},
            {p.tm32, std::pow(T9, -1.5)},
            {p.inv, 1 / T9},
        };
        // A few ulp: the powers are built from one cbrt and one sqrt.
        for (const auto &e : expected) EXPECT_NEAR(e[0] / e[1], 1.0, 1e-15) << T9;
        EXPECT_EQ(p.ln, std::log(T9));
    }
}

TEST(RateAll, LeavesSlotsZeroToElevenAlone) {
    for (int variant : {0, 1, 2, 7}) {
        for (double T9 : {0.01, 1.0, 50.0}) {
            auto f = filled();
            rate_all(variant, f.data(), T9);
            for (int s = 0; s < 12; ++s) EXPECT_EQ(f[s], bbn::test::fill_value) << s;
        }
    }
}

TEST(RateAll, OtherVariantsAreBitIdenticalToCentral) {
    for (double T9 = 0.001; T9 < 200.0; T9 *= 1.37) {
        // The three arrays start from different fill values, so a slot that rate_all left
        // unwritten would differ between them and fail, instead of matching by accident.
        auto central = filled(), other = filled(1.0), minus = filled(2.0);
        rate_all(0, central.data(), T9);
        rate_all(3, other.data(), T9);
        rate_all(-1, minus.data(), T9);
        for (int s = 12; s < RATE_SLOTS; ++s) {
            EXPECT_EQ(central[s], other[s]) << "slot " << s << " T9 " << T9;
            EXPECT_EQ(central[s], minus[s]) << "slot " << s << " T9 " << T9;
        }
    }
}

TEST(RateAll, EveryValueIsClampedToNonNegative) {
    for (int variant : {0, 1, 2}) {
        for (double T9 = 0.0005; T9 < 1000.0; T9 *= 1.21) {
            auto f = filled();
            rate_all(variant, f.data(), T9);
            for (int s = 12; s < RATE_SLOTS; ++s) {
                EXPECT_FALSE(std::isnan(f[s])) << "slot " << s << " T9 " << T9;
                EXPECT_GE(f[s], 0.0) << "slot " << s << " T9 " << T9;
                // -0.0 passes the >= 0.0 check above, so the sign bit is tested separately.
                EXPECT_FALSE(std::signbit(f[s])) << "slot " << s << " T9 " << T9;
            }
        }
    }
}

TEST(RateAll, DefaultDeviationsGiveTenAndATenth) {
    // Slots 45, 70, 73, 74 and 76 are constants with the default deviations.
    const int slots[] = {45, 70, 73, 74, 76};
    const double values[] = {66200, 4.02e8, 1.58e8, 450, 9940};
    auto c = filled(), h = filled(), l = filled();
    rate_all(0, c.data(), 1.0);
    rate_all(1, h.data(), 1.0);
    rate_all(2, l.data(), 1.0);
    for (int k = 0; k < 5; ++k) {
        const int s = slots[k];
        EXPECT_EQ(c[s], values[k]) << s;
        EXPECT_EQ(h[s], values[k] * 10.0) << s;
        // The literal is the double 1 - 0.9; a product with 0.1 could differ in the last bit, and
        // the comparison is exact.
        EXPECT_EQ(l[s], values[k] * 0.09999999999999998) << s;
    }
}

// Where a ratio-form fit underflows to 0, its deviation is 0/0; the rate's
// variants are still 0, not NaN.
TEST(RateAll, ZeroRatesHaveZeroVariants) {
    // high_factor and low_factor let NaN through, and 0 times NaN is NaN, so a zero rate does not
    // by itself guarantee a zero variant.
    for (double T9 : {1e-6, 1e-8}) {
        for (int variant : {1, 2}) {
            auto f = bbn::test::filled();
            rate_all(variant, f.data(), T9);
            EXPECT_EQ(f[27], 0.0) << T9;
            for (int s = 12; s < RATE_SLOTS; ++s) EXPECT_FALSE(std::isnan(f[s])) << s << " " << T9;
        }
    }
}

// Outside 0 < T9 < inf the nuclear rates are +0 in every variant and form.
TEST(RateAll, OutsideTheDomainEveryRateIsZero) {
    const double cases[] = {0.0,
                            -0.0,
                            -1.0,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    // Nonzero deviations, so the sampled form is tested away from the central rates.
    const auto q = bbn::test::filled(0.7);
    for (double T9 : cases) {
        for (int variant : {0, 1, 2}) {
            auto f = bbn::test::filled();
            rate_all(variant, f.data(), T9);
            auto many = bbn::test::filled();
            // With a batch of one temperature the result can be indexed by slot alone, like the
            // other two arrays.
            rate_all_many(variant, 1, &T9, many.data());
            auto sampled = bbn::test::filled();
            rate_all_sampled(q.data(), sampled.data(), T9);
            for (int s = 12; s < RATE_SLOTS; ++s) {
                EXPECT_EQ(f[s], 0.0) << s << " T9 " << T9;
                EXPECT_FALSE(std::signbit(f[s]));
                EXPECT_EQ(many[s], 0.0) << s << " T9 " << T9;
                EXPECT_EQ(sampled[s], 0.0) << s << " T9 " << T9;
            }
            // The slot just below the nuclear ones keeps its fill value, so zeroing outside the
            // domain must also start at slot 12.
            EXPECT_EQ(f[11], bbn::test::fill_value);
        }
    }
}

}  // namespace
