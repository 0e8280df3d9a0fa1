// SPDX-License-Identifier: BSD-3-Clause
// Searching and interpolating the thermal-history table: the sort order and
// the bisection on plain columns, the power law through the bracketing rows,
// the accessors and their forwards, and the failures with their messages.
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "bbnrates.h"
#include "cosmo_files.h"

namespace {

using testing::Eq;
using testing::ExitedWithCode;

// Checks the table search and the interpolation built on it, first on plain vectors and then
// through the global cosmo_data. The FourRows tests load a small file before each test and free it
// afterwards, so a test may overwrite columns in place. A failed lookup ends the process, so
// failures run in a child process through EXPECT_EXIT, which compares the exit code and the whole
// of standard error with the text that message() and out_of_range() build.
const double nan_ = std::numeric_limits<double>::quiet_NaN();

std::string message(const std::string &text) { return "ERROR  : " + text + "\n"; }
const std::string not_loaded = message("Cannot perform interpolation: data not initialized.");
const std::string not_bracketed =
    message("Could not find i such that x is between x[i] and x[i+1]");
// The text for exit code 84, with x to three decimals in exponent form: 0.5 appears as 5.000e-01.
std::string out_of_range(double x) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "Cannot perform interpolation: index out of range for x = %.3e.", x);
    return message(text);
}

TEST(DetermineSortOrder, AscendingOnlyWhenTheSecondValueIsLarger) {
    struct Case {
        std::vector<double> column;
        int order;
    };
    // The result is 0 for ascending and 1 for anything else, judged by the first two values alone:
    // 3, 4, 1, 0 gives 0 although it falls later. A comparison with NaN is false, so a NaN in
    // either place gives 1.
    const Case cases[] = {
        {{1, 2}, 0},          {{2, 1}, 1},          {{1, 1}, 1},
        {{nan_, 1}, 1},       {{1, nan_}, 1},       {{1, 1, 2, 3}, 1},
        {{5, 4, 3, 2, 1}, 1}, {{1, 2, 3, 4, 5}, 0}, {{3, 4, 1, 0}, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(determine_sort_order(c.column.data(), static_cast<int>(c.column.size())), c.order)
            << c.column[0] << ", " << c.column[1];
    }
    // Fewer than two rows: nothing is read.
    EXPECT_EQ(determine_sort_order(nullptr, 0), 0);
    const double one = 7.0;
    EXPECT_EQ(determine_sort_order(&one, 1), 0);
}

TEST(FindIndex, BracketsInAscendingAndDescendingColumns) {
    struct Case {
        std::vector<double> column;
        double x;
        int index;
    };
    const std::vector<double> up = {1, 2, 3, 4, 5}, down = {5, 4, 3, 2, 1};
    // The index i is the row at or before x in the column's own direction: in 1 to 5, x = 2.5
    // gives 1 and x = 2 gives 1 as well. Before the first row, or for NaN, it is -1; at or past
    // the last row it is the last index, 4 here, which has no row after it to form a bracket.
    const Case cases[] = {
        {up, 0.5, -1},
        {up, 1, 0},
        {up, 2.5, 1},
        {up, 2, 1},
        {up, 4.999, 3},
        {up, 5, 4},
        {up, 5.5, 4},
        {up, nan_, -1},
        {down, 5.5, -1},
        {down, 5, 0},
        {down, 4.5, 0},
        {down, 2, 3},
        {down, 1.5, 3},
        {down, 1, 4},
        {down, 0.5, 4},
        {down, nan_, -1},
        {{1, 2}, 1, 0},
        {{1, 2}, 1.5, 0},
        {{1, 2}, 2, 1},
        {{2, 1}, 1.5, 0},
        // Equal neighbours: the search can miss an x inside the range.
        {{1, 2, 2, 3}, 2, -1},
        {{1, 2, 2, 3}, 2.5, 2},
        {{1, 2, 2, 3}, 1.5, 0},
        // 1, 1, 2, 3 counts as descending.
        {{1, 1, 2, 3}, 1, -1},
        {{1, 1, 2, 3}, 2.5, -1},
        {{1, 1, 2, 3}, 9, -1},
        {{1, 1, 2, 3}, 0.5, 3},
        {{1, 1, 2, 3}, -7, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(find_index(c.column.data(), static_cast<int>(c.column.size()), c.x), c.index)
            << "x = " << c.x << " in a column from " << c.column.front() << " to "
            << c.column.back();
    }
}

TEST(FindIndex, FewerThanTwoRowsGiveMinusOneWithoutReading) {
    // A null column would crash on the first read, so these calls also show that the row count is
    // tested first, a negative one included.
    EXPECT_EQ(find_index(nullptr, 0, 1.0), -1);
    EXPECT_EQ(find_index(nullptr, -3, 1.0), -1);
    const double one = 1.0;
    EXPECT_EQ(find_index(&one, 1, 1.0), -1);
}

TEST(FindIndex, EveryRowOfALongColumnIsItsOwnBracket) {
    std::vector<double> up(1000), down(1000);
    for (int i = 0; i < 1000; ++i) {
        // Ten even steps to each power of two, strictly rising: row 9 is 1.9, row 10 is 2.0 and
        // row 11 is 2.2. The negated copy falls strictly, so both search directions see the same
        // brackets.
        up[i] = std::ldexp(1.0 + (i % 10) / 10.0, i / 10);
        down[i] = -up[i];
    }
    // Stops at row 998, because the midpoint needs a row after i.
    for (int i = 0; i < 999; ++i) {
        const double inside = 0.5 * (up[i] + up[i + 1]);
        EXPECT_EQ(find_index(up.data(), 1000, up[i]), i);
        EXPECT_EQ(find_index(up.data(), 1000, inside), i);
        EXPECT_EQ(find_index(down.data(), 1000, down[i]), i);
        EXPECT_EQ(find_index(down.data(), 1000, -inside), i);
    }
}

TEST(Interpolation, WithoutATableFailsWithCode83) {
    // The table is global to the process, so one left behind by another test would make these
    // lookups succeed or fail differently.
    ASSERT_FALSE(cosmo_data_loaded);
    EXPECT_EXIT(temperature(3), ExitedWithCode(83), Eq(not_loaded));
    EXPECT_EXIT(bdf_time(3), ExitedWithCode(83), Eq(not_loaded));
    EXPECT_EXIT(bdf_nb_eta(3), ExitedWithCode(83), Eq(not_loaded));
    // The load state is tested before the column indices.
    EXPECT_EXIT(interp_cosmo_data(-1, 9, 3), ExitedWithCode(83), Eq(not_loaded));
}

// The table of four rows whose time column is 1, 2, 4, 8 and whose
// temperature column is 10, 5, 2.5, 1.25 (from 10000 ... 1250 in the file);
// dT/dt is set to -3, -2, -1, -0.5 in the table's units.
class FourRows : public testing::Test {
  protected:
    void SetUp() override {
        load_cosmo_data(BBNRATES_TEST_DATA "/cosmo_four_rows.dat");
        // A fatal failure in SetUp() keeps the test body from running, so the writes below and in
        // the tests stay within four rows.
        ASSERT_EQ(COSMO_ROWS, 4);
        const double dTdt_values[] = {-3, -2, -1, -0.5};
        // Written after the load, so the loader's unit factor is not applied and the tests can
        // count on these exact numbers.
        for (int i = 0; i < 4; ++i) cosmo_data[COL_DTDT][i] = dTdt_values[i];
    }
    void TearDown() override { free_cosmo_data(); }
};

// The library's exported time(), which this file's <time.h> hides.
double library_time(double x) {
    // The lookup runs once, on the first call, and the handle stays open because the function
    // pointer is needed for later calls. For a library that is already loaded, dlopen() returns
    // the same copy, so time() sees the table the test has loaded.
    static auto fn = [] {
        void *lib = dlopen(BBNRATES_LIBRARY_FILE, RTLD_NOW);
        return reinterpret_cast<double (*)(double)>(lib ? dlsym(lib, "time") : nullptr);
    }();
    if (fn == nullptr) {
        ADD_FAILURE() << "time() not found in the library";
        return nan_;
    }
    return fn(x);
}

// |a/b - 1| within a few units in the last place.
void expect_close(double a, double b, const char *what) {
    // The ratio may be one step of 2.2e-16 above 1 or three steps of 1.1e-16 below it. It suits
    // values of any size and two negative ones, but b must not be zero; a NaN fails the
    // comparison.
    EXPECT_LE(std::fabs(a / b - 1.0), 4e-16) << what << ": " << a << " vs " << b;
}

TEST_F(FourRows, LoadedColumnsHoldTheWorkedTable) {
    const double times[] = {1, 2, 4, 8}, temperatures[] = {10, 5, 2.5, 1.25};
    // Exact equality, since the worked results further down start from these numbers.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cosmo_data[COL_TIME][i], times[i]);
        EXPECT_EQ(cosmo_data[COL_TEMPERATURE][i], temperatures[i]);
    }
}

TEST_F(FourRows, AccessorsFollowThePowerLawThroughTheUpperRow) {
    struct Case {
        const char *what;
        double (*accessor)(double);
        // A second entry point that must give exactly the accessor's value; dTdt is listed as its
        // own.
        double (*forward)(double);
        double x, expected;
    };
    // With rows (x0, y0) and (x1, y1) around x, the result is y1 * (x/x1)^p, where p = ln(y1/y0) /
    // ln(x1/x0). Time times temperature is 10 in every row, so p is -1 both ways and the results
    // are simply 10/x: temperature(6) is 10/6, and time(6) the same. For dTdt(1) the rows hold -3
    // and -2, p is about -0.585, and -2 * (1/2)^p gives back -3.
    const Case cases[] = {
        // 2.5 * (3/4)^(ln 0.5 / ln 2)
        {"temperature(3)", temperature, bdf_temperature, 3, 10.0 / 3},
        {"temperature(1)", temperature, bdf_temperature, 1, 10},
        {"temperature(2)", temperature, bdf_temperature, 2, 5},
        {"temperature(6)", temperature, bdf_temperature, 6, 1.25 * 8.0 / 6},
        {"time(10)", library_time, bdf_time, 10, 1},
        {"time(6)", library_time, bdf_time, 6, 5.0 / 3},
        {"time(5)", library_time, bdf_time, 5, 2},
        {"neutrino_temperature(3)", neutrino_temperature, bdf_neutrino_temperature, 3, 10.0 / 3},
        // 4e-9 * (3/4)^1
        {"nb_eta_final_ratio(3)", nb_eta_final_ratio, bdf_nb_eta, 3, 3e-9},
        // both values negative: -(1 * (3/4)^-1)
        {"dTdt(3)", dTdt, dTdt, 3, -4.0 / 3},
        {"dTdt(1)", dTdt, dTdt, 1, -3},
        {"dTdt(6)", dTdt, dTdt, 6, -0.5 * 8.0 / 6},
    };
    for (const Case &c : cases) {
        const double y = c.accessor(c.x);
        expect_close(y, c.expected, c.what);
        EXPECT_EQ(c.forward(c.x), y) << c.what << " through its forward";
    }
    // The first column is searched for x and the second supplies the result; the next line swaps
    // them and so searches a descending column.
    EXPECT_EQ(interp_cosmo_data(COL_TIME, COL_TEMPERATURE, 3), temperature(3));
    EXPECT_EQ(interp_cosmo_data(COL_TEMPERATURE, COL_TIME, 6), bdf_time(6));
}

TEST_F(FourRows, ValuesOutsideTheSearchedColumnFail) {
    struct Case {
        const char *what;
        double (*accessor)(double);
        double x;
        int code;
    };
    // The accepted range is half open: the first row works, as temperature(1) shows, while the
    // last has no row after it and ends with 85. Before the first row, and for NaN, the code is
    // 84. Temperature falls down the table, so 11 lies before its first row and 1.2 past its last.
    const Case cases[] = {
        {"temperature at the last time", temperature, 8, 85},
        {"temperature past the last time", temperature, 9, 85},
        {"temperature before the first time", temperature, 0.5, 84},
        {"time at the last temperature", bdf_time, 1.25, 85},
        {"time past the last temperature", bdf_time, 1.2, 85},
        {"time before the first temperature", bdf_time, 11, 84},
        {"dTdt at NaN", dTdt, nan_, 84},
        {"nb_eta at -inf", bdf_nb_eta, -std::numeric_limits<double>::infinity(), 84},
        {"neutrino temperature at +inf", neutrino_temperature,
         std::numeric_limits<double>::infinity(), 85},
    };
    for (const Case &c : cases) {
        EXPECT_EXIT(c.accessor(c.x), ExitedWithCode(c.code),
                    Eq(c.code == 84 ? out_of_range(c.x) : not_bracketed))
            << c.what;
    }
    // Compares the helper with a literal, so the expected texts above do not rest on the helper
    // alone.
    EXPECT_EQ(out_of_range(0.5),
              message("Cannot perform interpolation: index out of range for x = 5.000e-01."));
}

TEST_F(FourRows, NaNFailsWithCode84InEveryColumn) {
    // Each column takes its turn as the searched one, which covers rising columns such as time and
    // falling ones such as temperature.
    for (int xcol = 0; xcol < 6; ++xcol) {
        EXPECT_EXIT(interp_cosmo_data(xcol, COL_TIME, nan_), ExitedWithCode(84),
                    Eq(message("Cannot perform interpolation: index out of range for x = nan.")))
            << xcol;
    }
}

TEST_F(FourRows, ColumnIndexOutsideTheTableFailsWithCode82) {
    // Valid indices run from 0 to 5, so -1 and 6 are the nearest bad values on each side. The
    // message names both indices even when just one of them is wrong.
    const int pairs[][2] = {{-1, 0}, {6, 0}, {0, -1}, {0, 6}, {INT_MIN, INT_MAX}, {7, 7}};
    for (const auto &p : pairs) {
        const std::string expected =
            message("Cannot perform interpolation: column index out of range (xcol = " +
                    std::to_string(p[0]) + ", ycol = " + std::to_string(p[1]) + ").");
        EXPECT_EXIT(interp_cosmo_data(p[0], p[1], 3), ExitedWithCode(82), Eq(expected))
            << p[0] << ", " << p[1];
    }
}

TEST_F(FourRows, OnlyTheSignsAndZerosOfTheValuesShapeTheResult) {
    double *rate = cosmo_data[COL_RATE];
    // A change of sign makes y1/y0 negative, whose logarithm is NaN; the lookup then returns NaN
    // and does not end the process.
    const double opposite[] = {1, -1, 2, -2};
    for (int i = 0; i < 4; ++i) rate[i] = opposite[i];
    EXPECT_TRUE(std::isnan(interp_cosmo_data(COL_TIME, COL_RATE, 1.5)));  // from + to -
    EXPECT_TRUE(std::isnan(interp_cosmo_data(COL_TIME, COL_RATE, 3.0)));  // from - to +

    // y0 = 0: p = +inf, and (x/b)^inf is 0 inside the bracket.
    const double zero_first[] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i) rate[i] = zero_first[i];
    EXPECT_EQ(interp_cosmo_data(COL_TIME, COL_RATE, 1.5), 0.0);
}

TEST_F(FourRows, EqualNeighboursCanLeaveAnInsideValueUnbracketed) {
    const double steps[] = {1, 2, 2, 3};
    for (int i = 0; i < 4; ++i) cosmo_data[COL_RATE][i] = steps[i];
    // The rate column is searched here. The value 2 is in it twice, yet the search returns -1,
    // which is reported as out of range.
    EXPECT_EXIT(interp_cosmo_data(COL_RATE, COL_TIME, 2), ExitedWithCode(84), Eq(out_of_range(2)));
    // 2.5 lies between the rows 2 and 3, whose times are 4 and 8.
    const double p = std::log(8.0 / 4) / std::log(3.0 / 2);
    expect_close(interp_cosmo_data(COL_RATE, COL_TIME, 2.5), 8 * std::pow(2.5 / 3, p), "x = 2.5");
}

TEST_F(FourRows, MessagesBeginWithTheCurrentErrorText) {
    EXPECT_EXIT(
        {
            ERROR = "E!";
            temperature(0.5);
        },
        ExitedWithCode(84),
        Eq("E! Cannot perform interpolation: index out of range for x = 5.000e-01.\n"));
}

TEST(Interpolation, TablesOfNoOrOneRowFailWithCode84) {
    bbn::test::TableFolder files;
    // Both files load without error, as tables of no rows and of one. The code is therefore 84,
    // not the 83 of a missing table, even for an x equal to the single row's value: time 1, or
    // temperature 2 * 0.001 = 0.002.
    const std::string contents[] = {"", "1 2 3 4 5 6\n"};
    for (const std::string &content : contents) {
        load_cosmo_data(files.write("small", content).c_str());
        EXPECT_EXIT(temperature(1), ExitedWithCode(84), Eq(out_of_range(1))) << content;
        EXPECT_EXIT(bdf_time(0.002), ExitedWithCode(84), Eq(out_of_range(0.002))) << content;
        EXPECT_EXIT(dTdt(1), ExitedWithCode(84), Eq(out_of_range(1))) << content;
        free_cosmo_data();
    }
}

}  // namespace
