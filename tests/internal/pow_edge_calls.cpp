// SPDX-License-Identifier: BSD-3-Clause
// The elements of scaled_pows outside the fast path go to the C library's pow
// once each, with their own arguments, and no other call is made: in every
// copy, for every pattern of slow lanes in a group of four.  A lane loop that
// ran past the group's four lanes would call pow once more, with whatever lies
// past the vectors, and write that result past them too (the plain build does
// not see it in the results).  This program's pow is the C library's, counted.
// Each copy of the library as built, and the four-lane form at -O2, where a
// fault of the lane loop is not compiled away.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "internal/probes.h"
#include "rates/isa_copies.h"

namespace bbn::test {
void scaled_pows_at_o2(int n, const double *R, const double *F, const double *y, double *out);
}  // namespace bbn::test

namespace {

std::vector<std::pair<double, double>> *recorded_calls = nullptr;

}  // namespace

extern "C" double pow(double x, double y) {
    using Pow = double (*)(double, double);
    static const Pow c_library_pow = reinterpret_cast<Pow>(dlsym(RTLD_NEXT, "pow"));
    if (recorded_calls != nullptr) recorded_calls->emplace_back(x, y);
    return c_library_pow(x, y);
}

namespace {

using ScaledPows = void (*)(int n, const double *R, const double *F, const double *y, double *out);

struct Form {
    std::string name;
    bool (*runs_here)();
    ScaledPows scaled_pows;
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class PowEdgeCalls : public testing::TestWithParam<Form> {
  protected:
    void SetUp() override {
        if (!GetParam().runs_here())
            GTEST_SKIP() << "this processor cannot run " << GetParam().name;
    }
};

// n elements (two groups of four and a scalar rest at n = 11), the lanes in
// `slow` of each group outside the fast path (F above 16, each pair its own),
// the others inside it.
TEST_P(PowEdgeCalls, OneCallPerSlowElementWithItsArguments) {
    for (const int n : {4, 11}) {
        for (int slow = 0; slow < 16; ++slow) {
            std::vector<double> R(n), F(n), y(n), out(n, 0.0);
            std::vector<std::pair<double, double>> want_calls;
            for (int i = 0; i < n; ++i) {
                R[i] = 1.0 + 0.125 * i;
                y[i] = 0.75 + 0.0625 * i;
                const bool edge = i >= n / 4 * 4 ? i % 2 == 0 : (slow >> (i % 4) & 1) != 0;
                F[i] = edge ? 20.0 + i : 1.5 + 0.25 * i;
                if (edge) want_calls.emplace_back(F[i], y[i]);
            }
            std::vector<std::pair<double, double>> calls;
            recorded_calls = &calls;
            GetParam().scaled_pows(n, R.data(), F.data(), y.data(), out.data());
            recorded_calls = nullptr;

            ASSERT_EQ(calls.size(), want_calls.size()) << "n = " << n << ", slow lanes " << slow;
            for (std::size_t c = 0; c < calls.size(); ++c) {
                EXPECT_TRUE(same_bits(calls[c].first, want_calls[c].first) &&
                            same_bits(calls[c].second, want_calls[c].second))
                    << "n = " << n << ", slow lanes " << slow << ": call " << c << " pow("
                    << calls[c].first << ", " << calls[c].second << "), want pow("
                    << want_calls[c].first << ", " << want_calls[c].second << ")";
            }
            for (int i = 0; i < n; ++i) {
                if (F[i] > 16.0) {
                    EXPECT_TRUE(same_bits(out[i], R[i] * std::pow(F[i], y[i])))
                        << "n = " << n << ", slow lanes " << slow << ", element " << i;
                } else {
                    EXPECT_GT(out[i], R[i]) << "n = " << n << ", element " << i;
                }
            }
        }
    }
}

bool runs_everywhere() { return true; }

std::vector<Form> every_form() {
    std::vector<Form> forms;
    for (std::size_t c = 0; c < bbn::isa_copy_count; ++c) {
        const bbn::IsaCopy &copy = bbn::isa_copies[c];
        forms.push_back(
            {copy.name, copy.runs_here, bbn::probes::probes_named(copy.name).scaled_powers});
    }
    forms.push_back({"portable_at_O2", runs_everywhere, bbn::test::scaled_pows_at_o2});
    return forms;
}

INSTANTIATE_TEST_SUITE_P(EveryForm, PowEdgeCalls, testing::ValuesIn(every_form()),
                         [](const testing::TestParamInfo<Form> &form) { return form.param.name; });

}  // namespace
