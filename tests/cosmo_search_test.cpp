// SPDX-License-Identifier: BSD-3-Clause
// find_index against the bisection written out step by step, on columns
// with runs of equal values, in both directions, at every kind of x.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"

namespace {

// Compares find_index with a plain bisection on random columns that rise or fall by whole steps.
// In a strictly monotonic column the answer is the row that brackets x with its successor, the
// last row for x at or past the end, and -1 before the start or at NaN. One row gives -1, because
// the direction comes from the first pair; an equal pair counts as descending.
int reference(const double *column, int rows, double x) {
    if (rows <= 1) return -1;
    const bool descending = !(column[1] > column[0]);
    const int last = rows - 1;
    int low = 0, high = last;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const double v = column[middle];
        if (!(descending ? v >= x : x >= v)) {
            high = middle - 1;
            continue;
        }
        if (middle == last) return last;
        if (descending ? x > column[middle + 1] : column[middle + 1] > x) return middle;
        if (descending ? v > x : x > v) {
            low = middle + 1;
        } else {
            // Here x equals v but the next value does not close the bracket. In {0, 1, 1, 2}, x =
            // 1 goes left at index 1, then right at index 0, and ends as -1.
            high = middle - 1;
        }
    }
    return -1;
}

TEST(FindIndex, SameAsTheStepByStepBisection) {
    std::mt19937 gen(11);
    const double nan_ = std::numeric_limits<double>::quiet_NaN();
    for (int trial = 0; trial < 3000; ++trial) {
        const int rows = 1 + static_cast<int>(gen() % 40);
        std::vector<double> column(rows);
        double v = static_cast<double>(gen() % 5);
        const bool descending = gen() % 2;
        for (double &c : column) {
            c = v;
            if (gen() % 3) v += descending ? -1.0 : 1.0;  // runs of equal values
        }
        // Column values stay within -39 to 43, so x and -x together reach past both ends and hit
        // values and midpoints exactly.
        for (double x = -3.0; x <= 45.0; x += 0.5) {
            for (double y : {x, -x}) {
                ASSERT_EQ(find_index(column.data(), rows, y), reference(column.data(), rows, y))
                    << "trial " << trial << " x " << y;
            }
        }
        ASSERT_EQ(find_index(column.data(), rows, nan_), -1);
    }
}

}  // namespace
