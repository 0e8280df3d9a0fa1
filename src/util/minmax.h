// SPDX-License-Identifier: BSD-3-Clause
// The comparisons behind the exported max and min, inline for the rate code.
// larger(lhs, rhs) is rhs only when rhs > lhs: NaN in either argument or equal
// arguments give lhs, so larger(0.0, v) is +0 for negative, -0 and NaN v.
#pragma once

namespace bbn {

constexpr double larger(double lhs, double rhs) { return rhs > lhs ? rhs : lhs; }
constexpr double smaller(double lhs, double rhs) { return lhs < rhs ? lhs : rhs; }

}  // namespace bbn
