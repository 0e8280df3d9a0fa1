// SPDX-License-Identifier: BSD-3-Clause
// What a cursor is for: along a walk, each lookup is answered by the row the
// cursor holds for that column or by a neighbour of it, and the bisection
// runs only where the walk starts or jumps.  The results are the stateless
// ones (tests/cosmo_cursor_test.cpp); here the searches are counted.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates/cosmo.h"
#include "cosmo/table.h"
#include "cosmo_files.h"

namespace {

namespace cosmo = bbn::cosmo;

constexpr int rows = 400;

// rows rows, time 1..1e6 s log-spaced and T = 1000/sqrt(t): the time column
// ascends, the temperature column descends; the last column rises in steps
// of two equal values after its first.
std::string table_text() {
    std::string text;
    char line[256];
    for (int i = 0; i < rows; ++i) {
        const double t = std::pow(1e6, i / (rows - 1.0)), T = 1000.0 / std::sqrt(t);
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %d\n", t, T, -0.5 * T / t,
                      0.7 * T, 1e-20 * T * T, 1 + (i + 1) / 2);
        text += line;
    }
    return text;
}

// Two points a row, at a row's value and between it and the next, from the
// first row to the last but one.
std::vector<double> walk(int column) {
    std::vector<double> x;
    for (int i = 0; i + 1 < rows; ++i) {
        const double a = cosmo_data[column][i], b = cosmo_data[column][i + 1];
        x.push_back(a);
        x.push_back(std::sqrt(a * b));
    }
    return x;
}

class CursorWalk : public testing::Test {
  protected:
    void SetUp() override {
        bbn::Diagnostic d;
        ASSERT_EQ(cosmo::load(folder_.write("walk.dat", table_text()).c_str(), &d), 0) << d.text;
        cosmo::lookup_counts = {};
    }
    void TearDown() override { cosmo::release(); }

    // Looks x up in column xcol through the cursor; the status.
    static int lookup(cosmo_cursor *cursor, int xcol, double x) {
        bbn::Diagnostic d;
        double y = 0.0;
        return cosmo::interpolate(cursor, xcol, COL_RATE, x, &y, &d);
    }

  private:
    bbn::test::TableFolder folder_;
};

// One cursor walks forwards in time and, turn about, backwards in the
// temperature column (T rising), so the two columns' rows differ: each
// column's first lookup searches, every later one is near its own row.
TEST_F(CursorWalk, SearchesOnlyWhereEachColumnStarts) {
    const std::vector<double> times = walk(COL_TIME);
    std::vector<double> temperatures = walk(COL_TEMPERATURE);
    temperatures.assign(temperatures.rbegin(), temperatures.rend());
    cosmo_cursor cursor{};
    for (std::size_t k = 0; k < times.size(); ++k) {
        ASSERT_EQ(lookup(&cursor, COL_TIME, times[k]), 0) << k;
        ASSERT_EQ(lookup(&cursor, COL_TEMPERATURE, temperatures[k]), 0) << k;
    }
    EXPECT_EQ(cosmo::lookup_counts.bisections, 2);
    EXPECT_EQ(cosmo::lookup_counts.near, static_cast<long>(2 * times.size()) - 2);
}

// A jump searches once, and the walk goes on near the row it found; a host's
// own table in the globals is searched every time, as is a column that is
// not strictly monotone.
TEST_F(CursorWalk, SearchesWhereTheWalkJumpsOrTheTableIsNotTheLoadersOwn) {
    const std::vector<double> times = walk(COL_TIME);
    cosmo_cursor cursor{};
    ASSERT_EQ(lookup(&cursor, COL_TIME, times[10]), 0);
    ASSERT_EQ(lookup(&cursor, COL_TIME, times[11]), 0);
    ASSERT_EQ(lookup(&cursor, COL_TIME, times[500]), 0);
    ASSERT_EQ(lookup(&cursor, COL_TIME, times[501]), 0);
    EXPECT_EQ(cosmo::lookup_counts.bisections, 2);
    EXPECT_EQ(cosmo::lookup_counts.near, 2);

    cosmo::lookup_counts = {};
    cosmo_cursor steps{};
    const double *eta = cosmo_data[COL_NB_ETA];
    EXPECT_EQ(lookup(&steps, COL_NB_ETA, 0.5 * (eta[20] + eta[21])), 0);
    EXPECT_EQ(lookup(&steps, COL_NB_ETA, 0.25 * eta[20] + 0.75 * eta[21]), 0);
    EXPECT_EQ(cosmo::lookup_counts.bisections, 2);

    double *own[6];
    std::vector<std::vector<double>> copy(6);
    for (int c = 0; c < 6; ++c) {
        copy[c].assign(cosmo_data[c], cosmo_data[c] + rows);
        own[c] = copy[c].data();
    }
    double **loaders = cosmo_data;
    cosmo_data = own;
    cosmo::lookup_counts = {};
    cosmo_cursor host{};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(lookup(&host, COL_TIME, times[k]), 0);
    cosmo_data = loaders;
    EXPECT_EQ(cosmo::lookup_counts.bisections, 4);
    EXPECT_EQ(cosmo::lookup_counts.near, 0);
}

// Every column of the loaded table, the last one too, is walked near the
// cursor's row once it is strictly monotone: here all six are (the last
// column counts the rows).
TEST(CursorWalkEveryColumn, EachStrictlyMonotoneColumnSearchesOnce) {
    std::string text;
    char line[256];
    for (int i = 0; i < rows; ++i) {
        const double t = std::pow(1e6, i / (rows - 1.0)), T = 1000.0 / std::sqrt(t);
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %d\n", t, T, -0.5 * T / t,
                      0.7 * T, 1e-20 * T * T, i + 1);
        text += line;
    }
    bbn::test::TableFolder folder;
    bbn::Diagnostic d;
    ASSERT_EQ(cosmo::load(folder.write("strict.dat", text).c_str(), &d), 0) << d.text;
    for (int column = 0; column < 6; ++column) {
        cosmo::lookup_counts = {};
        cosmo_cursor cursor{};
        std::vector<double> x;  // each row's value and the midpoint to the next
        for (int i = 0; i + 1 < rows; ++i) {
            x.push_back(cosmo_data[column][i]);
            x.push_back(0.5 * (cosmo_data[column][i] + cosmo_data[column][i + 1]));
        }
        for (std::size_t k = 0; k < x.size(); ++k) {
            double y = 0.0;
            ASSERT_EQ(cosmo::interpolate(&cursor, column, COL_RATE, x[k], &y, &d), 0)
                << "column " << column << ", point " << k;
        }
        EXPECT_EQ(cosmo::lookup_counts.bisections, 1) << "column " << column;
        EXPECT_EQ(cosmo::lookup_counts.near, static_cast<long>(x.size()) - 1)
            << "column " << column;
    }
    cosmo::release();
}

}  // namespace
