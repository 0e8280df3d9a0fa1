// SPDX-License-Identifier: BSD-3-Clause
// Interpolation on a long table brackets every x in the row find_index
// finds, in an ascending and in a descending column: at each row value, its
// neighbouring doubles, the midpoints, both ends, beyond them and at NaN.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "cosmo_files.h"

namespace {

// What interp_cosmo_data must give, from find_index and the power law.
int expected(int xcol, int ycol, double x, double *y) {
    const double *xs = cosmo_data[xcol], *ys = cosmo_data[ycol];
    const int i = find_index(xs, COSMO_ROWS, x);
    if (i < 0) return 84;
    if (i >= COSMO_ROWS - 1) return 85;
    double y0 = ys[i], y1 = ys[i + 1], sign = 1.0;
    if (y0 < 0 && y1 < 0) {
        y0 = -y0;
        y1 = -y1;
        sign = -1.0;
    }
    *y = sign * y1 * std::pow(x / xs[i + 1], std::log(y1 / y0) / std::log(xs[i + 1] / xs[i]));
    return 0;
}

TEST(Interpolation, LongTableFollowsFindIndexInBothDirections) {
    bbn::test::TableFolder folder;
    std::string text;
    const int rows = 777;
    for (int i = 0; i < rows; ++i) {
        const double t = std::pow(10.0, -2.0 + 6.0 * i / (rows - 1));
        const double T = 1e4 / std::sqrt(t);
        text +=
            std::to_string(t) + " " + std::to_string(T) + " " + std::to_string(-T / t) + " 1 1 1\n";
    }
    ASSERT_EQ(load_cosmo_data_checked(folder.write("strict.dat", text).c_str(), nullptr, 0), 0);

    for (int xcol : {COL_TIME, COL_TEMPERATURE}) {
        std::vector<double> xs;
        const double *column = cosmo_data[xcol];
        for (int i = 0; i < COSMO_ROWS; ++i) {
            xs.push_back(column[i]);
            xs.push_back(std::nextafter(column[i], 0.0));
            xs.push_back(std::nextafter(column[i], INFINITY));
            if (i + 1 < COSMO_ROWS) xs.push_back(0.5 * (column[i] + column[i + 1]));
        }
        xs.push_back(0.0);
        xs.push_back(1e300);
        xs.push_back(std::numeric_limits<double>::quiet_NaN());
        const int ycol = xcol == COL_TIME ? COL_DTDT : COL_TIME;
        for (double x : xs) {
            double want = 0.0, got = 0.0;
            const int status = expected(xcol, ycol, x, &want);
            ASSERT_EQ(interp_cosmo_data_checked(xcol, ycol, x, &got, nullptr, 0), status)
                << "column " << xcol << " x " << x;
            if (status == 0) {
                ASSERT_EQ(got, want) << "column " << xcol << " x " << x;
            }
        }
    }
    free_cosmo_data();
}

}  // namespace
