// SPDX-License-Identifier: BSD-3-Clause
// e^x - 1 for the freeze-out's relaxation, within 1 ulp of the exact value,
// with the same operations on every machine:
//
//   |x| < 1/4:   x + x²·(1/2 + x/6 + ... + x^14/16!)   (Taylor, truncated
//                below 2^-82 of the value; x itself is exact, the rest is
//                at most an eighth of it)
//   otherwise:   s + s·q - 1 from the reduction of the library's exp
//                (math/exp.h: e^x = s·(1 + q)), with s - 1 as an exact
//                two-sum, so that only the last addition rounds noticeably
//
// Below -40 the value is -1 to the nearest double, above 708 it is e^x.
#pragma once

#include <cstdint>

#include "math/exp.h"
#include "math/isa.h"
#include "math/log.h"

namespace bbn {
inline namespace BBN_ISA {

inline double expm1(double x) {
    using namespace exp_detail;
    if (!(x == x)) return x + x;
    if (x > core_limit) return bbn::exp(x);
    if (x < -40.0) return -1.0;
    if (x > -0.25 && x < 0.25) {
        // 1/n! exactly rounded: n! < 2^53 for n <= 18.
        constexpr double c[] = {1.0 / 2,
                                1.0 / 6,
                                1.0 / 24,
                                1.0 / 120,
                                1.0 / 720,
                                1.0 / 5040,
                                1.0 / 40320,
                                1.0 / 362880,
                                1.0 / 3628800,
                                1.0 / 39916800,
                                1.0 / 479001600,
                                1.0 / 6227020800,
                                1.0 / 87178291200,
                                1.0 / 1307674368000,
                                1.0 / 20922789888000};
        double p = c[14];
        for (int n = 13; n >= 0; --n) p = c[n] + x * p;
        return x + x * x * p;
    }
    double q;
    const double s = double_of(reduce<double, std::uint64_t>(x, q));
    double a, b;
    log_detail::two_sum(s, -1.0, a, b);
    return a + (b + s * q);
}

}  // namespace BBN_ISA
}  // namespace bbn
