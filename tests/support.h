// Small helpers shared by the unit tests.
#pragma once

#include <array>
#include <cmath>

#include "bbnrates/util.h"

namespace bbn::test {

using Vector = std::array<double, RATE_SLOTS>;

// A value no function writes, to show which entries were left alone.
constexpr double fill_value = -12345.678;

inline Vector filled(double value = fill_value) {
    Vector v;
    v.fill(value);
    return v;
}

// |a/b - 1|, or |a| when b is 0.
inline double rel(double a, double b) { return b == 0.0 ? std::fabs(a) : std::fabs(a / b - 1.0); }

}  // namespace bbn::test
