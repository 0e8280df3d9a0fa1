// SPDX-License-Identifier: BSD-3-Clause
// Rates drawn between and beyond their variants: with R the central rate
// and F_hi, F_lo the factors the high and low variants apply,
//
//   sampled(R, q) = R·F_hi^q  (q > 0),   R·F_lo^(-q)  (q < 0),   R  (q = 0),
//
// NaN for a NaN q.  q = +1 and -1 give the variants' products exactly (the
// factor itself, not a power of it), q = 0 the central rate; a log-normal
// draw of the rate is q ~ N(0, 1).
//
// The factor is base^exponent, base F_hi or F_lo by the sign of q and
// exponent |q|.  The nuclear rates take R·base^exponent from the library's
// pow (math/pow.h, within 1.5 ulp of the exact product), all slots together
// (evaluate.cpp); the decays and the neutron-proton rates from its general
// pow (bbn::pow, within 1 ulp of the exact power).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "bbnrates/util.h"
#include "math/isa.h"
#include "math/pow.h"

namespace bbn {
inline namespace BBN_ISA {

// The deviates q of a sampled call, read whole before its output is
// written: q itself, or, where q shares memory with an output vector (the
// caller's q is that vector, say), the copy made into `copy` first.
inline const double *deviates_apart_from(const double *q,
                                         std::initializer_list<const double *> outputs,
                                         double (&copy)[RATE_SLOTS]) {
    constexpr std::uintptr_t bytes = RATE_SLOTS * sizeof(double);
    const auto at = reinterpret_cast<std::uintptr_t>(q);
    for (const double *output : outputs) {
        const auto out = reinterpret_cast<std::uintptr_t>(output);
        if (at < out + bytes && out < at + bytes) {
            std::copy(q, q + RATE_SLOTS, copy);
            return copy;
        }
    }
    return q;
}

// The factor of q with the library's general pow.
inline double sampled_factor(double q, double high, double low) {
    if (q > 0.0) return q == 1.0 ? high : bbn::pow(high, q);
    if (q < 0.0) return q == -1.0 ? low : bbn::pow(low, -q);
    return q == 0.0 ? 1.0 : q;  // q is NaN here
}

}  // namespace BBN_ISA
}  // namespace bbn
