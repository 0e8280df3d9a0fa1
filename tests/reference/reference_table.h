// SPDX-License-Identifier: BSD-3-Clause
// Reading the reference tables of tests/data/reference/, which
// scripts/reference/rate_references.py evaluates in 50-digit arithmetic.
//
// A table is text: lines starting with '#' are comments, every other line
// one row of white-space separated fields.  Next to most values stands its
// rounding figure c: a bound on the relative error of a double-precision
// evaluation of the same formula, in units of 2^-53.  It is about the number
// of roundings for a well-conditioned formula and grows with the
// cancellation Σ|term| / |Σ term| where a series cancels, so the tolerance
// c·2^-53 times a small safety factor is tight where the formula is, and no
// tighter than the arithmetic allows where it is not.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bbn::test {

struct ReferenceRow {
    std::vector<std::string> fields;
    double number(std::size_t k) const { return std::strtod(fields.at(k).c_str(), nullptr); }
    int integer(std::size_t k) const { return std::atoi(fields.at(k).c_str()); }
};

inline std::string reference_path(const std::string &name) {
    return std::string(BBNRATES_TEST_DATA) + "/reference/" + name;
}

// The rows of one table; empty when the file cannot be read.
inline std::vector<ReferenceRow> reference_rows(const std::string &name) {
    std::vector<ReferenceRow> rows;
    std::ifstream in(reference_path(name));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ReferenceRow row;
        for (std::string w; words >> w;) row.fields.push_back(w);
        rows.push_back(row);
    }
    return rows;
}

// Safety factor over the rounding bound: the bound assumes the evaluation
// order of the script; the library may round differently, in the same
// number of operations.
constexpr double rounding_safety = 4.0;
constexpr double rounding_unit = 0x1p-53;

inline double rounding_tolerance(double figure) {
    return rounding_safety * figure * rounding_unit + rounding_unit;
}

// |got/want - 1| in units of the tolerance of `figure`; a zero `want`
// (a clamped rate) accepts only an exact zero.
inline double misfit(double got, double want, double figure) {
    if (want == 0.0) return got == 0.0 ? 0.0 : HUGE_VAL;
    return std::fabs(got / want - 1.0) / rounding_tolerance(figure);
}

}  // namespace bbn::test
