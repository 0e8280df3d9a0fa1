// SPDX-License-Identifier: BSD-3-Clause
// Every instruction-set copy of the nuclear evaluator and of the sum of
// rate_pn_enu gives the bits of the baseline copy.  The library runs one copy
// only, the best the processor has, so the exported functions alone would
// leave the others untested; here each copy is called through its row of the
// dispatch table.
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/isa_copies.h"
#include "nuclear/fits.h"
#include "support.h"

namespace bbn {
// A copy by its name in test names and messages.
void PrintTo(const IsaCopy &copy, std::ostream *os) { *os << copy.name; }
}  // namespace bbn

namespace {

using bbn::IsaCopy;
using bbn::IsaEntries;

// A dense log sweep with the slots' thresholds and their neighbours, and
// temperatures outside the fits' domain.
std::vector<double> temperatures() {
    std::vector<double> t = bbn::test::threshold_sweep(5000);
    for (double x : {0.0, -1.0, 1e-310, 1e300, HUGE_VAL, -HUGE_VAL, double(NAN)}) t.push_back(x);
    return t;
}

bool same_bits(const double *a, const double *b, int n) {
    return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(n)) == 0;
}

const IsaEntries &baseline() { return bbn::isa_base::entries; }

std::vector<IsaCopy> all_copies() {
    return {bbn::isa_copies, bbn::isa_copies + bbn::isa_copy_count};
}

// The copies compared with the baseline: all but the baseline itself.
std::vector<IsaCopy> other_copies() {
    std::vector<IsaCopy> copies = all_copies();
    copies.pop_back();
    return copies;
}

TEST(IsaTable, EndsWithTheBaselineCopy) {
    const std::vector<IsaCopy> copies = all_copies();
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies.back().entries, &baseline());
    EXPECT_TRUE(copies.back().runs_here());
    EXPECT_TRUE(copies.back().chosen);
}

// Where no copy for the processor's own instruction sets runs, the library
// takes the portable copy, but on x86-64 the baseline copy, which is faster
// there.
TEST(IsaTable, WithoutAvx2TheFasterCopyOfEveryTargetIsChosen) {
    std::string chosen;
    for (const IsaCopy &copy : all_copies()) {
        if (std::string(copy.name) != "avx2" && copy.chosen && copy.runs_here()) {
            chosen = copy.name;
            break;
        }
    }
#if defined(__x86_64__)
    EXPECT_EQ(chosen, "baseline");
#else
    EXPECT_EQ(chosen, "portable");
#endif
}

// The build's choice (BBNRATES_ISA): auto runs the first copy that may be
// chosen and that this processor can run, portable or baseline that copy.
TEST(IsaTable, TheLibraryRunsTheCopyTheBuildChose) {
    const std::string choice = BBNRATES_ISA_CHOICE;
    const IsaEntries *expected = &baseline();
    if (choice == "portable") expected = &bbn::isa_portable::entries;
    if (choice == "auto") {
        for (const IsaCopy &copy : all_copies()) {
            if (copy.chosen && copy.runs_here()) {
                expected = copy.entries;
                break;
            }
        }
    }
    EXPECT_EQ(&bbn::isa(), expected) << "BBNRATES_ISA=" << choice;
}

class IsaCopies : public testing::TestWithParam<IsaCopy> {
  protected:
    void SetUp() override {
        if (!GetParam().runs_here())
            GTEST_SKIP() << "this processor cannot run " << GetParam().name;
    }
    const IsaEntries &copy() const { return *GetParam().entries; }
    const std::vector<double> t = temperatures();
};

TEST_P(IsaCopies, OneTemperatureInEveryVariant) {
    for (int variant : {0, 1, 2}) {
        long mismatches = 0;
        for (double T9 : t) {
            double base[RATE_SLOTS] = {}, other[RATE_SLOTS] = {};
            baseline().rates_one(variant, T9, base);
            copy().rates_one(variant, T9, other);
            if (!same_bits(base, other, RATE_SLOTS) && ++mismatches <= 5) {
                ADD_FAILURE() << "variant " << variant << " T9 " << T9;
            }
        }
        EXPECT_EQ(mismatches, 0) << "variant " << variant;
    }
}

TEST_P(IsaCopies, SampledRates) {
    double q[RATE_SLOTS];
    for (int s = 0; s < RATE_SLOTS; ++s) q[s] = 2.5 * std::sin(1.7 * s);
    for (double T9 : t) {
        double base[RATE_SLOTS] = {}, other[RATE_SLOTS] = {};
        baseline().rates_sampled(q, T9, base);
        copy().rates_sampled(q, T9, other);
        ASSERT_TRUE(same_bits(base, other, RATE_SLOTS)) << "T9 " << T9;
    }
}

// Batches of every length around the groups of lanes, and one long batch
// that is not a multiple of four.
TEST_P(IsaCopies, ManyTemperatures) {
    std::vector<int> lengths = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    lengths.push_back(static_cast<int>(t.size()) - 3);
    for (int variant : {0, 1, 2}) {
        for (int n : lengths) {
            std::vector<double> base(t.size() * RATE_SLOTS), other(t.size() * RATE_SLOTS);
            const double *T9 = t.data() + t.size() - static_cast<std::size_t>(n);  // the edges last
            baseline().rates_many(variant, n, T9, base.data());
            copy().rates_many(variant, n, T9, other.data());
            EXPECT_TRUE(same_bits(base.data(), other.data(), n * RATE_SLOTS))
                << "variant " << variant << ", " << n << " temperatures";
        }
    }
}

// Every process, point counts around the groups of four, and temperatures
// from cold to hot; the step h as rate_pn_enu makes it matters little here.
TEST_P(IsaCopies, EnergyIntegralSums) {
    for (int ptype = 1; ptype <= 4; ++ptype) {
        for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 100, 1001}) {
            for (double theta : {0.005, 0.17, 2.0, 30.0}) {
                const double h = 20.0 / n, c = ptype % 2 ? 0.0 : 0.1;
                const double base = baseline().trapezoid(ptype, n, h, c, theta, 0.9 * theta);
                const double other = copy().trapezoid(ptype, n, h, c, theta, 0.9 * theta);
                EXPECT_TRUE(same_bits(&base, &other, 1))
                    << "process " << ptype << " n " << n << " theta " << theta << ": " << base
                    << " and " << other;
            }
        }
    }
}

// A build with the baseline copy alone has nothing to compare.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IsaCopies);
INSTANTIATE_TEST_SUITE_P(EveryCopy, IsaCopies, testing::ValuesIn(other_copies()),
                         [](const testing::TestParamInfo<IsaCopy> &copy) {
                             return std::string(copy.param.name);
                         });

}  // namespace
