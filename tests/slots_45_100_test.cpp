// SPDX-License-Identifier: BSD-3-Clause
// Nuclear rate slots 45-100 through rate_all: branch values at the
// thresholds, the constant slots, the slots' own deviations, the regions
// where a fit turns negative, and deviations that leave the accepted range.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "support.h"

namespace {

using namespace bbn::test::slot_names;

TEST(Slots45To100, EverySlotIsWrittenAndPositive) {
    for (double T9 : {0.1, 1.0, 10.0}) {
        const Variants v = rates_at(T9);
        for (int s = 45; s <= 100; ++s) {
            EXPECT_GT(v.central[s], 0.0) << "slot " << s << " at T9 = " << T9;
            EXPECT_TRUE(std::isfinite(v.central[s])) << "slot " << s << " at T9 = " << T9;
        }
    }
}

// The threshold belongs to the first formula; the two formulas do not meet,
// so the value jumps at the next double.  The deviations do not depend on the
// branch.
TEST(Slots45To100, BranchValuesAtAndJustAboveThresholds) {
    struct Case {
        int slot;
        double threshold;
        double at, at_half_unit;  // value and half a unit of its last printed digit
        double above, above_half_unit;
    };
    const Case cases[] = {
        {56, 0.8, 327540.31, 0.005, 267156.71, 0.005}, {59, 1.21, 199.04011, 5e-6, 234.1888, 5e-5},
        {60, 2.0, 480.57953, 5e-6, 485.26085, 5e-6},   {87, 2.5, 21513184.0, 0.5, 25892147.0, 0.5},
        {97, 4.0, 1651762.2, 0.05, 1660756.0, 0.05},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        const Variants at = rates_at(c.threshold);
        const Variants up = rates_at(above(c.threshold));
        EXPECT_NEAR(at.central[c.slot], c.at, c.at_half_unit);
        EXPECT_NEAR(up.central[c.slot], c.above, c.above_half_unit);
        EXPECT_NEAR(at.high[c.slot] / at.central[c.slot], up.high[c.slot] / up.central[c.slot],
                    1e-12);
        EXPECT_NEAR(at.low[c.slot] / at.central[c.slot], up.low[c.slot] / up.central[c.slot],
                    1e-12);
    }
}

TEST(Slots45To100, ConstantSlotsKeepTheDefaultFactors) {
    struct Case {
        int slot;
        double value;
    };
    const Case cases[] = {{45, 66200.0}, {70, 4.02e8}, {73, 1.58e8}, {74, 450.0}, {76, 9940.0}};
    for (double T9 : {0.001, 1.0, 100.0}) {
        const Variants v = rates_at(T9);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at T9 = " << T9);
            EXPECT_EQ(v.central[c.slot], c.value);
            EXPECT_EQ(v.high[c.slot], c.value * 10.0);
            EXPECT_EQ(v.low[c.slot], c.value * tenth);
        }
    }
}

TEST(Slots45To100, OwnDeviationFactorsAtT9One) {
    struct Case {
        int slot;
        double high, low;
        double half_unit;  // of the last printed digit; 1e-12 where the factor is exact
    };
    const Case cases[] = {
        {48, 1.08944936, 0.91055064, 5e-9},
        {49, 1.15, 0.85, 1e-12},
        {54, 1.3, 0.7, 1e-12},
        {55, 1.1099913, 0.89588003, 5e-8},
        {56, 1.210799, 0.789201, 1e-12},
        {57, 1.3, 0.7, 1e-12},
        {58, 2.0, 0.5, 1e-12},
        {59, 1.2456378, 0.77668823, 5e-8},
        {60, 1.42578306, 0.6608589, 1e-12},
        {77, 1.3, 0.7, 1e-12},
    };
    const Variants v = rates_at(1.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        EXPECT_NEAR(v.high[c.slot] / v.central[c.slot], c.high, c.half_unit);
        EXPECT_NEAR(v.low[c.slot] / v.central[c.slot], c.low, c.half_unit);
    }
}

// Slot 59's fit turns negative above T9 ≈ 16.337, slot 82's above
// 37.938/ln 2.07 ≈ 52.145: from there on the slot is +0 in every variant.
TEST(Slots45To100, NegativeFitsAreZeroInEveryVariant) {
    struct Case {
        int slot;
        double last_positive, first_zero, far;
    };
    const Case cases[] = {{59, 16.33, 16.34, 30.0}, {82, 52.14, 52.15, 80.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        const Variants before = rates_at(c.last_positive);
        EXPECT_GT(before.central[c.slot], 0.0);
        EXPECT_GT(before.high[c.slot], 0.0);
        EXPECT_GT(before.low[c.slot], 0.0);
        for (double T9 : {c.first_zero, c.far}) {
            const Variants v = rates_at(T9);
            for (double rate : {v.central[c.slot], v.high[c.slot], v.low[c.slot]}) {
                EXPECT_EQ(rate, 0.0) << "at T9 = " << T9;
                EXPECT_FALSE(std::signbit(rate)) << "at T9 = " << T9;
            }
        }
    }
}

// A deviation formula that leaves 0..9 (high) or -0.9..0 (low) gives way to
// the extreme: just below the crossing the formula's own factor holds, just
// above it the factor is exactly 10 or 0.09999999999999998.
TEST(Slots45To100, DeviationsOutOfRangeBecomeTheExtremes) {
    struct Case {
        int slot;
        int variant;  // 1 high, 2 low
        double before, after;
        double min_before, max_before;  // the factor just below the crossing
    };
    const Case cases[] = {
        {48, 2, 18.4, 18.5, tenth, 0.12},  // lo_dev below -0.9 above T9 ≈ 18.47
        {48, 1, 53.5, 53.6, 9.9, 10.0},    // hi_dev above 9 above T9 ≈ 53.55
        {55, 1, 26.4, 26.5, 1.0, 1.01},    // hi_dev negative above T9 ≈ 26.43
        {56, 2, 16.6, 16.7, tenth, 0.12},  // lo_dev below -0.9 above T9 ≈ 16.67
        {56, 1, 32.4, 32.6, 9.9, 10.0},    // hi_dev above 9 above T9 ≈ 32.49
        {60, 2, 11.3, 11.4, tenth, 0.12},  // lo_dev below -0.9 above T9 ≈ 11.37
        {60, 1, 13.4, 13.5, 1.0, 1.01},    // hi_dev negative above T9 ≈ 13.41
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", variant " << c.variant);
        const Variants before = rates_at(c.before);
        const Variants after = rates_at(c.after);
        const Vector &b = c.variant == 1 ? before.high : before.low;
        const Vector &a = c.variant == 1 ? after.high : after.low;
        const double extreme = c.variant == 1 ? 10.0 : tenth;
        const double factor = b[c.slot] / before.central[c.slot];
        EXPECT_GT(factor, c.min_before);
        EXPECT_LT(factor, c.max_before);
        EXPECT_EQ(a[c.slot], after.central[c.slot] * extreme);
    }
}

}  // namespace
