// SPDX-License-Identifier: BSD-3-Clause
// Each copy's exp at its own width against the scalar exp of the baseline,
// bit for bit: every table entry in every lane, and the arguments outside
// the core range beside ordinary ones in the same vector.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "internal/exp_copies.h"
#include "math/exp.h"

namespace {

using bbn::exp_copies::ExpCopy;

std::uint64_t bits(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// x = (128 m + j) ln 2/128 + r for every entry j, over the core range, with
// r at both ends of the reduced interval and inside it.
std::vector<double> every_entry() {
    const double step = std::log(2.0) / 128;
    std::vector<double> x;
    for (int m : {-7, -1, 0, 1, 6}) {
        for (int j = 0; j < 128; ++j) {
            for (double r : {-0.499 * step, -1e-9, 0.0, 0.3 * step, 0.499 * step}) {
                x.push_back((128 * m + j) * step + r);
            }
        }
    }
    return x;
}

// Arguments each taking a path of its own, with ordinary ones between them.
std::vector<double> edges_among_ordinary() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double edges[] = {nan,    inf,  -inf, 708.5, -708.5, 709.78, 709.79, -745.1,
                            -745.2, -1e5, 1e5,  708.0, -708.0, 0.0,    -0.0,   1e-300};
    std::vector<double> x;
    for (double e : edges) {
        for (double ordinary : {-3.25, 0.75, 41.5}) {
            x.push_back(e);
            x.push_back(ordinary);
        }
    }
    return x;
}

class ExpCopies : public testing::TestWithParam<const ExpCopy *> {
  protected:
    void SetUp() override {
        if (!GetParam()->runs_here())
            GTEST_SKIP() << "this processor cannot run the " << GetParam()->name << " exp";
    }

    // The copy's exp of x, shifted by 0..lanes-1 places so that every
    // argument takes every lane, against the scalar exp.
    void expect_scalar_bits(const std::vector<double> &x) const {
        const ExpCopy &copy = *GetParam();
        for (int shift = 0; shift < copy.lanes; ++shift) {
            std::vector<double> in(x.size() + shift, 1.0);
            std::copy(x.begin(), x.end(), in.begin() + shift);
            while (in.size() % copy.lanes != 0) in.push_back(1.0);
            std::vector<double> out(in.size());
            copy.exp_each(in.data(), out.data(), static_cast<int>(in.size()));
            int wrong = 0;
            for (std::size_t k = 0; k < in.size(); ++k) {
                const double want = bbn::exp(in[k]);
                if (bits(out[k]) != bits(want) && ++wrong <= 5) {
                    ADD_FAILURE() << "exp(" << in[k] << ") in lane " << k % copy.lanes << ": "
                                  << out[k] << ", the scalar exp " << want;
                }
            }
            EXPECT_EQ(wrong, 0) << "shift " << shift;
        }
    }
};

TEST_P(ExpCopies, EveryTableEntryInEveryLane) { expect_scalar_bits(every_entry()); }

TEST_P(ExpCopies, EdgesBesideOrdinaryArguments) { expect_scalar_bits(edges_among_ordinary()); }

INSTANTIATE_TEST_SUITE_P(EveryCopy, ExpCopies, testing::ValuesIn(bbn::exp_copies::every_copy),
                         [](const testing::TestParamInfo<const ExpCopy *> &copy) {
                             return std::string(copy.param->name);
                         });

}  // namespace
