// SPDX-License-Identifier: BSD-3-Clause
// Nuclear rate slots 25-44 through rate_all: the reference values at T9 = 1,
// the constant branches at their thresholds, the regions where a fit turns
// negative, and the slots' own deviations.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "nuclear/fits.h"
#include "support.h"

namespace {

using namespace bbn::test::slot_names;

// A figure as printed: its value and half a unit of its last digit, so that
// "1.1597e7" is 11597000 ± 500 and "0.3326" is 0.3326 ± 0.00005.
struct Figure {
    double value;
    double half_unit;
};

Figure printed(const char *text) {
    const char *e = std::strpbrk(text, "eE");
    const std::string mantissa(text, e ? static_cast<std::size_t>(e - text) : std::strlen(text));
    const std::size_t dot = mantissa.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
    const int exponent = e ? std::atoi(e + 1) : 0;
    return {std::strtod(text, nullptr), 0.5 * std::pow(10.0, exponent - decimals)};
}

void expect_figure(double actual, const char *text) {
    const Figure f = printed(text);
    EXPECT_NEAR(actual, f.value, f.half_unit * (1.0 + 1e-9)) << "printed as " << text;
}

void expect_zero_in_every_variant(const Variants &v, int slot) {
    for (double x : {v.central[slot], v.high[slot], v.low[slot]}) {
        EXPECT_EQ(x, 0.0);
        EXPECT_FALSE(std::signbit(x));
    }
}

TEST(Slots25To44, ReferenceValuesAtT9One) {
    struct Row {
        int slot;
        const char *central, *high, *low;  // high and low as multiples of the central rate
    };
    const Row rows[] = {
        {25, "0.0976905", "1.49684", "0.3326"},
        {26, "191.519", "1.17146", "0.828557"},
        {27, "12.0854", "1.06065", "0.943405"},
        {28, "1.39527e7", "1.01", "0.99"},
        {29, "1.1597e7", "1.01", "0.99"},
        {30, "4.96162e8", "1.01328", "0.986821"},
        {31, "8.6952e7", "1.00482", "0.99639"},
        {32, "231491", "1.1206", "0.879399"},
        {33, "1.1914e8", "1.5", "0.5"},
        {34, "4.28521e6", "1.9", "0.1"},
        {35, "617.944", "5", "0.2"},
        {36, "5.87066e7", "2", "0.5"},
        {37, "5.87066e7", "2", "0.5"},
        {38, "1.57625e6", "2", "0.5"},
        {39, "9.36149e6", "2", "0.5"},
        {40, "2.31826e6", "2", "0.5"},
        {41, "810373", "1.21", "0.79"},
        {42, "81053.2", "2", "0.5"},
        {43, "1662.79", "2", "0.5"},
        {44, "3468.09", "1.3", "0.7"},
    };
    const Variants v = rates_at(1.0);
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "slot " << r.slot);
        expect_figure(v.central[r.slot], r.central);
        expect_figure(v.high[r.slot] / v.central[r.slot], r.high);
        expect_figure(v.low[r.slot] / v.central[r.slot], r.low);
    }
}

void expect_factors(const Variants &v, int slot, double hi, double lo, double tolerance) {
    const double R = v.central[slot];
    EXPECT_NEAR(v.high[slot], R * high_factor(hi), R * tolerance);
    EXPECT_NEAR(v.low[slot], R * low_factor(lo), R * tolerance);
}

// From the threshold on the constant with its own deviations, below it the
// fit.  The fits of slots 26-33 end within the six printed digits of their
// constants, those of slots 41-43 up to 0.3% away, and none on the constant,
// so the switch shows in the value just below.  The deviations of slots 33
// and 41-43 are the same in both branches; those of 26-31 move a little.
TEST(Slots25To44, ConstantBranchesFromTheirThresholdsOn) {
    struct Case {
        int slot;
        double threshold, value;
        double hi, lo, half_unit;  // deviations as printed; 0 where they are exact
        double fit_gap, dev_gap;   // how far the fit and its deviations end from them
    };
    const Case cases[] = {
        {26, 2.5, 807.406, 0.16077, -0.16042, 5e-6, 5e-6, 5e-6},
        {30, 2.5, 3.40249e8, 0.013703, -0.014108, 5e-7, 5e-6, 1e-6},
        {31, 2.5, 1.55167e8, 0.0058474, -0.0072875, 5e-8, 5e-6, 2e-5},
        {33, 2.5, 1.37518e9, 0.5, -0.5, 0.0, 5e-6, 0.0},
        {28, 4.0, 5.02027e7, 0.009999462180320995, -0.01000145410505815, 0.0, 5e-6, 2e-6},
        {29, 4.0, 4.16618e7, 0.009999567949536603, -0.009999567949536492, 0.0, 5e-6, 2e-6},
        {41, 10.0, 1.656e7, 0.21, -0.21, 0.0, 3e-4, 0.0},
        {42, 10.0, 5.98e6, 1.0, -0.5, 0.0, 7e-4, 0.0},
        {43, 10.0, 1201300.0, 1.0, -0.5, 0.0, 3e-3, 0.0},
    };
    for (const Case &c : cases) {
        for (double T9 : {c.threshold, above(c.threshold), 1000.0}) {
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at T9 = " << T9);
            const Variants v = rates_at(T9);
            EXPECT_EQ(v.central[c.slot], c.value);
            expect_factors(v, c.slot, c.hi, c.lo, c.half_unit);
        }
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " just below " << c.threshold);
        const Variants fit = rates_at(below(c.threshold));
        EXPECT_NE(fit.central[c.slot], c.value);
        EXPECT_LT(rel(fit.central[c.slot], c.value), c.fit_gap);
        expect_factors(fit, c.slot, c.hi, c.lo, c.dev_gap);
    }
}

TEST(Slots25To44, Slot27UpToAndIncluding100ThenZero) {
    expect_figure(rates_at(100.0).central[27], "1.065e4");
    for (double T9 : {above(100.0), 1000.0}) {
        SCOPED_TRACE(testing::Message() << "T9 = " << T9);
        expect_zero_in_every_variant(rates_at(T9), 27);
    }
}

// The high and low fits are the central series scaled by 1.01 and 0.99, which
// the cancelling terms do not disturb.
TEST(Slots25To44, Slots28And29BelowFourAreScaledByOnePercent) {
    for (double T9 : {0.001, 0.01, 0.1, 1.0, 3.0, below(4.0)}) {
        const Variants v = rates_at(T9);
        for (int slot : {28, 29}) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " at T9 = " << T9);
            ASSERT_GT(v.central[slot], 0.0);
            EXPECT_LT(rel(v.high[slot], 1.01 * v.central[slot]), 1e-15);
            EXPECT_LT(rel(v.low[slot], 0.99 * v.central[slot]), 1e-15);
        }
    }
}

// Negative fits are stored as +0 in every variant.
TEST(Slots25To44, NegativeFitsAreZero) {
    struct Case {
        int slot;
        std::vector<double> positive, zero;
    };
    const Case cases[] = {
        {26, {0.053, 0.059}, {0.056}},             // negative between 0.0536 and 0.0582
        {28, {0.001, 0.006}, {0.0025}},            // between 0.0016 and 0.0038
        {29, {0.001, 0.006}, {0.0025}},            // between 0.0016 and 0.0037
        {30, {0.039, 1.0}, {0.001, 0.01, 0.037}},  // below 0.0382, -2.5e6 at 0.01
        {31, {0.051, 1.0}, {0.001, 0.01, 0.048}},  // below 0.0494
        {32, {1.0, 16.1}, {16.3, 100.0, 300.0}},   // above 16.18
        {35, {65.0, 75.0}, {68.0, 70.0, 73.0}},    // between 67.9 and 73.2
    };
    for (const Case &c : cases) {
        for (double T9 : c.positive) {
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at T9 = " << T9);
            EXPECT_GT(rates_at(T9).central[c.slot], 0.0);
        }
        for (double T9 : c.zero) {
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at T9 = " << T9);
            expect_zero_in_every_variant(rates_at(T9), c.slot);
        }
    }
}

// lo_dev = -0.9813 + 0.355·T9^(1/2) - 0.0411·T9 lies below -0.9 under
// T9 ≈ 0.0554 and over T9 ≈ 70.6, and is replaced by -0.9 there.
TEST(Slots25To44, Slot25LowDeviationOutsideItsRange) {
    for (double T9 : {0.01, 0.055, 70.7, 100.0}) {
        SCOPED_TRACE(testing::Message() << "T9 = " << T9);
        const Variants v = rates_at(T9);
        EXPECT_EQ(v.low[25], v.central[25] * tenth);
    }
    for (double T9 : {0.0556, 1.0, 70.5}) {
        SCOPED_TRACE(testing::Message() << "T9 = " << T9);
        const Variants v = rates_at(T9);
        EXPECT_GT(v.low[25], v.central[25] * tenth * (1.0 + 1e-6));
    }
}

TEST(Slots25To44, Slot32DeviationsAreMirrored) {
    for (double T9 : {0.1, 1.0, 5.0, 16.0}) {
        SCOPED_TRACE(testing::Message() << "T9 = " << T9);
        const Variants v = rates_at(T9);
        const double up = v.high[32] / v.central[32] - 1.0;
        const double down = 1.0 - v.low[32] / v.central[32];
        EXPECT_NEAR(up, down, 1e-15);
    }
}

TEST(Slots25To44, ConstantDeviationsInEveryBranch) {
    struct Case {
        int slot;
        double hi, lo;
    };
    const Case cases[] = {
        {33, 0.5, -0.5},   {34, 0.9, -0.9}, {35, 4.0, -0.8}, {36, 1.0, -0.5},
        {37, 1.0, -0.5},   {38, 1.0, -0.5}, {39, 1.0, -0.5}, {40, 1.0, -0.5},
        {41, 0.21, -0.21}, {42, 1.0, -0.5}, {43, 1.0, -0.5}, {44, 0.3, -0.3},
    };
    for (double T9 : {0.3, 1.0, 2.5, 20.0}) {
        const Variants v = rates_at(T9);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at T9 = " << T9);
            ASSERT_GT(v.central[c.slot], 0.0);
            EXPECT_EQ(v.high[c.slot], v.central[c.slot] * high_factor(c.hi));
            EXPECT_EQ(v.low[c.slot], v.central[c.slot] * low_factor(c.lo));
        }
    }
}

TEST(Slots25To44, Slots36And37AreOneRate) {
    for (double T9 : {0.001, 0.1, 1.0, 10.0, 1000.0}) {
        for (int variant : {0, 1, 2}) {
            Vector f = filled();
            rate_all(variant, f.data(), T9);
            EXPECT_EQ(f[36], f[37]) << "variant " << variant << " at T9 = " << T9;
        }
    }
}

// bump_factor = 1 - 0.122·T9^(2/3) + 1.32/(T9^(4/3) - 0.127·T9^(2/3) + 0.0742)
// is the ratio of each of slots 41-43 to its Gamow factor below T9 = 10.
TEST(Slots25To44, BumpFactorOfSlots41To43) {
    struct Case {
        int slot;
        double A, B;
    };
    const Case cases[] = {
        {41, 2.98e10, 11.333}, {42, 32780000000.000004, 13.7307}, {43, 4.768e10, 17.992}};
    struct Point {
        double T9;
        const char *bump;
    };
    const Point points[] = {{0.016, "19.8"}, {1.0, "2.27"}, {below(10.0), "0.496"}};
    for (const Point &pt : points) {
        const Variants v = rates_at(pt.T9);
        const bbn::nuclear::Powers p(pt.T9);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at T9 = " << pt.T9);
            expect_figure(v.central[c.slot] / bbn::nuclear::gamow(p, c.A, c.B), pt.bump);
        }
    }
}

}  // namespace
