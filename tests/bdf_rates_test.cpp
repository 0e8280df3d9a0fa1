// SPDX-License-Identifier: BSD-3-Clause
// The per-step entry point: what it clears, what it calls, how it rescales.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "support.h"

namespace {

using bbn::test::filled;
using bbn::test::Vector;

// Both call() and parts() pass this one lifetime, so a difference between their slot-1 rates
// cannot come from it.
constexpr double tau_n = 880.0;

struct Rates {
    Vector f, r;
};

// The vectors start from filled()'s default, not the zeros parts() asks for, so that a slot
// bdf_rates failed to write would show its fill value.
Rates call(int variant, int flags, double T9, double Tnu9, double scale) {
    Rates out{filled(), filled()};
    bdf_rates(variant, flags, out.f.data(), out.r.data(), T9, Tnu9, tau_n, scale);
    return out;
}

// What rate_pn and rate_all give on their own.
Rates parts(int variant, double T9, double Tnu9) {
    // Zeros stand in for the clearing bdf_rates does itself: slots that neither rate_pn nor
    // rate_all writes must compare equal to it.
    Rates out{filled(0.0), filled(0.0)};
    rate_pn(variant, out.f.data(), out.r.data(), T9, Tnu9, tau_n);
    rate_all(variant, out.f.data(), T9);
    return out;
}

void expect_identical(const Rates &a, const Rates &b, const char *what) {
    for (int s = 0; s < RATE_SLOTS; ++s) {
        // Equality is exact, with no tolerance, and a NaN on either side fails.
        EXPECT_EQ(a.f[s], b.f[s]) << what << " f[" << s << "]";
        EXPECT_EQ(a.r[s], b.r[s]) << what << " r[" << s << "]";
    }
}

void expect_unused_slots_zero(const Rates &x) {
    for (int s = 0; s < RATE_SLOTS; ++s) {
        // r[1], f[1] and f[12] upwards are left out, so this check also holds where a rescaled
        // rate is NaN.
        if (s != 1) {
            EXPECT_EQ(x.r[s], 0.0) << "r[" << s << "]";
        }
        if (s == 0 || (s >= 2 && s <= 11)) {
            EXPECT_EQ(x.f[s], 0.0) << "f[" << s << "]";
        }
    }
}

// Halving takes 1.5 to 0.75, across the reverse cut-off near 1.16, while 3.0 goes to 1.5 and stays
// above it.
const double temperatures[] = {0.05, 0.8, 1.5, 3.0, 12.0};

TEST(BdfRates, NoFlagsIsRatePnPlusRateAllWithEverythingElseZero) {
    for (int variant : {0, 1, 2}) {
        for (double T9 : temperatures) {
            // With no flag set the scale of 1.7 must have no effect.
            const Rates x = call(variant, 0, T9, 0.9 * T9, 1.7);
            expect_identical(x, parts(variant, T9, 0.9 * T9), "flags 0");
            expect_unused_slots_zero(x);
        }
    }
}

TEST(BdfRates, ScaleOneAndIgnoredBitsChangeNothing) {
    // Dividing and multiplying by 1.0 is exact, so even the rescaling branches must return the
    // same values.
    const int flag_sets[] = {BDF_SCALE_NP, BDF_SCALE_NUCLEAR, BDF_SCALE_DECAY,
                             BDF_SCALE_NP | BDF_SCALE_NUCLEAR | BDF_SCALE_DECAY};
    const int ignored[] = {0x2, 0x8, 0x10, 0x40, 0x80, 0x100, 0x7fff0000, BDF_SCALE_DECAY};
    for (double T9 : temperatures) {
        const Rates plain = call(1, 0, T9, T9, 1.0);
        for (int flags : flag_sets) expect_identical(call(1, flags, T9, T9, 1.0), plain, "scale 1");
        // Scale 3.0 would change the rates if one of these bits were acted on.
        for (int bit : ignored) expect_identical(call(1, bit, T9, T9, 3.0), plain, "ignored bit");
    }
}

TEST(BdfRates, NeutronProtonRescaling) {
    for (double T9 : temperatures) {
        const Rates x = call(2, BDF_SCALE_NP, T9, 0.7 * T9, 2.0);
        // A scale of 2 only shifts the exponent, so 0.7 * T9 / 2 equals 0.35 * T9 exactly and the
        // comparison needs no tolerance.
        const Rates at_half = parts(2, T9 / 2.0, 0.35 * T9);
        EXPECT_EQ(x.f[1], 2.0 * at_half.f[1]) << T9;
        EXPECT_EQ(x.r[1], 2.0 * at_half.r[1]) << T9;
        // The nuclear slots are not rescaled by this bit.
        const Rates plain = parts(2, T9, 0.7 * T9);
        for (int s = 12; s < RATE_SLOTS; ++s) EXPECT_EQ(x.f[s], plain.f[s]) << s;
        expect_unused_slots_zero(x);
    }
    // T9/scale below the reverse cut-off (about 1.16): r[1] is 0 although T9 is not.
    const Rates x = call(0, BDF_SCALE_NP, 2.0, 2.0, 2.0);
    EXPECT_GT(parts(0, 2.0, 2.0).r[1], 0.0);
    EXPECT_EQ(x.r[1], 0.0);
}

TEST(BdfRates, NuclearRescaling) {
    for (int variant : {0, 1, 2}) {
        for (double T9 : temperatures) {
            const Rates x = call(variant, BDF_SCALE_NUCLEAR, T9, T9, 2.0);
            // The neutrino temperature reaches only slot 1, which is not compared here; the
            // divisor 4 below is scale squared.
            const Rates at_half = parts(variant, T9 / 2.0, T9);
            const Rates plain = parts(variant, T9, T9);
            for (int s = 12; s < RATE_SLOTS; ++s) EXPECT_EQ(x.f[s], at_half.f[s] / 4.0) << s;
            EXPECT_EQ(x.f[1], plain.f[1]);
            EXPECT_EQ(x.r[1], plain.r[1]);
            expect_unused_slots_zero(x);
        }
    }
}

TEST(BdfRates, ZeroScaleFlowsThroughOnlyTheRescaledEntries) {
    const Rates plain = parts(0, 2.0, 2.0);
    // T9/scale is 2.0/0.0, infinity, and the rate found there is then multiplied by 0.
    const Rates np = call(0, BDF_SCALE_NP, 2.0, 2.0, 0.0);
    EXPECT_TRUE(std::isnan(np.f[1]));  // 0 · rate at T9 = inf
    for (int s = 12; s < RATE_SLOTS; ++s) EXPECT_EQ(np.f[s], plain.f[s]) << s;
    const Rates nuc = call(0, BDF_SCALE_NUCLEAR, 2.0, 2.0, 0.0);
    EXPECT_EQ(nuc.f[1], plain.f[1]);
    EXPECT_EQ(nuc.r[1], plain.r[1]);
    // the entries outside the rescaled ones stay 0, not 0/0
    expect_unused_slots_zero(np);
    expect_unused_slots_zero(nuc);
}

}  // namespace
