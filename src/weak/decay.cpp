// SPDX-License-Identifier: BSD-3-Clause
// The constant decay rates of slots 2..11 (inverse seconds).  Each variant
// value is one product of the central value and the variant's factor; the
// low factor 0.09999999999999998 is the double of 1 - 0.9.
#include "bbnrates/rates.h"
#include "util/export.h"
#include "weak/sampling.h"
#include "weak/weak.h"

namespace bbn::weak {

constexpr double up = 10.0;
constexpr double down = 0.09999999999999998;

// clang-format off
const Decay decay_table[10] = {
    {1.78141141239e-09, 1.005, 0.995},  // slot 2
    {0.827, up, down},                  // slot 3
    {34.3, up, down},                   // slot 4
    {3.834e-12, up, down},              // slot 5
    {0.9, up, down},                    // slot 6
    {0.0005668, up, down},              // slot 7
    {63.01, up, down},                  // slot 8
    {0.001159, up, down},               // slot 9
    {0.0098171, up, down},              // slot 10
    {0.0056704, up, down},              // slot 11
};
// clang-format on

}  // namespace bbn::weak

extern "C" BBN_EXPORT void rate_weak(int variant, double *vec) {
    for (int k = 0; k < 10; ++k) {
        const bbn::weak::Decay &d = bbn::weak::decay_table[k];
        vec[2 + k] = variant == 1   ? d.central * d.high_factor
                     : variant == 2 ? d.central * d.low_factor
                                    : d.central;
    }
}

extern "C" BBN_EXPORT void rate_weak_sampled(const double *q, double *vec) {
    double copy[RATE_SLOTS];
    q = bbn::deviates_apart_from(q, {vec}, copy);
    for (int k = 0; k < 10; ++k) {
        const bbn::weak::Decay &d = bbn::weak::decay_table[k];
        const double factor = bbn::sampled_factor(q[2 + k], d.high_factor, d.low_factor);
        vec[2 + k] = d.central * factor;
    }
}
