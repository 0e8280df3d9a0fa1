// The counts of exponentials, cube roots and logarithms that each slot's
// central fit evaluates, as the counting lane type finds them, against a
// tally made by reading the formulas (the benchmark floors rest on these).
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "rates/nuclear.h"
#include "support.h"

namespace {

using bbn::OpCounts;
using bbn::test::above;
using bbn::test::below;

constexpr double no_switch = std::numeric_limits<double>::infinity();

// A slot's calls below and above the T9 where its formulas switch (whether
// that T9 itself takes the lower formula), read off its formulas: gamow,
// resonance, power_exp, one_plus_exp and gaussian hold one exponential each,
// gamow_cutoff and gamow_at_t9_eff two; gamow_eff and t9_eff2 one cube root
// each, slot 98 one more of its own; gamow_at_t9_eff one logarithm.
struct Tally {
    int slot;
    double threshold;
    bool threshold_is_below;
    int exp_below, exp_above;
    int cbrt, log;
};

// clang-format off
const Tally tallies[] = {
    {12, 1.5, true, 0, 0, 0, 0},    {13, no_switch, false, 0, 0, 0, 0},
    {14, no_switch, false, 0, 0, 0, 0}, {15, no_switch, false, 0, 0, 0, 0},
    {16, 2.5, false, 0, 0, 0, 0},   {17, 2.5, false, 1, 0, 0, 0},
    {18, no_switch, false, 1, 1, 0, 0}, {19, 10.0, true, 1, 0, 0, 0},
    {20, 4.0, false, 1, 0, 0, 0},   {21, no_switch, false, 1, 1, 0, 0},
    {22, no_switch, false, 1, 1, 0, 0}, {23, 2.5, false, 1, 0, 0, 0},
    {24, 2.5, false, 2, 0, 0, 0},   {25, no_switch, false, 2, 2, 0, 0},
    {26, 2.5, false, 1, 0, 0, 0},   {27, 100.0, true, 1, 0, 0, 0},
    {28, 4.0, false, 1, 0, 0, 0},   {29, 4.0, false, 1, 0, 0, 0},
    {30, 2.5, false, 2, 0, 0, 0},   {31, 2.5, false, 2, 0, 0, 0},
    {32, no_switch, false, 1, 1, 0, 0}, {33, 2.5, false, 3, 0, 0, 0},
    {34, no_switch, false, 1, 1, 0, 0}, {35, no_switch, false, 1, 1, 0, 0},
    {36, no_switch, false, 1, 1, 0, 0}, {37, no_switch, false, 1, 1, 0, 0},
    {38, no_switch, false, 2, 2, 0, 1}, {39, no_switch, false, 1, 1, 0, 0},
    {40, no_switch, false, 2, 2, 0, 1}, {41, 10.0, false, 1, 0, 0, 0},
    {42, 10.0, false, 1, 0, 0, 0},  {43, 10.0, false, 1, 0, 0, 0},
    {44, no_switch, false, 1, 1, 0, 0}, {45, no_switch, false, 0, 0, 0, 0},
    {46, no_switch, false, 1, 1, 0, 0}, {47, no_switch, false, 0, 0, 0, 0},
    {48, no_switch, false, 0, 0, 0, 0}, {49, no_switch, false, 2, 2, 0, 0},
    {50, no_switch, false, 3, 3, 0, 0}, {51, no_switch, false, 1, 1, 0, 0},
    {52, no_switch, false, 3, 3, 0, 0}, {53, no_switch, false, 2, 2, 0, 0},
    {54, no_switch, false, 1, 1, 0, 0}, {55, no_switch, false, 3, 3, 0, 0},
    {56, 0.8, true, 1, 1, 0, 0},    {57, no_switch, false, 1, 1, 0, 0},
    {58, no_switch, false, 3, 3, 0, 0}, {59, 1.21, true, 3, 2, 0, 0},
    {60, 2.0, true, 4, 1, 0, 0},    {61, no_switch, false, 1, 1, 0, 0},
    {62, no_switch, false, 1, 1, 1, 0}, {63, no_switch, false, 5, 5, 0, 0},
    {64, no_switch, false, 1, 1, 0, 0}, {65, no_switch, false, 1, 1, 0, 0},
    {66, no_switch, false, 1, 1, 0, 0}, {67, no_switch, false, 1, 1, 0, 0},
    {68, no_switch, false, 2, 2, 0, 0}, {69, no_switch, false, 2, 2, 0, 0},
    {70, no_switch, false, 0, 0, 0, 0}, {71, no_switch, false, 3, 3, 0, 0},
    {72, no_switch, false, 4, 4, 0, 0}, {73, no_switch, false, 0, 0, 0, 0},
    {74, no_switch, false, 0, 0, 0, 0}, {75, no_switch, false, 1, 1, 0, 0},
    {76, no_switch, false, 0, 0, 0, 0}, {77, no_switch, false, 1, 1, 0, 0},
    {78, no_switch, false, 1, 1, 0, 0}, {79, no_switch, false, 1, 1, 0, 0},
    {80, no_switch, false, 0, 0, 0, 0}, {81, no_switch, false, 3, 3, 0, 0},
    {82, no_switch, false, 4, 4, 0, 0}, {83, no_switch, false, 3, 3, 0, 0},
    {84, no_switch, false, 2, 2, 0, 0}, {85, no_switch, false, 3, 3, 0, 0},
    {86, no_switch, false, 4, 4, 0, 0}, {87, 2.5, true, 3, 1, 0, 0},
    {88, no_switch, false, 4, 4, 0, 0}, {89, no_switch, false, 1, 1, 0, 0},
    {90, no_switch, false, 4, 4, 0, 0}, {91, no_switch, false, 2, 2, 2, 0},
    {92, no_switch, false, 1, 1, 0, 0}, {93, no_switch, false, 1, 1, 2, 0},
    {94, no_switch, false, 1, 1, 0, 0}, {95, no_switch, false, 4, 4, 0, 0},
    {96, no_switch, false, 1, 1, 0, 0}, {97, 4.0, true, 3, 2, 0, 0},
    {98, no_switch, false, 2, 2, 1, 0}, {99, no_switch, false, 2, 2, 0, 0},
    {100, no_switch, false, 2, 2, 0, 0},
};
// clang-format on

// Far below and just below the switch, at it, just and far above it; for a
// slot with one formula, cold to hot.
std::vector<double> temperatures_of(const Tally &t) {
    if (t.threshold == no_switch) return {1e-3, 0.3, 1.0, 7.0, 200.0};
    return {t.threshold / 10, below(t.threshold), t.threshold, above(t.threshold),
            t.threshold * 10};
}

int expected_exps(const Tally &t, double T9) {
    const bool lower = t.threshold_is_below ? T9 <= t.threshold : T9 < t.threshold;
    return lower ? t.exp_below : t.exp_above;
}

TEST(CentralCounts, EverySlotMatchesItsTally) {
    int slot = bbn::nuclear::first_slot;
    for (const Tally &t : tallies) EXPECT_EQ(t.slot, slot++) << "the tally lists every slot once";
    EXPECT_EQ(slot, bbn::nuclear::last_slot + 1);
    for (const Tally &t : tallies) {
        for (double T9 : temperatures_of(t)) {
            OpCounts counts[RATE_SLOTS];
            bbn::nuclear::central_counts(T9, counts);
            const OpCounts &c = counts[t.slot];
            EXPECT_EQ(c.exp, expected_exps(t, T9)) << "slot " << t.slot << " at T9 " << T9;
            EXPECT_EQ(c.cbrt, t.cbrt) << "slot " << t.slot << " at T9 " << T9;
            EXPECT_EQ(c.log, t.log) << "slot " << t.slot << " at T9 " << T9;
        }
    }
}

TEST(CentralCounts, TotalsAreTheSumsOverTheSlots) {
    for (double T9 : {0.01, 1.0, 2.5, 5.0, 50.0}) {
        OpCounts expected;
        for (const Tally &t : tallies) {
            expected.exp += expected_exps(t, T9);
            expected.cbrt += t.cbrt;
            expected.log += t.log;
        }
        const OpCounts total = bbn::nuclear::central_count_total(T9);
        EXPECT_EQ(total.exp, expected.exp) << T9;
        EXPECT_EQ(total.cbrt, expected.cbrt) << T9;
        EXPECT_EQ(total.log, expected.log) << T9;
    }
}

}  // namespace
