// SPDX-License-Identifier: BSD-3-Clause
// Sampled rates: q = +1, -1 and 0 are the high, low and central variants to
// the bit; other q move the rate log-normally between and beyond them.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "support.h"

namespace {

using bbn::test::filled;
using bbn::test::Vector;

const double nan_ = std::numeric_limits<double>::quiet_NaN();

// q = +1, 0, -1 and the variant each must equal.
const struct {
    double q;
    int variant;
} matching[] = {{1.0, 1}, {0.0, 0}, {-1.0, 2}};

// Comparing bytes is stricter than ==: +0 and -0 differ, while NaNs with the same bits agree.
// sizeof covers the elements only because Vector stores them inline. Slots a call leaves alone are
// compared too, so both sides must start from the same fill.
bool same_bits(const Vector &a, const Vector &b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

TEST(Sampled, UnitDeviatesReproduceTheVariants) {
    for (const auto &m : matching) {
        const Vector q = filled(m.q);
        // Steps are even in ln T9, about 150 temperatures from 0.0007 to just under 300.
        for (double T9 = 0.0007; T9 < 300.0; T9 *= 1.09) {
            Vector a = filled(), b = filled();
            rate_all_sampled(q.data(), a.data(), T9);
            rate_all(m.variant, b.data(), T9);
            EXPECT_TRUE(same_bits(a, b)) << "rate_all q " << m.q << " T9 " << T9;

            Vector fa = filled(), ra = filled(), fb = filled(), rb = filled();
            rate_pn_sampled(m.q, fa.data(), ra.data(), T9, 0.9 * T9, 879.4);
            rate_pn(m.variant, fb.data(), rb.data(), T9, 0.9 * T9, 879.4);
            EXPECT_TRUE(same_bits(fa, fb) && same_bits(ra, rb)) << "rate_pn q " << m.q;

            // The four vectors are not refilled. Both sides carry the same earlier results into
            // each call, so a slot written by only one of the two functions can still show up.
            for (int flags : {0, BDF_SCALE_NP | BDF_SCALE_NUCLEAR}) {
                bdf_rates_sampled(q.data(), flags, fa.data(), ra.data(), T9, 0.9 * T9, 879.4, 1.3);
                bdf_rates(m.variant, flags, fb.data(), rb.data(), T9, 0.9 * T9, 879.4, 1.3);
                EXPECT_TRUE(same_bits(fa, fb) && same_bits(ra, rb)) << "bdf_rates q " << m.q;
            }
        }
        // The decay rates take no temperature, so one comparison per q is enough.
        Vector a = filled(), b = filled();
        rate_weak_sampled(q.data(), a.data());
        rate_weak(m.variant, b.data());
        EXPECT_TRUE(same_bits(a, b)) << "rate_weak q " << m.q;
    }
}

// The deviates may be the output vector itself, or overlap it: the rates
// are those of the deviates as the call found them, to the bit.
TEST(Sampled, DeviatesInTheOutputVectorAreReadBeforeItIsWritten) {
    Vector q = filled();
    // The sine gives every slot its own deviate, so a rate computed from a neighbour's deviate, or
    // from one already overwritten, would not match.
    for (int s = 0; s < RATE_SLOTS; ++s) q[s] = 0.37 * std::sin(1.0 + s);
    for (const double T9 : {0.05, 1.0, 30.0}) {
        Vector apart = filled(), in_place = q;
        rate_all_sampled(q.data(), apart.data(), T9);
        rate_all_sampled(in_place.data(), in_place.data(), T9);
        // Slots below 12 are not written by rate_all_sampled: there in_place still holds deviates
        // and apart the fill, so they cannot be compared.
        for (int s = 12; s < RATE_SLOTS; ++s) EXPECT_EQ(in_place[s], apart[s]) << s << " " << T9;

        // q one slot ahead of f in a longer array
        std::array<double, RATE_SLOTS + 1> shifted{};
        std::memcpy(shifted.data(), q.data(), sizeof q);
        Vector shifted_apart = filled();
        rate_all_sampled(q.data(), shifted_apart.data(), T9);
        // Here f[s] occupies the place of q[s + 1]: storing the rate of slot 12 destroys the
        // deviate of slot 13. A loop going upwards that read each deviate only when it needed it
        // would fail.
        rate_all_sampled(shifted.data(), shifted.data() + 1, T9);
        for (int s = 12; s < RATE_SLOTS; ++s) EXPECT_EQ(shifted[s + 1], shifted_apart[s]) << s;

        Vector f = filled(), r = filled(), f_in = q, r_in = filled(), f2 = filled(), r2 = q;
        bdf_rates_sampled(q.data(), BDF_SCALE_NP | BDF_SCALE_NUCLEAR, f.data(), r.data(), T9, T9,
                          879.4, 1.3);
        bdf_rates_sampled(f_in.data(), BDF_SCALE_NP | BDF_SCALE_NUCLEAR, f_in.data(), r_in.data(),
                          T9, T9, 879.4, 1.3);
        bdf_rates_sampled(r2.data(), BDF_SCALE_NP | BDF_SCALE_NUCLEAR, f2.data(), r2.data(), T9, T9,
                          879.4, 1.3);
        // Whole vectors are compared although one side began as deviates and the other as the
        // fill, so the call must also write every slot of both outputs.
        EXPECT_TRUE(same_bits(f_in, f) && same_bits(r_in, r)) << "q = f at T9 " << T9;
        EXPECT_TRUE(same_bits(f2, f) && same_bits(r2, r)) << "q = r at T9 " << T9;
    }
    std::array<double, RATE_SLOTS + 1> before{};
    std::memcpy(before.data() + 1, q.data(), sizeof q);
    Vector weak = filled();
    rate_weak_sampled(q.data(), weak.data());
    // The overlap now runs the other way: output slot s lies on q[s - 1], which would catch a loop
    // going downwards.
    rate_weak_sampled(before.data() + 1, before.data());  // q one slot behind the output
    for (int s = 2; s < 12; ++s) EXPECT_EQ(before[s], weak[s]) << s;
}

TEST(Sampled, MonotonicInQAndLogNormalBetween) {
    // The order must stay ascending, because each result is checked against the one before it.
    const double qs[] = {-2.5, -1.0, -0.3, 0.0, 0.4, 1.0, 2.0};
    for (double T9 : {0.05, 0.7, 3.0, 20.0}) {
        Vector previous = filled(0.0);
        for (std::size_t k = 0; k < sizeof qs / sizeof qs[0]; ++k) {
            Vector f = filled();
            rate_all_sampled(filled(qs[k]).data(), f.data(), T9);
            if (k > 0) {
                // Equality is allowed because a rate can be zero at every q, as slot 19 is at T9 =
                // 20.
                for (int s = 12; s < RATE_SLOTS; ++s)
                    EXPECT_GE(f[s], previous[s]) << s << " " << T9;
            }
            previous = f;
        }
        // Half way up is the geometric mean of central and high.
        Vector c = filled(), h = filled(), half = filled();
        rate_all(0, c.data(), T9);
        rate_all(1, h.data(), T9);
        rate_all_sampled(filled(0.5).data(), half.data(), T9);
        for (int s = 12; s < RATE_SLOTS; ++s) {
            // The rate is central · (high/central)^q, which at q = 0.5 is sqrt(central · high).
            // For a zero rate the tolerance is zero as well, and 0 against 0 still passes.
            EXPECT_NEAR(half[s], std::sqrt(c[s] * h[s]), 1e-12 * half[s]) << s;
        }
    }
}

TEST(Sampled, ReplacedDeviationsUseTheFactorTheVariantUses) {
    // Slot 55 above T9 ≈ 26.43: hi_dev < 0, replaced by 9 (factor 10).
    // Slot 20 at T9 = 0.003: lo_dev > 0, replaced by -0.9 (factor 0.0999…).
    struct Case {
        int slot;
        double T9, q, factor;
    };
    // A positive q raises the high factor to the power q, a negative one the low factor to the
    // power |q|: 10^2 = 100 for q = 2, and about 0.1^2 = 0.01 for q = -2.
    const Case cases[] = {{55, 30.0, 0.5, std::pow(10.0, 0.5)},
                          {55, 30.0, 2.0, 100.0},
                          {20, 0.003, -0.5, std::pow(1 - 0.9, 0.5)},
                          {20, 0.003, -2.0, (1 - 0.9) * (1 - 0.9)}};
    for (const Case &c : cases) {
        Vector central = filled(), f = filled();
        rate_all(0, central.data(), c.T9);
        // The ratio below would be meaningless for a zero central rate.
        ASSERT_GT(central[c.slot], 0.0);
        Vector q = filled(0.0);
        q[c.slot] = c.q;
        rate_all_sampled(q.data(), f.data(), c.T9);
        EXPECT_NEAR(f[c.slot] / central[c.slot], c.factor, 1e-13 * c.factor) << c.slot;
    }
}

TEST(Sampled, NaNDeviatesAndWhatIsLeftAlone) {
    Vector q = filled(0.3);
    q[13] = nan_;
    // Slot 5 is a decay, so this NaN must leave rate_all_sampled unaffected and appear only in
    // rate_weak_sampled below.
    q[5] = nan_;
    q[1] = 0.3;
    Vector f = filled();
    rate_all_sampled(q.data(), f.data(), 1.0);
    EXPECT_TRUE(std::isnan(f[13]));
    EXPECT_FALSE(std::isnan(f[14]));
    for (int s = 0; s < 12; ++s) EXPECT_EQ(f[s], bbn::test::fill_value) << s;
    // A zero rate (slot 19 above T9 = 10) stays 0, unless its q is NaN.
    q[19] = 1.7;
    // f[19] still holds the rate from T9 = 1, so the zero has to be written, not merely skipped.
    rate_all_sampled(q.data(), f.data(), 20.0);
    EXPECT_EQ(f[19], 0.0);
    q[19] = nan_;
    // A shortcut that returned early on a zero rate would lose this NaN.
    rate_all_sampled(q.data(), f.data(), 20.0);
    EXPECT_TRUE(std::isnan(f[19]));

    Vector v = filled();
    rate_weak_sampled(q.data(), v.data());
    EXPECT_TRUE(std::isnan(v[5]));
    // With q = 0.3 and a high factor of 10, the decay value 0.827 becomes about 1.650.
    EXPECT_NEAR(v[3], 0.827 * std::pow(10.0, 0.3), 1e-15);
    // Slots 1 and 12 border the decays in 2 to 11, where an index off by one would write.
    for (int s : {0, 1, 12, 100}) EXPECT_EQ(v[s], bbn::test::fill_value) << s;

    Vector fn = filled(), rn = filled();
    rate_pn_sampled(nan_, fn.data(), rn.data(), 2.0, 2.0, 880.0);
    EXPECT_TRUE(std::isnan(fn[1]) && std::isnan(rn[1]));
    // Only slot 1 belongs to the neutron-proton rates, so its neighbours keep the fill even when
    // the deviate is NaN.
    EXPECT_EQ(fn[0], bbn::test::fill_value);
    EXPECT_EQ(fn[2], bbn::test::fill_value);
}

}  // namespace
