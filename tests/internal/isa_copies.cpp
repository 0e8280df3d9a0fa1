// The baseline and the AVX2 copies of the nuclear evaluator and of the sum
// of rate_pn_enu give the same bits.  The library runs the AVX2 copy wherever the processor has it, so the
// exported functions alone would leave the baseline copy untested here.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "rates/nuclear.h"
#include "rates/weak.h"
#include "support.h"

namespace {

using namespace bbn::nuclear;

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

class IsaCopies : public testing::Test {
  protected:
    void SetUp() override {
        if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
    }
    const std::vector<double> t = temperatures();
};

TEST_F(IsaCopies, OneTemperatureInEveryVariant) {
    for (int variant : {0, 1, 2}) {
        long mismatches = 0;
        for (double T9 : t) {
            double base[RATE_SLOTS] = {}, avx2[RATE_SLOTS] = {};
            isa_base::rates_one(variant, T9, base);
            isa_avx2::rates_one(variant, T9, avx2);
            if (!same_bits(base, avx2, RATE_SLOTS) && ++mismatches <= 5) {
                ADD_FAILURE() << "variant " << variant << " T9 " << T9;
            }
        }
        EXPECT_EQ(mismatches, 0) << "variant " << variant;
    }
}

TEST_F(IsaCopies, SampledRates) {
    double q[RATE_SLOTS];
    for (int s = 0; s < RATE_SLOTS; ++s) q[s] = 2.5 * std::sin(1.7 * s);
    for (double T9 : t) {
        double base[RATE_SLOTS] = {}, avx2[RATE_SLOTS] = {};
        isa_base::rates_sampled(q, T9, base);
        isa_avx2::rates_sampled(q, T9, avx2);
        ASSERT_TRUE(same_bits(base, avx2, RATE_SLOTS)) << "T9 " << T9;
    }
}

TEST_F(IsaCopies, ManyTemperatures) {
    const int n = static_cast<int>(t.size()) - 3;  // not a multiple of four
    for (int variant : {0, 1, 2}) {
        std::vector<double> base(t.size() * RATE_SLOTS), avx2(t.size() * RATE_SLOTS);
        isa_base::rates_many(variant, n, t.data(), base.data());
        isa_avx2::rates_many(variant, n, t.data(), avx2.data());
        EXPECT_TRUE(same_bits(base.data(), avx2.data(), n * RATE_SLOTS)) << "variant " << variant;
    }
}

// Every process, point counts around the groups of four, and temperatures
// from cold to hot; the step h as rate_pn_enu makes it matters little here.
TEST_F(IsaCopies, EnergyIntegralSums) {
    for (int ptype = 1; ptype <= 4; ++ptype) {
        for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 100, 1001}) {
            for (double theta : {0.005, 0.17, 2.0, 30.0}) {
                const double h = 20.0 / n, c = ptype % 2 ? 0.0 : 0.1;
                const double base = bbn::weak::isa_base::trapezoid(ptype, n, h, c, theta, 0.9 * theta);
                const double avx2 = bbn::weak::isa_avx2::trapezoid(ptype, n, h, c, theta, 0.9 * theta);
                EXPECT_TRUE(same_bits(&base, &avx2, 1))
                    << "process " << ptype << " n " << n << " theta " << theta << ": " << base
                    << " and " << avx2;
            }
        }
    }
}

}  // namespace
