// SPDX-License-Identifier: BSD-3-Clause
// Small helpers shared by the unit tests.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "bbnrates/rates.h"
#include "bbnrates/util.h"
#include "nuclear/fits.h"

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

// The default low factor |1 - 0.9|, 0.09999999999999998.
constexpr double tenth = 1.0 - 0.9;

// The nuclear rates of the three variants at one temperature.
struct Variants {
    Vector central, high, low;
};

inline Variants rates_at(double T9) {
    Variants v{filled(), filled(), filled()};
    rate_all(0, v.central.data(), T9);
    rate_all(1, v.high.data(), T9);
    rate_all(2, v.low.data(), T9);
    return v;
}

// The neighbouring doubles of a threshold.
inline double below(double x) { return std::nextafter(x, 0.0); }
inline double above(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }

// A log sweep of `points` temperatures from 1e-4 to 1e3, then the slots'
// thresholds, each with its neighbouring doubles.
inline std::vector<double> threshold_sweep(int points) {
    std::vector<double> t;
    for (int i = 0; i < points; ++i) t.push_back(1e-4 * std::pow(1e7, i / (points - 1.0)));
    for (double x : {0.8, 1.21, 1.5, 2.0, 2.5, 4.0, 5.0, 10.0, 100.0, 0.1, 0.15, 0.25}) {
        t.insert(t.end(), {below(x), x, above(x)});
    }
    return t;
}

}  // namespace bbn::test

// The names the slot tests use unqualified (using namespace
// bbn::test::slot_names).
namespace bbn::test::slot_names {
using bbn::nuclear::high_factor;
using bbn::nuclear::low_factor;
using bbn::test::above;
using bbn::test::below;
using bbn::test::filled;
using bbn::test::rates_at;
using bbn::test::rel;
using bbn::test::tenth;
using bbn::test::Variants;
using bbn::test::Vector;
}  // namespace bbn::test::slot_names
