// SPDX-License-Identifier: BSD-3-Clause
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"

namespace {

// Checks the library's small helpers at their edges: max and min with NaN and signed zeros,
// factorial up to overflow, the string joiner, the message prefixes, and the extent of a rate
// vector.
const double nan_ = std::numeric_limits<double>::quiet_NaN();

TEST(MaxMin, ReturnsTheFirstArgumentUnlessTheSecondWinsStrictly) {
    EXPECT_EQ((max)(1, 2), 2);
    EXPECT_EQ((max)(2, 1), 2);
    // An ordered comparison with NaN is false, so the second argument cannot win and max returns
    // the first, whichever of the two is NaN.
    EXPECT_EQ((max)(1, nan_), 1);
    EXPECT_TRUE(std::isnan((max)(nan_, 1)));
    EXPECT_FALSE(std::signbit((max)(0.0, -0.0)));
    EXPECT_TRUE(std::signbit((max)(-0.0, 0.0)));
    EXPECT_FALSE(std::signbit((max)(0.0, nan_)));
    EXPECT_EQ((max)(0.0, nan_), 0.0);

    EXPECT_EQ((min)(1, 2), 1);
    EXPECT_EQ((min)(2, 1), 1);
    // min settles such cases the other way: the results fit a < b ? a : b, so a NaN or a tie gives
    // the second argument, as in min(0.0, -0.0) = -0.0.
    EXPECT_EQ((min)(nan_, 1), 1);
    EXPECT_TRUE(std::isnan((min)(1, nan_)));
    EXPECT_TRUE(std::signbit((min)(0.0, -0.0)));
}

TEST(Factorial, TableRecursionAndOverflow) {
    const double expected[] = {1, 1, 2, 6, 24, 120, 720, 5040};
    for (int n = 0; n < 8; ++n) EXPECT_EQ(factorial(n), expected[n]) << n;
    EXPECT_EQ(factorial(20), 2432902008176640000.0);
    double exact = 1.0;  // products of small integers stay exact up to 22!
    for (int n = 1; n <= 22; ++n) {
        exact *= n;
        EXPECT_EQ(factorial(n), exact) << n;
    }
    // 170! is about 7.3e306 and still fits a double; 171!, about 1.2e309, does not.
    EXPECT_TRUE(std::isfinite(factorial(170)));
    EXPECT_EQ(factorial(171), std::numeric_limits<double>::infinity());
    EXPECT_EQ(factorial(1000), std::numeric_limits<double>::infinity());
}

TEST(Factorial, NegativeArgumentReturnsNaN) {
    EXPECT_TRUE(std::isnan(factorial(-1)));
    EXPECT_TRUE(std::isnan(factorial(std::numeric_limits<int>::min())));
}

TEST(JoinStrings, NewBlockHoldingBoth) {
    const char a[] = "abc", b[] = "de";
    char *joined = join_strings(a, b);
    ASSERT_NE(joined, nullptr);
    EXPECT_STREQ(joined, "abcde");
    EXPECT_STREQ(a, "abc");
    EXPECT_STREQ(b, "de");
    // The joined block belongs to the caller, who releases it with free, the empty one included.
    std::free(joined);

    char *empty = join_strings("", "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    std::free(empty);
}

TEST(Prefixes, InitialTextsAndColor) {
    EXPECT_STREQ(ERROR, "ERROR  :");
    EXPECT_STREQ(INFO, "INFO   :");
    EXPECT_EQ(std::strlen(ERROR), 8u);
    EXPECT_EQ(std::strlen(INFO), 8u);
    EXPECT_FALSE(use_color);
}

// A rate vector holds RATE_SLOTS entries: slot 100, the last nuclear rate,
// is its last, and the batch form lays the vectors RATE_SLOTS apart.
TEST(RateVector, RatesFillExactlyRateSlotsEntries) {
    constexpr double untouched = -1.0;
    std::vector<double> f(3 * RATE_SLOTS, untouched);
    rate_all(0, f.data(), 1.0);
    EXPECT_GT(f[RATE_SLOTS - 1], 0.0);
    EXPECT_EQ(f[RATE_SLOTS], untouched);

    const double T9[] = {1.0, 1.0};
    std::vector<double> many(3 * RATE_SLOTS, untouched);
    rate_all_many(0, 2, T9, many.data());
    // Slots 1 to 11 belong to rate_pn and rate_weak, so the comparison starts at 12. Two
    // temperatures fill two rows, and the third must keep the filler.
    for (int s = 12; s < RATE_SLOTS; ++s) {
        EXPECT_EQ(many[s], f[s]) << s;
        EXPECT_EQ(many[RATE_SLOTS + s], f[s]) << s;
        EXPECT_EQ(many[2 * RATE_SLOTS + s], untouched) << s;
    }
}

}  // namespace
