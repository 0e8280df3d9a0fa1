// SPDX-License-Identifier: BSD-3-Clause
// Arguments far outside any physical use: factorial up to INT_MAX, sampled
// slot-1 rates at deviates whose factor overflows, and the nuclear variants
// where a deviation is NaN, each as the headers describe it.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "support.h"

namespace {

using bbn::test::filled;
using bbn::test::Vector;

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Factorial, OverflowsToInfinityForEveryLargeInt) {
    // INT_MAX - 2 once came out NaN (the loop counter overflowed), INT_MAX
    // never returned; each case stops the test, so one fault shows alone.
    for (int n : {171, 172, 173, 1000, 1 << 20, INT_MAX - 2, INT_MAX - 1, INT_MAX - 3, INT_MAX}) {
        ASSERT_EQ(factorial(n), inf) << n;
    }
    EXPECT_TRUE(std::isfinite(factorial(170)));
    EXPECT_NEAR(factorial(170), 7.257415615307994e306, 1e292);
}

// The slot-1 rates sampled at q1: a zero rate stays zero (with its sign)
// for every q1 but NaN, also where 1.0006^q1 is +inf; a nonzero rate is the
// central one times F^|q1| as before.
TEST(SampledSlotOne, ZeroRateStaysZeroAtEveryDeviate) {
    const double qs[] = {1.3e6, 1e300, inf, -1.3e6, -1e300, -inf, 0.5, 1.0, -1.0, 0.0, -0.0, nan_};
    // T9 = 1 and 0.5 and NaN give r[1] = 0 (z past the cut-off); T9 = 1e10
    // gives f[1] = 0 (exp underflows).
    for (double T9 : {1.0, 0.5, 1e-3, nan_, 1e10}) {
        Vector fc = filled(), rc = filled();
        rate_pn(0, fc.data(), rc.data(), T9, T9, 879.4);
        ASSERT_TRUE(fc[1] == 0.0 || rc[1] == 0.0) << "a zero rate at T9 " << T9;
        for (double q : qs) {
            Vector f = filled(), r = filled();
            rate_pn_sampled(q, f.data(), r.data(), T9, T9, 879.4);
            const double factor = q > 0    ? std::pow(1.0006, q)
                                  : q < 0  ? std::pow(0.9994, -q)
                                  : q == 0 ? 1.0
                                           : q;
            for (auto [sampled, central, name] :
                 {std::tuple{f[1], fc[1], "f[1]"}, std::tuple{r[1], rc[1], "r[1]"}}) {
                if (std::isnan(q)) {
                    EXPECT_TRUE(std::isnan(sampled)) << name << " T9 " << T9 << " q NaN";
                } else if (central == 0.0) {
                    EXPECT_TRUE(same_bits(sampled, central))
                        << name << " T9 " << T9 << " q " << q << ": " << sampled;
                } else {
                    const double expected = central * factor;
                    EXPECT_TRUE(same_bits(sampled, expected) ||
                                (std::isnan(sampled) && std::isnan(expected)))
                        << name << " T9 " << T9 << " q " << q << ": " << sampled << " not "
                        << expected;
                }
            }
            for (int s = 0; s < RATE_SLOTS; ++s) {
                if (s == 1) continue;
                EXPECT_TRUE(same_bits(f[s], bbn::test::fill_value) &&
                            same_bits(r[s], bbn::test::fill_value))
                    << "slot " << s << " written";
            }
        }
    }
}

TEST(SampledSlotOne, OverflowingFactorInTheStepEntryPoint) {
    Vector q = filled(0.0);
    q[1] = 2e6;
    Vector f = filled(), r = filled();
    bdf_rates_sampled(q.data(), 0, f.data(), r.data(), 1.0, 1.0, 879.4, 1.0);
    EXPECT_EQ(f[1], inf);
    EXPECT_TRUE(same_bits(r[1], 0.0)) << r[1];
}

// The central rate R is +0 or more, finite from T9 = 3.1e-4 to 5e3;
// the high and low variants are R times a factor in 1..10
// or 0.09999999999999998..1, or NaN where the slot's deviation is NaN: with
// the present fits slot 60 from T9 about 3e103 on and slot 17 near
// T9 = 2.5e-201..4.8e-201.  A zero R gives zero variants.
TEST(NuclearVariants, FactorsStayInTheirRangeOrAreNaNWhereTheHeaderSays) {
    const double low_floor = 1.0 - 0.9;
    for (double e = -320.0; e <= 308.0; e += 0.05) {
        const double T9 = std::pow(10.0, e);
        const bbn::test::Variants v = bbn::test::rates_at(T9);
        for (int s = 12; s < RATE_SLOTS; ++s) {
            const double R = v.central[s];
            ASSERT_TRUE(R >= 0.0 && !std::signbit(R)) << "slot " << s << " T9 " << T9;
            const bool finite_range = T9 > 3.1e-4 && T9 < 5e3;
            if (finite_range) {
                EXPECT_TRUE(std::isfinite(R) && std::isfinite(v.high[s]) && std::isfinite(v.low[s]))
                    << "slot " << s << " T9 " << T9;
            }
            const bool nan_deviation =
                (s == 60 && T9 > 2.9e103) || (s == 17 && T9 > 2.5e-201 && T9 < 4.9e-201);
            for (auto [rate, lo, hi, name] : {std::tuple{v.high[s], 1.0, 10.0, "high"},
                                              std::tuple{v.low[s], low_floor, 1.0, "low"}}) {
                if (std::isnan(rate)) {
                    EXPECT_TRUE(nan_deviation) << name << " slot " << s << " NaN at T9 " << T9;
                } else if (R == 0.0) {
                    EXPECT_TRUE(same_bits(rate, 0.0)) << name << " slot " << s << " T9 " << T9;
                } else if (R > 1e-290 && std::isfinite(R) &&
                           std::isfinite(rate)) {  // no subnormals
                    EXPECT_GE(rate / R, lo * (1 - 1e-15)) << name << " slot " << s << " T9 " << T9;
                    EXPECT_LE(rate / R, hi * (1 + 1e-15)) << name << " slot " << s << " T9 " << T9;
                }
            }
        }
    }
}

TEST(NuclearVariants, NaNDeviationPassesThroughAtHugeTemperature) {
    const bbn::test::Variants v = bbn::test::rates_at(1e104);
    EXPECT_TRUE(std::isnan(v.high[60]));
    EXPECT_TRUE(std::isnan(v.low[60]));
    EXPECT_GT(v.central[60], 0.0);
    // The sampled form: q = 0 is the central rate, any other q is NaN.
    Vector f = filled();
    rate_all_sampled(filled(0.0).data(), f.data(), 1e104);
    EXPECT_TRUE(same_bits(f[60], v.central[60]));
    rate_all_sampled(filled(0.5).data(), f.data(), 1e104);
    EXPECT_TRUE(std::isnan(f[60]));
    rate_all_sampled(filled(-2.0).data(), f.data(), 1e104);
    EXPECT_TRUE(std::isnan(f[60]));
}

}  // namespace
