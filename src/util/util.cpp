// SPDX-License-Identifier: BSD-3-Clause
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bbnrates/util.h"
#include "util/diagnostic.h"
#include "util/export.h"
#include "util/minmax.h"

extern "C" {

BBN_EXPORT const char *ERROR = "ERROR  :";
BBN_EXPORT const char *INFO = "INFO   :";
BBN_EXPORT extern const bool use_color = false;

// The parentheses keep a host's max and min macros out.
// clang-format off
BBN_EXPORT double (max)(double lhs, double rhs) { return bbn::larger(lhs, rhs); }
BBN_EXPORT double (min)(double lhs, double rhs) { return bbn::smaller(lhs, rhs); }
// clang-format on

// n! = (n-3)! * (n-2) * (n-1) * n for n >= 5, the factors applied in that
// order; the descent by threes ends in the table of 0!..4!.  It is climbed
// back up in a loop, which gives the same products as the recursion.
// 171! exceeds the largest double, so the product is +inf from there on and
// is not formed (nor its loop counter, which would overflow near INT_MAX).
BBN_EXPORT double factorial(int n) {
    static constexpr double table[] = {1.0, 1.0, 2.0, 6.0, 24.0};
    constexpr int first_overflowing = 171;
    if (n < 0) return NAN;
    if (n >= first_overflowing) return HUGE_VAL;
    int m = (n - 2) % 3 + 2;  // where the descent from n ends: n itself below 5, else 2, 3 or 4
    double result = table[m];
    for (m += 3; m <= n; m += 3) {
        result = result * static_cast<double>(m - 2) * static_cast<double>(m - 1) *
                 static_cast<double>(m);
    }
    return result;
}

BBN_EXPORT char *join_strings(const char *s1, const char *s2) {
    const std::size_t n1 = std::strlen(s1);
    const std::size_t n2 = std::strlen(s2);
    char *joined = static_cast<char *>(std::malloc(n1 + n2 + 1));
    if (joined == nullptr) return nullptr;
    std::memcpy(joined, s1, n1);
    std::memcpy(joined + n1, s2, n2 + 1);
    return joined;
}

}  // extern "C"

namespace bbn {

void die(const Diagnostic &d) {
    std::fputs(d.text, stderr);
    std::exit(d.code);
}

}  // namespace bbn
