// SPDX-License-Identifier: BSD-3-Clause
// Polynomials and series over a type V of math/lanes.h: one summation
// order for every series of the rate fits.
#pragma once

#include <array>
#include <cstddef>

#include "math/isa.h"
#include "math/lanes.h"

namespace bbn {
inline namespace BBN_ISA {

// Σ c[k]·x^k as two Horner chains in x², the even and the odd powers,
//   Σ c[2j]·(x²)^j + x·Σ c[2j+1]·(x²)^j,
// the one summation order of every series and polynomial of the fits (two
// chains of half the length keep long series from stalling on their own
// latency).  A series in powers of T9^(1/3) is series(p.t13, c), in powers
// of T9^(1/2) series(p.t12, c).  Every series has two terms at least (a
// constant is no series).
template <class V, std::size_t N>
BBN_INLINE V series(V x, const std::array<double, N> &c) {
    static_assert(N >= 2);
    const V x2 = x * x;
    constexpr std::size_t top_even = (N - 1) & ~std::size_t{1};
    constexpr std::size_t top_odd = (N - 2) | std::size_t{1};
    static_assert(top_even < N && top_odd < N && (top_even + 1 == N || top_odd + 1 == N),
                  "the two chains start at the last two coefficients");
    V even = lanes<V>(c[top_even]);
    for (std::size_t k = top_even; k >= 2; k -= 2) even = even * x2 + c[k - 2];
    V odd = lanes<V>(c[top_odd]);
    for (std::size_t k = top_odd; k >= 3; k -= 2) odd = odd * x2 + c[k - 2];
    return even + x * odd;
}

}  // namespace BBN_ISA
}  // namespace bbn
