// SPDX-License-Identifier: BSD-3-Clause
#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bbnrates.h"
#include "support.h"

namespace {

using bbn::test::filled;
using bbn::test::rel;

// Checks the weak rates: rate_pn, which writes the neutron-proton pair to slot 1 of two vectors,
// rate_pn_enu, which integrates one of four processes over energy, and rate_weak, which sets
// constants in slots 2 to 11. The vectors start out filled with a known value, so a test can also
// see which slots a call left alone. Expected numbers are stored references, limits, or the
// formula written out again.
TEST(RatePn, ValuesAtOneAndTwo) {
    auto f = filled(), r = filled();
    rate_pn(0, f.data(), r.data(), 1.0, 1.0, 880.0);
    EXPECT_NEAR(f[1], 0.0011472, 1e-7);
    // The reverse rate is cut off at large z = 5.92986/T9. T9 = 1 gives z = 5.93, above the limit
    // of 5.10999, hence an exact zero; T9 = 2 gives 2.96 and a positive rate.
    EXPECT_EQ(r[1], 0.0);
    rate_pn(0, f.data(), r.data(), 2.0, 1.0, 880.0);
    EXPECT_LT(rel(f[1], 0.0016702), 3e-5);
    EXPECT_LT(rel(r[1], 7.2368e-07), 1e-4);
}

TEST(RatePn, LowTemperatureLimit) {
    auto f = filled(), r = filled();
    rate_pn(0, f.data(), r.data(), 0.001, 1.0, 880.0);
    EXPECT_NEAR(f[1] * 880.0, 1.0, 5e-5);  // a few parts in 1e5
    // Dividing out the exponential, here exp(-5.73e-5), leaves the remaining factor of the fit, 1
    // + 2.7e-5. Together they put f[1] * 880 about 3e-5 below one, inside the window above.
    const double sum = f[1] * 880.0 / std::exp(-0.33979 * 0.001 / 5.929862032115561);
    EXPECT_NEAR(sum, 1.0 + 2.7e-5, 1e-6);
    EXPECT_EQ(r[1], 0.0);
    rate_pn(0, f.data(), r.data(), 0.0, 1.0, 880.0);  // z = inf
    EXPECT_EQ(f[1], 1.0 / 880.0);
    EXPECT_EQ(r[1], 0.0);
}

TEST(RatePn, ReverseRateCutOff) {
    const double t_cut = 5.929862032115561 / 5.10998997931;
    // t_cut is about 1.16045. The next smaller double gives a z no lower than the limit, so the
    // reverse rate must still be zero there.
    const double below = std::nextafter(t_cut, 0.0);
    for (int variant : {0, 1, 2}) {
        auto f = filled(), r = filled();
        rate_pn(variant, f.data(), r.data(), below, 1.0, 880.0);
        EXPECT_EQ(r[1], 0.0) << variant;
        // at z = 5.10998997931 itself (t_cut is a T9 that gives it exactly)
        ASSERT_EQ(5.929862032115561 / t_cut, 5.10998997931);
        rate_pn(variant, f.data(), r.data(), t_cut, 1.0, 880.0);
        EXPECT_EQ(r[1], 0.0) << variant;
        // The rate jumps at the cut-off: from zero at t_cut itself to about 9.2e-10 just above it.
        rate_pn(variant, f.data(), r.data(), t_cut * (1 + 1e-12), 1.0, 880.0);
        EXPECT_GT(r[1], 0.0) << variant;
        // 1.8 exp(-2.8602·5.11)/tau_n just above the cut-off
        EXPECT_LT(rel(r[1], 1.8 * std::exp(-2.8602 * 5.11) / 880.0), 0.02) << variant;
        // r[1] still holds the positive rate of the call before, so this shows that the cut-off
        // writes a zero and does not merely skip the slot.
        rate_pn(variant, f.data(), r.data(), 1.0, 1.0, 880.0);
        EXPECT_EQ(r[1], 0.0);
    }
}

TEST(RatePn, VariantFactorsTouchOnlySlotOne) {
    auto f0 = filled(), r0 = filled();
    rate_pn(0, f0.data(), r0.data(), 2.0, 1.0, 880.0);
    auto f1 = filled(), r1 = filled(), f2 = filled(), r2 = filled();
    rate_pn(1, f1.data(), r1.data(), 2.0, 1.0, 880.0);
    rate_pn(2, f2.data(), r2.data(), 2.0, 1.0, 880.0);
    // Variant 1 raises and variant 2 lowers both directions by the same 0.06 percent.
    EXPECT_EQ(f1[1], f0[1] * 1.0006);
    EXPECT_EQ(r1[1], r0[1] * 1.0006);
    EXPECT_EQ(f2[1], f0[1] * 0.9994);
    EXPECT_EQ(r2[1], r0[1] * 0.9994);
    // A variant other than 1 or 2 gives the central rates.
    for (int variant : {3, -1, 100}) {
        auto f = filled(), r = filled();
        rate_pn(variant, f.data(), r.data(), 2.0, 1.0, 880.0);
        EXPECT_EQ(f[1], f0[1]);
        EXPECT_EQ(r[1], r0[1]);
    }
    for (int s = 0; s < RATE_SLOTS; ++s) {
        if (s == 1) continue;
        EXPECT_EQ(f1[s], bbn::test::fill_value);
        EXPECT_EQ(r1[s], bbn::test::fill_value);
    }
}

TEST(RatePn, NeutrinoTemperatureAndUnusedArgumentsHaveNoEffect) {
    auto fa = filled(), ra = filled(), fb = filled(), rb = filled();
    // The two calls share only T9 = 3 and the lifetime of 880; the third, fifth and last arguments
    // differ and must not change slot 1.
    rate_pn_noerr(fa.data(), ra.data(), 100, 3.0, 0.5, 880.0, 0.0);
    rate_pn_noerr(fb.data(), rb.data(), -7, 3.0, 9.0, 880.0, 12.0);
    EXPECT_EQ(fa[1], fb[1]);
    EXPECT_EQ(ra[1], rb[1]);
    auto fc = filled(), rc = filled();
    rate_pn(0, fc.data(), rc.data(), 3.0, 123.0, 880.0);
    EXPECT_EQ(fa[1], fc[1]);
    EXPECT_EQ(ra[1], rc[1]);
}

struct IntegralCase {
    double T9, Tnu9;
    // Process ptype is at index ptype - 1, as processes count from 1.
    double expected[4];
};

TEST(RatePnEnu, FourProcessesAtTwoTemperatures) {
    const IntegralCase cases[] = {
        {1.0, 1.0, {1.679521597, 0.003981516734, 1.252989956e-09, 4.785737958e-07}},
        {10.0, 9.0, {381.5771568, 585.2321456, 69.50449455, 130.9307034}},
    };
    for (const auto &c : cases) {
        for (int ptype = 1; ptype <= 4; ++ptype) {
            const double v = rate_pn_enu(ptype, 100, c.T9, c.Tnu9, 0.0);
            // The error is relative because the expected values run from 1.3e-9 to 585.
            EXPECT_LT(rel(v, c.expected[ptype - 1]), 2e-9) << "T9=" << c.T9 << " ptype=" << ptype;
        }
    }
}

TEST(RatePnEnu, OnePointIsHalfTheEndValueTimesTheRange) {
    // One point: E = M = max(θ, |θν + Q_LIMIT|), weight 0.5, step M - 1.
    const double theta = 1.0 * 8.61733e-05 / 0.0005109989461;
    // At T9 = 1 theta is about 0.16864, so M is about 2.6996 and the range M - 1 about 1.6996.
    const double M = std::fmax(theta, std::fabs(theta + 2.5309854091455044));
    const double E = M, p = std::sqrt(E * E - 1), eta = 0.045850621150902875 / (p / E);
    const double Q = 2.5309879401334445;
    const double v =
        eta * p * E * (Q - E) * (Q - E) /
        ((1 - std::exp(-eta)) * (1 + std::exp(-E / theta)) * (1 + std::exp(-(Q - E) / theta)));
    EXPECT_LT(rel(rate_pn_enu(1, 1, 1.0, 1.0, 0.0), 0.5 * v * (M - 1)), 1e-13);
}

TEST(RatePnEnu, EnergyOffsetEntersTheSpectralFactor) {
    // c is added to E in processes 1 and 4, subtracted in 2 and 3.
    for (int ptype = 1; ptype <= 4; ++ptype) {
        // Both calls differ in the offset alone, and only the direction of the change is checked.
        const double plain = rate_pn_enu(ptype, 100, 2.0, 2.0, 0.0);
        const double shifted = rate_pn_enu(ptype, 100, 2.0, 2.0, 0.1);
        if (ptype == 1 || ptype == 4) {
            EXPECT_GT(shifted, plain) << ptype;
        } else {
            EXPECT_LT(shifted, plain) << ptype;
        }
    }
}

TEST(RatePnEnu, EmptyAndNegativePointCounts) {
    // No point is evaluated for either count, yet the results differ: zero points give NaN, a
    // negative count gives 0.
    EXPECT_TRUE(std::isnan(rate_pn_enu(1, 0, 1.0, 1.0, 0.0)));
    EXPECT_EQ(rate_pn_enu(1, -5, 1.0, 1.0, 0.0), 0.0);
    // No failure for a bad process when no point is evaluated.
    EXPECT_TRUE(std::isnan(rate_pn_enu(7, 0, 1.0, 1.0, 0.0)));
    EXPECT_EQ(rate_pn_enu(-1, -3, 1.0, 1.0, 0.0), 0.0);
}

// In numbers, θ is about 0.0017 and θν about 2.5296, so the single point lies near E = 0.0017 and
// the momentum sqrt(E² - 1) has no real value.
TEST(RatePnEnu, GridBelowOneGivesNaN) {
    // n·θ < 1 and |n·θν - Q_LIMIT| < 1: the grid runs below E = 1.
    EXPECT_TRUE(std::isnan(rate_pn_enu(2, 1, 0.01, 15.0, 0.0)));
}

TEST(RatePnEnuDeathTest, UnknownProcessExitsWith90) {
    for (int ptype : {0, 5, -1}) {
        // One point is needed to reach the exit: with zero points an unknown process returns NaN
        // instead.
        EXPECT_EXIT(rate_pn_enu(ptype, 1, 1.0, 1.0, 0.0), testing::ExitedWithCode(90),
                    testing::Eq("ERROR  : Unknown n <--> p beta reaction type.\n"))
            << ptype;
    }
}

// The statement runs in the child process of the death test, so the new prefix does not reach the
// tests that follow.
TEST(RatePnEnuDeathTest, MessageTakesTheHostsPrefix) {
    EXPECT_EXIT(
        {
            ERROR = "[bbn] fatal:";
            rate_pn_enu(9, 10, 1.0, 1.0, 0.0);
        },
        testing::ExitedWithCode(90),
        testing::Eq("[bbn] fatal: Unknown n <--> p beta reaction type.\n"));
}

TEST(RateWeak, CentralHighLow) {
    const double central[] = {1.78141141239e-09, 0.827, 34.3,     3.834e-12, 0.9,
                              0.0005668,         63.01, 0.001159, 0.0098171, 0.0056704};
    for (int variant : {0, 3, -1, 100}) {
        auto v = filled();
        rate_weak(variant, v.data());
        for (int k = 0; k < 10; ++k) EXPECT_EQ(v[2 + k], central[k]) << variant;
    }
    auto hi = filled(), lo = filled();
    rate_weak(1, hi.data());
    rate_weak(2, lo.data());
    EXPECT_EQ(hi[3], 8.27);
    EXPECT_EQ(hi[2], 1.79031846945195e-09);
    // 1 - 0.9 in doubles is slightly below 0.1, so the low values are not the rounded 0.0827 and
    // the like.
    EXPECT_EQ(lo[3], 0.08269999999999998);
    EXPECT_EQ(lo[2], 1.77250435532805e-09);
    EXPECT_EQ(lo[4], 3.429999999999999);
    EXPECT_EQ(lo[6], 0.08999999999999998);
    // Slot 2 is left out because its factors are 1.005 and 0.995, not 10 and 1 - 0.9.
    for (int k = 1; k < 10; ++k) {
        EXPECT_EQ(hi[2 + k], central[k] * 10.0);
        EXPECT_EQ(lo[2 + k], central[k] * (1 - 0.9));
    }
    for (int s : {0, 1, 12, 50, 100}) {
        EXPECT_EQ(hi[s], bbn::test::fill_value);
        EXPECT_EQ(lo[s], bbn::test::fill_value);
    }
}

}  // namespace
