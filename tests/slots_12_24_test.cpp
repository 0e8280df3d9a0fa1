// SPDX-License-Identifier: BSD-3-Clause
// Nuclear slots 12-24 through rate_all: values and deviations of the fits,
// the switches to the constant branches, slot 19's step table, and the low
// temperatures where a fit is not positive or its deviations leave range.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "nuclear/fits.h"
#include "support.h"

namespace {

using namespace bbn::test::slot_names;

double sq(double x) { return x * x; }

// Relative tolerances: 1e-13 where the terms of a fit cancel by less than
// a factor 100, else scaled to the cancellation c = Σ|term| / |Σ term| of its
// worst series (slots 20, 23 and 24 lose up to four digits).
constexpr double plain = 1e-13;
constexpr double cancelling(double c) { return 2e-15 * c; }

TEST(Slots12To24, FitsAndTheirHighAndLowFactors) {
    // The printed formulas evaluated in 50-digit arithmetic.
    struct Case {
        int slot;
        double T9, central, high, low, tol;
    };
    const Case cases[] = {
        {12, 0.3, 32458.174381935359, 1.0045089609215058, 0.99549103907849422, plain},
        {13, 0.3, 441.554, 1.3, 0.7, plain},
        {14, 0.3, 1803.95, 2.0, 0.5, plain},
        {15, 0.3, 5100.0, 1.3, 0.7, plain},
        {16, 0.3, 530015093.98327094, 1.002526416836119, 0.99747358316388104, plain},
        {17, 0.3, 2325215928.4198463, 1.0216791876721703, 0.97839359739985061, plain},
        {18, 0.3, 172660094.13357862, 1.1, 0.9, plain},
        {19, 0.3, 2332157.0556731674, 1.74, 0.26, plain},
        {20, 0.3, 54.6848206829323, 1.0310008424325987, 0.9690007917736285, cancelling(2.4e3)},
        {21, 0.3, 372.63547636788691, 1.2, 0.8, plain},
        {22, 0.3, 9.000745002961217, 1.21, 0.79, plain},
        {23, 0.3, 281352.50891805832, 1.0940589141316764, 0.90580564225256955, cancelling(470)},
        {24, 0.3, 6873.1300212266816, 1.0802945105162348, 0.9197107287545787, cancelling(120)},
        {12, 1.5, 25517.705295760888, 1.0046054280591882, 0.99539457194081179, plain},
        {12, 2.0, 25439.565078790172, 1.078, 0.922, plain},
        {13, 2.0, 2568.56, 1.3, 0.7, plain},
        {14, 2.0, 11988.82, 2.0, 0.5, plain},
        {16, 2.0, 500803212.8289292, 1.0020989695503878, 0.99790103044961221, plain},
        {17, 2.0, 1358225100.3870221, 1.0214817695986338, 0.97849671901483048, plain},
        {18, 2.0, 439791631.4079496, 1.1, 0.9, plain},
        {19, 2.0, 16689054.858559396, 1.24, 0.76, plain},
        {20, 2.0, 921.08148543903513, 1.0309999704713944, 0.96899997224726641, cancelling(1.8e4)},
        {21, 2.0, 7120.3319253133434, 1.2, 0.8, plain},
        {22, 2.0, 673.34407922469353, 1.21, 0.79, plain},
        {23, 2.0, 23356262.924141274, 1.0940420066412092, 0.90593226017492969, cancelling(250)},
        {24, 2.0, 1035161.4648007197, 1.0810318260746368, 0.91892254396115555, cancelling(2.2e3)},
    };
    for (const Case &c : cases) {
        const Variants v = rates_at(c.T9);
        const int s = c.slot;
        EXPECT_LT(rel(v.central[s], c.central), c.tol) << "slot " << s << " T9 " << c.T9;
        EXPECT_LT(rel(v.high[s] / v.central[s], c.high), c.tol) << "slot " << s << " T9 " << c.T9;
        EXPECT_LT(rel(v.low[s] / v.central[s], c.low), c.tol) << "slot " << s << " T9 " << c.T9;
    }
}

TEST(Slots12To24, ConstantPairsHoldAtEveryTemperature) {
    struct Case {
        int slot;
        double hi, lo;
    };
    const Case cases[] = {
        {13, 0.3, -0.3}, {14, 1.0, -0.5}, {15, 0.3, -0.3},
        {18, 0.1, -0.1}, {21, 0.2, -0.2}, {22, 0.21, -0.21},
    };
    for (double T9 : {0.01, 0.3, 1.0, 2.5, 4.0, 9.0}) {
        const Variants v = rates_at(T9);
        for (const Case &c : cases) {
            EXPECT_GT(v.central[c.slot], 0.0) << "slot " << c.slot << " T9 " << T9;
            EXPECT_EQ(v.high[c.slot], v.central[c.slot] * (1.0 + c.hi))
                << "slot " << c.slot << " T9 " << T9;
            EXPECT_EQ(v.low[c.slot], v.central[c.slot] * (1.0 + c.lo))
                << "slot " << c.slot << " T9 " << T9;
        }
    }
    // Slot 14: the high variant doubles the rate, the low one halves it.
    const Variants v = rates_at(0.7);
    EXPECT_EQ(v.high[14], 2.0 * v.central[14]);
    EXPECT_EQ(v.low[14], 0.5 * v.central[14]);
}

TEST(Slots12To24, Slot12StepsDownAboveOnePointFive) {
    const Variants at = rates_at(1.5), past = rates_at(above(1.5));
    // 1.5 still takes the ratio of polynomials; just above, the series in
    // T9^(1/2) is about 0.7 % lower, with its constant pair.
    EXPECT_NEAR(past.central[12] / at.central[12] - 1.0, -0.007, 0.0005);
    EXPECT_LT(rel(at.high[12] / at.central[12], 1.0046054280591882), plain);
    EXPECT_EQ(past.high[12], past.central[12] * 1.078);
    EXPECT_EQ(past.low[12], past.central[12] * (1.0 - 0.078));
}

TEST(Slots12To24, ConstantBranchesAndTheirQuadratureDeviations) {
    // From the threshold on (2.5, or 4 for slot 20) the rate is the constant;
    // just below it, the fits agree with the constants to a few parts in a
    // million in every variant.
    struct Case {
        int slot;
        double threshold, R, hi, lo;
    };
    const double dev16 =
        std::sqrt(5.4 * sq(224626.0 / 481732000.0) + 3.4968999999999995e-06);  // about 0.00216
    const Case cases[] = {
        {16, 2.5, 481732000.0, dev16, -dev16},
        {17, 2.5, 1280390000.0,
         std::sqrt(1.2 * sq(1286520000.0 / 1280390000.0 - 1.0) + 0.0004334724000000001),
         -std::sqrt(1.2 * sq(1274540000.0 / 1280390000.0 - 1.0) + 0.0004334724000000001)},
        {20, 4.0, 2113.16, 0.031000965378863876, -0.031000965378863765},
        {23, 2.5, 30510200.0,
         std::sqrt(1.2 * sq(30986300.0 / 30510200.0 - 1.0) + 0.008667610000000001),
         -std::sqrt(1.2 * sq(30089500.0 / 30510200.0 - 1.0) + 0.008667610000000001)},
        {24, 2.5, 1618546.7, std::sqrt(sq(1656422.6 / 1618546.7 - 1.0) + 0.0064),
         -std::sqrt(sq(1579895.1 / 1618546.7 - 1.0) + 0.0064)},
    };
    EXPECT_NEAR(dev16, 0.00216, 5e-6);
    for (const Case &c : cases) {
        const int s = c.slot;
        for (double T9 : {c.threshold, above(c.threshold), 10.0, 100.0}) {
            const Variants v = rates_at(T9);
            EXPECT_EQ(v.central[s], c.R) << "slot " << s << " T9 " << T9;
            EXPECT_LT(rel(v.high[s], c.R * (1.0 + c.hi)), 1e-15) << "slot " << s << " T9 " << T9;
            EXPECT_LT(rel(v.low[s], c.R * (1.0 + c.lo)), 1e-15) << "slot " << s << " T9 " << T9;
        }
        const Variants fit = rates_at(below(c.threshold)), constant = rates_at(c.threshold);
        EXPECT_LT(rel(fit.central[s], constant.central[s]), 5e-6) << "slot " << s;
        EXPECT_LT(rel(fit.high[s], constant.high[s]), 5e-6) << "slot " << s;
        EXPECT_LT(rel(fit.low[s], constant.low[s]), 5e-6) << "slot " << s;
    }
    // Slot 20's low factor is its own constant, not the mirror of the high one.
    const Variants v = rates_at(5.0);
    EXPECT_EQ(v.low[20], 2113.16 * (1.0 - 0.031000965378863765));
    EXPECT_NE(v.low[20], 2113.16 * (1.0 - 0.031000965378863876));
}

TEST(Slots12To24, Slot19FitEndsAtTen) {
    const Variants at = rates_at(10.0);
    EXPECT_NEAR(at.central[19], 6.98e7, 0.005e7);
    EXPECT_EQ(at.high[19], at.central[19]);  // no deviation above T9 = 5
    for (double T9 : {above(10.0), 10.5, 100.0}) {
        const Variants v = rates_at(T9);
        EXPECT_EQ(v.central[19], 0.0) << T9;
        EXPECT_EQ(v.high[19], 0.0) << T9;
        EXPECT_EQ(v.low[19], 0.0) << T9;
    }
}

TEST(Slots12To24, Slot19StepTableAtItsIntervalEnds) {
    // hi_dev at each interval's end and just above it; lo_dev is -hi_dev.
    struct Case {
        double T9, hi;
    };
    const Case cases[] = {
        {0.05, 0.9},         {below(0.1), 0.9}, {0.1, 0.87},         {0.15, 0.87},
        {above(0.15), 0.77}, {0.25, 0.77},      {above(0.25), 0.74}, {0.35, 0.74},
        {above(0.35), 0.69}, {0.45, 0.69},      {above(0.45), 0.63}, {0.55, 0.63},
        {above(0.55), 0.57}, {0.65, 0.57},      {above(0.65), 0.53}, {0.75, 0.53},
        {above(0.75), 0.5},  {0.85, 0.5},       {above(0.85), 0.45}, {0.95, 0.45},
        {above(0.95), 0.43}, {1.25, 0.43},      {above(1.25), 0.58}, {1.75, 0.58},
        {above(1.75), 0.24}, {2.25, 0.24},      {above(2.25), 0.19}, {2.75, 0.19},
        {above(2.75), 0.2},  {3.25, 0.2},       {above(3.25), 0.17}, {3.75, 0.17},
        {above(3.75), 0.16}, {4.25, 0.16},      {above(4.25), 0.15}, {4.75, 0.15},
        {above(4.75), 0.14}, {5.0, 0.14},       {above(5.0), 0.0},   {7.0, 0.0},
    };
    for (const Case &c : cases) {
        const Variants v = rates_at(c.T9);
        EXPECT_GT(v.central[19], 0.0) << c.T9;
        EXPECT_EQ(v.high[19], v.central[19] * (1.0 + c.hi)) << c.T9;
        EXPECT_EQ(v.low[19], v.central[19] * (1.0 - c.hi)) << c.T9;
    }
}

TEST(Slots12To24, FitsNotPositiveAtLowTemperatureGiveZero) {
    // Slots 20, 23 and 24 are <= 0 up to about T9 = 0.00234, 0.0394 and
    // 0.00679, and positive just above.
    struct Case {
        int slot;
        double zero_up_to, positive_from;
    };
    const Case cases[] = {{20, 0.0023, 0.0024}, {23, 0.039, 0.0395}, {24, 0.0067, 0.0069}};
    for (const Case &c : cases) {
        for (double T9 : {0.001, c.zero_up_to}) {
            const Variants v = rates_at(T9);
            EXPECT_EQ(v.central[c.slot], 0.0) << "slot " << c.slot << " T9 " << T9;
            EXPECT_EQ(v.high[c.slot], 0.0) << "slot " << c.slot << " T9 " << T9;
            EXPECT_EQ(v.low[c.slot], 0.0) << "slot " << c.slot << " T9 " << T9;
            EXPECT_FALSE(std::signbit(v.central[c.slot])) << "slot " << c.slot << " T9 " << T9;
        }
        const Variants v = rates_at(c.positive_from);
        EXPECT_GT(v.central[c.slot], 0.0) << "slot " << c.slot;
        EXPECT_GT(v.high[c.slot], 0.0) << "slot " << c.slot;
        EXPECT_GT(v.low[c.slot], 0.0) << "slot " << c.slot;
    }
}

TEST(Slots12To24, DeviationsOutOfRangeNearTheZeroCrossings) {
    // Slot 20 at 0.005: hi_dev about -0.87 (replaced), lo_dev about -0.88.
    const Variants a = rates_at(0.005);
    EXPECT_EQ(a.high[20], a.central[20] * 10.0);
    EXPECT_NEAR(a.low[20] / a.central[20], 0.12, 0.005);
    // Slot 20 at 0.003: hi_dev about 2.46 (kept), lo_dev about 2.26 (replaced).
    const Variants b = rates_at(0.003);
    EXPECT_NEAR(b.high[20] / b.central[20], 3.46, 0.005);
    EXPECT_EQ(b.low[20], b.central[20] * tenth);
    // Slot 24 at 0.01: hi_dev about 51.7 and lo_dev about -1797, both replaced.
    const Variants c = rates_at(0.01);
    EXPECT_GT(c.central[24], 0.0);
    EXPECT_EQ(c.high[24], c.central[24] * high_factor(51.7));
    EXPECT_EQ(c.low[24], c.central[24] * low_factor(-1797.0));
    EXPECT_EQ(c.low[24], c.central[24] * tenth);
    // Slot 23 at 0.059: hi_dev about 2.6, used as it is.
    const Variants d = rates_at(0.059);
    EXPECT_NEAR(d.high[23] / d.central[23], 3.6, 0.05);
}

}  // namespace
