// SPDX-License-Identifier: BSD-3-Clause
// rate_all_many fills each vector exactly as rate_all does, to the bit.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "support.h"

namespace {

// A dense log sweep from 1e-4 to 1e3, with the slots' thresholds and their
// neighbours, in an order that mixes branches within groups of four.
std::vector<double> temperatures() {
    std::vector<double> t = bbn::test::threshold_sweep(20000);
    for (std::size_t i = 0; i + 3 < t.size(); i += 7) std::swap(t[i], t[t.size() - 1 - i / 2]);
    return t;
}

TEST(RateAllMany, MatchesRateAllBitForBit) {
    const std::vector<double> t = temperatures();
    for (int variant : {0, 1, 2, 5}) {
        std::vector<double> many(t.size() * RATE_SLOTS, bbn::test::fill_value);
        rate_all_many(variant, static_cast<int>(t.size()), t.data(), many.data());
        long mismatches = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            auto one = bbn::test::filled();
            rate_all(variant, one.data(), t[i]);
            if (std::memcmp(one.data(), &many[i * RATE_SLOTS], sizeof one) != 0) {
                if (++mismatches <= 5) ADD_FAILURE() << "variant " << variant << " T9 " << t[i];
            }
        }
        EXPECT_EQ(mismatches, 0) << "variant " << variant;
    }
}

TEST(RateAllMany, CountsThatAreNotMultiplesOfFourAndNone) {
    const double t[] = {0.3, 1.7, 2.6, 9.0, 30.0, 0.01, 0.05};
    for (int n = 0; n <= 7; ++n) {
        std::vector<double> many(8 * RATE_SLOTS, bbn::test::fill_value);
        rate_all_many(1, n, t, many.data());
        for (int i = 0; i < 8; ++i) {
            auto one = bbn::test::filled();
            if (i < n) rate_all(1, one.data(), t[i]);
            EXPECT_EQ(std::memcmp(one.data(), &many[i * RATE_SLOTS], sizeof one), 0)
                << "n " << n << " vector " << i;
        }
    }
    rate_all_many(0, -3, t, nullptr);  // nothing to do, nothing touched
}

}  // namespace
