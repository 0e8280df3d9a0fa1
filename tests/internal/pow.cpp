// SPDX-License-Identifier: BSD-3-Clause
// The powers of the sampled factors (math/pow.h) against the C library's
// pow, in every instruction-set copy: within one ulp of it wherever the
// power is finite, its very bits at infinities, NaN and the exact cases,
// and the same bits in every copy; the rates times the powers, rounded once.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/isa_copies.h"
#include "internal/probes.h"
#include "math/pow.h"
#include "support.h"

namespace {

using bbn::IsaCopy;

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();
const double smallest_normal = std::numeric_limits<double>::min();

// Units in the last place between two doubles of one sign.
std::int64_t ulps_apart(double a, double b) {
    std::int64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? x - y : y - x;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Pairs {
    std::vector<double> F, y;
    void add(double f, double e) {
        F.push_back(f);
        y.push_back(e);
    }
};

// F over the factors' range, uniform in [1, 10] and [0.0999..., 1] and at 1,
// 10 and 0.0999... with their neighbours; y mostly of the size of a unit
// Gaussian, some anywhere up to where F^y overflows or leaves the normal
// range, and the powers that fall just inside and outside that range.
Pairs pairs(long n) {
    std::mt19937_64 gen(20261221);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double tenth = bbn::test::tenth;
    const double ends[] = {tenth, 1.0, 10.0};
    Pairs p;
    for (long i = 0; i < n; ++i) {
        double F;
        switch (i % 8) {
            case 0:
            case 1:
            case 2:
                F = 1.0 + 9.0 * unit(gen);
                break;
            case 3:
            case 4:
            case 5:
                F = tenth + (1.0 - tenth) * unit(gen);
                break;
            case 6:
                F = 1.0 + std::ldexp(unit(gen), -20) * (i % 16 < 8 ? 1 : -1);
                break;
            default: {
                const double end = ends[(i / 8) % 3];
                const long step = (i / 24) % 9 - 4;  // the end and 4 doubles either side
                F = end;
                for (long k = 0; k < std::labs(step); ++k)
                    F = std::nextafter(F, step < 0 ? 0.0 : inf);
            }
        }
        // The largest |y| with a normal F^y, and y up to beyond it.
        const double edge = 708.0 / std::fabs(std::log(F));
        double y;
        switch (i % 5) {
            case 0:
                y = (2.0 * unit(gen) - 1.0) * std::fmin(1.2 * edge, 1e18);
                break;
            case 1:
                y = 20.0 * (2.0 * unit(gen) - 1.0);
                break;
            default:
                y = gauss(gen);
        }
        p.add(F, y);
    }
    return p;
}

class PowCopies : public testing::TestWithParam<IsaCopy> {
  protected:
    void SetUp() override {
        if (!GetParam().runs_here())
            GTEST_SKIP() << "this processor cannot run " << GetParam().name;
    }
    // R·F^y for each pair, R = 1 (F^y itself) or the given scales.
    std::vector<double> powers(const Pairs &p, const std::vector<double> &R = {}) const {
        const std::vector<double> scale = R.empty() ? std::vector<double>(p.F.size(), 1.0) : R;
        std::vector<double> out(p.F.size());
        bbn::probes::probes_named(GetParam().name)
            .scaled_powers(static_cast<int>(p.F.size()), scale.data(), p.F.data(), p.y.data(),
                           out.data());
        return out;
    }
    static std::vector<double> baseline_powers(const Pairs &p, const std::vector<double> &R = {}) {
        std::vector<double> out(p.F.size());
        for (std::size_t i = 0; i < p.F.size(); ++i) {
            const double scale = R.empty() ? 1.0 : R[i];
            bbn::probes::isa_probe_base::probes.scaled_powers(1, &scale, &p.F[i], &p.y[i], &out[i]);
        }
        return out;
    }
};

// A finite result is within an ulp of the C library's (both are within an
// ulp of the exact power, the C library's nearly correctly rounded), an
// infinite one is its very bits; and the copy gives the bits of the
// baseline copy one pair at a time.
TEST_P(PowCopies, WithinOneUlpOfTheCLibraryAndTheSameBitsInEveryCopy) {
    const Pairs p = pairs(3000001);  // not a multiple of four: a scalar tail
    const std::vector<double> got = powers(p), one_by_one = baseline_powers(p);
    long differ = 0, bad = 0, apart = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double want = std::pow(p.F[i], p.y[i]);
        const bool finite = want >= 0.0 && want < inf;
        const bool fine = finite ? ulps_apart(got[i], want) <= 1 : same_bits(got[i], want);
        differ += got[i] != want;
        if (!fine && ++bad <= 5)
            ADD_FAILURE() << std::hexfloat << p.F[i] << "^" << p.y[i] << " = " << got[i]
                          << ", the C library " << want;
        if (!same_bits(got[i], one_by_one[i]) && ++apart <= 5)
            ADD_FAILURE() << std::hexfloat << p.F[i] << "^" << p.y[i] << ": " << got[i]
                          << ", the baseline copy " << one_by_one[i];
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(apart, 0);
    EXPECT_LT(differ, static_cast<long>(got.size()) / 200);  // both are nearly correctly rounded
    // ... but not the same function: the powers are the copy's own, not the C
    // library's pow called for every pair.
    EXPECT_GT(differ, 0) << "every power is the C library's";
}

// The sampled rates R·F^y, with R from 1e-30 to 1e12 (mantissas spread over
// [1, 2)), are R times the copy's F^y rounded once on the fast path (their
// error against the exact product is scripts/reference/pow_error.py's to
// measure), R times the library's general pow (bbn::pow) where the power
// leaves it, and the same bits in every copy.
TEST_P(PowCopies, RatesTimesPowersAreTheRateTimesThePower) {
    const Pairs p = pairs(1000003);
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> R(p.F.size());
    for (double &r : R) r = std::ldexp(1.0 + unit(gen), static_cast<int>(-100 + 140 * unit(gen)));
    const std::vector<double> ones(p.F.size(), 1.0);
    const std::vector<double> got = powers(p, R), one_by_one = baseline_powers(p, R);
    const std::vector<double> power = powers(p, ones);
    long bad = 0, apart = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double c_power = std::pow(p.F[i], p.y[i]);
        const bool fast = c_power >= smallest_normal && c_power < inf && R[i] * c_power < inf;
        const double want = fast ? R[i] * power[i] : R[i] * bbn::pow(p.F[i], p.y[i]);
        if (!same_bits(got[i], want) && ++bad <= 5)
            ADD_FAILURE() << std::hexfloat << R[i] << "·" << p.F[i] << "^" << p.y[i] << " = "
                          << got[i] << ", not " << want;
        if (!same_bits(got[i], one_by_one[i]) && ++apart <= 5)
            ADD_FAILURE() << std::hexfloat << R[i] << "·" << p.F[i] << "^" << p.y[i] << ": "
                          << got[i] << ", the baseline copy " << one_by_one[i];
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(apart, 0);
}

// At y = 1 and 0 the power is F and 1 exactly, over the factors' range: so
// a sampled rate at a deviate of ±1 or 0 is the high, low or central one to
// the bit.
TEST_P(PowCopies, PowersOneAndZeroAreExact) {
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> octaves(-4.0, 4.0);
    Pairs p;
    for (int i = 0; i < 400001; ++i) p.add(std::exp2(octaves(gen)), i % 2 ? 1.0 : 0.0);
    const std::vector<double> got = powers(p);
    long bad = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double want = p.y[i] == 1.0 ? p.F[i] : 1.0;
        if (!same_bits(got[i], want) && ++bad <= 5)
            ADD_FAILURE() << std::hexfloat << p.F[i] << "^" << p.y[i] << " = " << got[i];
    }
    EXPECT_EQ(bad, 0);
}

// The edges, each in a group of four with pairs of the fast path, in every
// lane in turn, so that the vector form meets them beside its own lanes.
TEST_P(PowCopies, Edges) {
    const double tenth = bbn::test::tenth;
    const double y_max10 = std::log(std::numeric_limits<double>::max()) / std::log(10.0);
    const double y_normal10 = -std::log(smallest_normal) / std::log(10.0);
    struct Case {
        double F, y, want;  // exactly want; for want NaN, the C library's value
    };
    const Case cases[] = {
        // y = 0 and F = 1 give 1, whatever the other.
        {10.0, 0.0, 1.0},
        {tenth, 0.0, 1.0},
        {10.0, -0.0, 1.0},
        {1.0, 123.456, 1.0},
        {1.0, -1e300, 1.0},
        {1.0, 1e301, 1.0},
        {1.0, inf, 1.0},
        {1.0, nan_, 1.0},
        // NaN and infinities.
        {10.0, 2.0, nan_},
        {10.0, -2.0, nan_},
        {nan_, 0.5, nan_},
        {nan_, 0.0, 1.0},
        {10.0, nan_, nan_},
        {10.0, inf, inf},
        {10.0, -inf, 0.0},
        {tenth, inf, 0.0},
        {tenth, -inf, inf},
        {2.0, 1e300, inf},
        {0.5, 1e300, 0.0},
        // Near overflow, at the bottom of the normal range, into the
        // subnormals and to 0, and either side of the fast path's ends.
        {10.0, y_max10, nan_},
        {10.0, 308.25, nan_},
        {10.0, 309.0, inf},
        {tenth, -308.0, nan_},
        {10.0, -y_normal10, nan_},
        {10.0, -307.5, nan_},
        {10.0, -310.0, nan_},
        {10.0, -320.0, nan_},
        {tenth, 315.0, nan_},
        {10.0, -324.5, 0.0},
        {10.0, 708.0 / std::log(10.0), nan_},
        {10.0, std::nextafter(708.0 / std::log(10.0), inf), nan_},
        {10.0, -708.0 / std::log(10.0), nan_},
        {10.0, -700.0 / std::log(10.0), nan_},
        {10.0, std::nextafter(-700.0 / std::log(10.0), 0.0), nan_},
        {0.5, -1009.0, nan_},
        {1.0 + 0x1p-52, 1e18, nan_},
        {1.0 - 0x1p-53, 1e18, nan_},
        // F at the fast path's ends, where its bits are not the C library's.
        {0x1p-4, -0x1.2db6cddef6f4ap-3, 0x1.8126fe878ffd6p+0},
        {0x1p4, -0x1.0c3d8f349fcc8p-4, 0x1.aafc86db509p-1},
        // F outside the factors' range, and at the fast path's ends.
        {100.0, 0.5, 10.0},
        {0.0, 0.5, 0.0},
        {-2.0, 2.0, 4.0},
        {inf, 0.5, inf},
        {0x1p-4, 0.3, nan_},
        {0x1p4, 0.3, nan_},
        {std::nextafter(0x1p-4, 0.0), 0.3, nan_},
        {std::nextafter(0x1p4, inf), 0.3, nan_},
    };
    Pairs p;
    const std::size_t count = sizeof cases / sizeof cases[0];
    for (std::size_t c = 0; c < count; ++c) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            if (lane == c % 4) {
                p.add(cases[c].F, cases[c].y);
            } else {
                p.add(0.42 + static_cast<double>(lane), 0.61);
            }
        }
    }
    const std::vector<double> got = powers(p), one_by_one = baseline_powers(p);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double want = std::pow(p.F[i], p.y[i]);
        if (i % 4 == (i / 4) % 4 && !std::isnan(cases[i / 4].want)) {
            EXPECT_TRUE(same_bits(got[i], cases[i / 4].want))
                << std::hexfloat << p.F[i] << "^" << p.y[i] << " = " << got[i];
        } else if (want >= 0.0 && want < inf) {
            EXPECT_LE(ulps_apart(got[i], want), 1) << std::hexfloat << p.F[i] << "^" << p.y[i];
        } else {
            EXPECT_TRUE(same_bits(got[i], want))
                << std::hexfloat << p.F[i] << "^" << p.y[i] << " = " << got[i] << ", want " << want;
        }
        EXPECT_TRUE(same_bits(got[i], one_by_one[i])) << std::hexfloat << p.F[i] << "^" << p.y[i];
    }
}

std::vector<IsaCopy> every_copy() {
    return {bbn::isa_copies, bbn::isa_copies + bbn::isa_copy_count};
}

INSTANTIATE_TEST_SUITE_P(EveryCopy, PowCopies, testing::ValuesIn(every_copy()),
                         [](const testing::TestParamInfo<IsaCopy> &copy) {
                             return std::string(copy.param.name);
                         });

}  // namespace
