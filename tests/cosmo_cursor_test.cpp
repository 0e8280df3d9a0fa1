// SPDX-License-Identifier: BSD-3-Clause
// Lookups through a caller-held cursor: the same bracket, value, status and
// message as the lookups without one, over random, increasing, decreasing and
// repeating sequences, at the ends and outside the table, in strictly
// monotone columns and in columns the shortcut must leave to the bisection;
// a cursor of a freed or reloaded table is refused, and one of any contents
// is safe.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "cosmo_files.h"
#include "standard_history.h"

namespace {

using testing::Eq;
using testing::ExitedWithCode;

const double nan_ = std::numeric_limits<double>::quiet_NaN();
const double inf_ = std::numeric_limits<double>::infinity();
constexpr double untouched = -7.25;

const char *const stale_message =
    "ERROR  : Cannot perform interpolation: the cursor was set on a table that has since been "
    "freed or reloaded.\n";
const char *const not_loaded = "ERROR  : Cannot perform interpolation: data not initialized.\n";

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A lookup's status, message and result (left at `untouched` on failure).
struct Outcome {
    int status;
    std::string message;
    std::uint64_t y;
};

Outcome stateless(int xcol, int ycol, double x) {
    char message[512];
    double y = untouched;
    const int status = interp_cosmo_data_checked(xcol, ycol, x, &y, message, sizeof message);
    return {status, message, bits(y)};
}

Outcome through(cosmo_cursor *cursor, int xcol, int ycol, double x) {
    char message[512];
    double y = untouched;
    const int status =
        interp_cosmo_data_cursor_checked(cursor, xcol, ycol, x, &y, message, sizeof message);
    return {status, message, bits(y)};
}

void expect_same(const Outcome &got, const Outcome &want, const std::string &where) {
    EXPECT_EQ(got.status, want.status) << where;
    EXPECT_EQ(got.message, want.message) << where;
    EXPECT_EQ(got.y, want.y) << where;
}

bool same_cursor(const cosmo_cursor &a, const cosmo_cursor &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string row(const std::vector<double> &values) {
    std::string text;
    char number[40];
    for (double v : values) {
        std::snprintf(number, sizeof number, "%.17g ", v);
        text += number;
    }
    return text + "\n";
}

// A table whose time column is `times` (as read) and whose other columns
// are smooth and positive, but for the temperature column `temperatures`
// when it is given (as in the file, before the factor 0.001).
std::string table_text(const std::vector<double> &times,
                       const std::vector<double> &temperatures = {}) {
    std::string text;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double T =
            temperatures.empty() ? 1000.0 / (1.0 + static_cast<double>(i)) : temperatures[i];
        text += row({times[i], T, 1e-18 * (2.0 + static_cast<double>(i)), 0.9 * T, 1.0, 5.0});
    }
    return text;
}

// Values of column xcol worth looking up: every row value with its
// neighbouring doubles, the midpoints, both ends and beyond, the
// infinities and NaN.
std::vector<double> probe_values(int xcol) {
    std::vector<double> x;
    const double *column = cosmo_data[xcol];
    for (int i = 0; i < COSMO_ROWS; ++i) {
        x.push_back(column[i]);
        x.push_back(std::nextafter(column[i], -inf_));
        x.push_back(std::nextafter(column[i], inf_));
        if (i + 1 < COSMO_ROWS) x.push_back(0.5 * (column[i] + column[i + 1]));
    }
    if (COSMO_ROWS > 0) {
        x.push_back(2.0 * column[0] - column[COSMO_ROWS - 1]);
        x.push_back(2.0 * column[COSMO_ROWS - 1] - column[0]);
    }
    x.insert(x.end(), {0.0, -inf_, inf_, 1e300, -1e300});
    return x;
}

// The orders the lookups come in.
struct Order {
    const char *name;
    std::vector<double> (*arrange)(std::vector<double>);
};

std::vector<double> increasing(std::vector<double> x) {
    // A NaN (of a column that holds one) has no place in a sort: it is left out.
    x.erase(std::remove_if(x.begin(), x.end(), [](double v) { return std::isnan(v); }), x.end());
    std::sort(x.begin(), x.end());
    return x;
}
std::vector<double> decreasing(std::vector<double> x) {
    x = increasing(x);
    std::reverse(x.begin(), x.end());
    return x;
}
std::vector<double> shuffled(std::vector<double> x) {
    std::mt19937 generator(2024);
    std::shuffle(x.begin(), x.end(), generator);
    x.insert(x.begin() + static_cast<long>(x.size() / 2), nan_);
    return x;
}
std::vector<double> repeated(std::vector<double> x) {
    std::vector<double> runs;
    for (double v : increasing(x)) runs.insert(runs.end(), {v, v, v});
    runs.insert(runs.end(), {nan_, nan_});
    for (double v : decreasing(x)) runs.insert(runs.end(), {v, v});
    return runs;
}
// From end to end: first row, last row, and back, with the values beyond.
std::vector<double> ends(std::vector<double> x) {
    x = increasing(x);
    std::vector<double> jumps;
    for (std::size_t k = 0; k < x.size() / 2; k += 3)
        jumps.insert(jumps.end(), {x[k], x[x.size() - 1 - k]});
    jumps.push_back(nan_);
    return jumps;
}

const Order orders[] = {
    {"increasing", increasing},         {"decreasing", decreasing}, {"random", shuffled},
    {"runs of equal values", repeated}, {"end to end", ends},
};

// Every column searched, each in every order, through one cursor per
// order (zero at the start): the cursor's result is the stateless one, it
// records find_index's row, and the array form agrees point by point up to
// its first failure.
void expect_cursor_is_stateless(const std::string &table) {
    for (int xcol = 0; xcol < 6; ++xcol) {
        const int ycol = xcol == COL_TIME ? COL_TEMPERATURE : COL_TIME;
        const std::vector<double> values = probe_values(xcol);
        for (const Order &order : orders) {
            const std::vector<double> x = order.arrange(values);
            cosmo_cursor cursor{};
            std::vector<double> want_y;
            int first_failure = -1;
            Outcome failure{0, "", 0};
            for (std::size_t k = 0; k < x.size(); ++k) {
                const std::string where = table + ", column " + std::to_string(xcol) + ", " +
                                          order.name + ", x = " + std::to_string(x[k]) + " (" +
                                          std::to_string(k) + ")";
                const Outcome want = stateless(xcol, ycol, x[k]);
                expect_same(through(&cursor, xcol, ycol, x[k]), want, where);
                EXPECT_EQ(cursor.bracket[xcol], find_index(cosmo_data[xcol], COSMO_ROWS, x[k]))
                    << where;
                if (first_failure < 0 && want.status != 0) {
                    first_failure = static_cast<int>(k);
                    failure = want;
                }
                double y;
                std::memcpy(&y, &want.y, sizeof y);
                want_y.push_back(y);
            }
            std::vector<double> y(x.size(), untouched);
            char message[512];
            const int status = interp_cosmo_data_many(xcol, ycol, static_cast<int>(x.size()),
                                                      x.data(), y.data(), message, sizeof message);
            const std::string where =
                table + ", column " + std::to_string(xcol) + ", " + order.name;
            EXPECT_EQ(status, failure.status) << where;
            EXPECT_EQ(std::string(status != 0 ? message : ""), failure.message) << where;
            const std::size_t done =
                first_failure < 0 ? x.size() : static_cast<std::size_t>(first_failure);
            for (std::size_t k = 0; k < done; ++k)
                EXPECT_EQ(bits(y[k]), bits(want_y[k])) << where << " at " << k;
        }
    }
}

TEST(CursorLookups, GiveTheStatelessResultsInTheStandardHistory) {
    ASSERT_EQ(load_cosmo_data_checked(bbn::test::standard_history.c_str(), nullptr, 0), 0);
    expect_cursor_is_stateless("standard history");
    free_cosmo_data();
}

TEST(CursorLookups, GiveTheStatelessResultsInStrictAndUnevenColumns) {
    struct Case {
        const char *name;
        std::string text;
    };
    std::vector<double> long_times, long_temperatures;
    for (int i = 0; i < 300; ++i) {
        long_times.push_back(std::pow(10.0, -2.0 + i / 50.0));
        long_temperatures.push_back(1e4 / std::sqrt(long_times.back()));
    }
    const Case cases[] = {
        {"the four-row table", table_text({1, 2, 4, 8}, {10000, 5000, 2500, 1250})},
        {"a long table", table_text(long_times, long_temperatures)},
        {"two rows", table_text({1, 2}, {20, 10})},
        {"one row", table_text({1})},
        {"no rows", ""},
        // Equal neighbours: the bisection can miss an x inside the range.
        {"equal neighbours", table_text({1, 2, 2, 3, 4, 4, 4, 5}, {9, 8, 8, 7, 6, 6, 5, 4})},
        // Equal first values make the column descending.
        {"equal first values", table_text({1, 1, 2, 3, 4}, {5, 5, 4, 3, 2})},
        // Out of order: the bisection's row depends on the values it visits.
        {"out of order",
         table_text({1, 5, 2, 6, 3, 7, 4, 8, 9, 10}, {10, 4, 9, 3, 8, 2, 7, 1, 0.5, 0.25})},
        {"a NaN inside", table_text({1, 2, nan_, 4, 5, 6}, {6, 5, 4, nan_, 2, 1})},
        {"infinite ends", table_text({-inf_, 1, 2, 3, inf_}, {inf_, 3, 2, 1, -inf_})},
        {"signed zeros", table_text({-1, -0.0, 0.0, 1}, {1, 0.0, -0.0, -1})},
    };
    for (const Case &c : cases) {
        bbn::test::TableFolder folder;
        char message[512];
        ASSERT_EQ(load_cosmo_data_checked(folder.write("table.dat", c.text).c_str(), message,
                                          sizeof message),
                  0)
            << c.name << ": " << message;
        expect_cursor_is_stateless(c.name);
        free_cosmo_data();
    }
}

class CursorOnStandardHistory : public bbn::test::StandardHistory {};

TEST_F(CursorOnStandardHistory, FatalFormsAndForwardsGiveTheStatelessBits) {
    struct Forward {
        const char *name;
        double (*with)(cosmo_cursor *, double);
        double (*without)(double);
        int xcol, ycol;
    };
    const Forward forwards[] = {
        {"bdf_time", bdf_time_cursor, bdf_time, COL_TEMPERATURE, COL_TIME},
        {"bdf_temperature", bdf_temperature_cursor, bdf_temperature, COL_TIME, COL_TEMPERATURE},
        {"bdf_neutrino_temperature", bdf_neutrino_temperature_cursor, bdf_neutrino_temperature,
         COL_TIME, COL_NEUTRINO_TEMPERATURE},
        {"bdf_nb_eta", bdf_nb_eta_cursor, bdf_nb_eta, COL_TIME, COL_NB_ETA},
    };
    for (const Forward &f : forwards) {
        cosmo_cursor cursor{}, general{};
        const double *column = cosmo_data[f.xcol];
        for (int i = 0; i + 1 < COSMO_ROWS; i += 3) {
            for (double x : {column[i], 0.5 * (column[i] + column[i + 1])}) {
                const double want = f.without(x);
                EXPECT_EQ(bits(f.with(&cursor, x)), bits(want)) << f.name << " at " << x;
                EXPECT_EQ(bits(f.with(nullptr, x)), bits(want)) << f.name << " without a cursor";
                EXPECT_EQ(bits(interp_cosmo_data_cursor(&general, f.xcol, f.ycol, x)), bits(want))
                    << f.name;
            }
        }
    }
    cosmo_cursor cursor{};
    EXPECT_EQ(bits(interp_cosmo_data_cursor(&cursor, COL_TIME, COL_DTDT, 3.0)), bits(dTdt(3.0)));
}

TEST_F(CursorOnStandardHistory, FatalFormsEndTheProcessAsTheStatelessOnes) {
    const double last_time = cosmo_data[COL_TIME][COSMO_ROWS - 1];
    char text[128];
    std::snprintf(text, sizeof text,
                  "ERROR  : Cannot perform interpolation: index out of range for x = %.3e.\n",
                  -1.0);
    const std::string before_first = text;
    const std::string not_bracketed =
        "ERROR  : Could not find i such that x is between x[i] and x[i+1]\n";
    EXPECT_EXIT(
        {
            cosmo_cursor cursor{};
            bdf_temperature_cursor(&cursor, 1.0);
            bdf_temperature_cursor(&cursor, -1.0);
        },
        ExitedWithCode(84), Eq(before_first));
    EXPECT_EXIT(
        {
            cosmo_cursor cursor{};
            bdf_temperature_cursor(&cursor, 0.5 * last_time);
            bdf_temperature_cursor(&cursor, last_time);
        },
        ExitedWithCode(85), Eq(not_bracketed));
    EXPECT_EXIT(
        {
            cosmo_cursor cursor{};
            interp_cosmo_data_cursor(&cursor, 6, 0, 1.0);
        },
        ExitedWithCode(82),
        Eq("ERROR  : Cannot perform interpolation: column index out of range (xcol = 6, ycol = "
           "0).\n"));
    EXPECT_EXIT(
        {
            ERROR = "E!";
            cosmo_cursor cursor{};
            bdf_nb_eta_cursor(&cursor, nan_);
        },
        ExitedWithCode(84),
        Eq("E! Cannot perform interpolation: index out of range for x = nan.\n"));
}

TEST_F(CursorOnStandardHistory, AnyContentsOfACursorGiveTheStatelessResults) {
    cosmo_cursor current{};
    ASSERT_EQ(through(&current, COL_TIME, COL_TEMPERATURE, 1.0).status, 0);
    const int last = COSMO_ROWS - 1;
    const int brackets[] = {INT_MIN,  -2,   -1,       0,        1,      last / 2,
                            last - 1, last, last + 1, last + 2, INT_MAX};
    for (int xcol : {COL_TIME, COL_TEMPERATURE}) {
        const int ycol = xcol == COL_TIME ? COL_TEMPERATURE : COL_TIME;
        const double *column = cosmo_data[xcol];
        const double xs[] = {column[0],
                             column[1],
                             0.5 * (column[500] + column[501]),
                             column[last - 1],
                             column[last],
                             2 * column[last] - column[0],
                             2 * column[0] - column[last],
                             nan_};
        for (int bracket : brackets) {
            for (double x : xs) {
                cosmo_cursor cursor = current;
                for (int &b : cursor.bracket) b = bracket;
                expect_same(through(&cursor, xcol, ycol, x), stateless(xcol, ycol, x),
                            "column " + std::to_string(xcol) + ", bracket " +
                                std::to_string(bracket) + ", x = " + std::to_string(x));
            }
        }
    }
}

TEST_F(CursorOnStandardHistory, NullArgumentsAreTheStatelessOnes) {
    // A null cursor is no cursor.
    for (double x : {1.0, -1.0, nan_, 1e30}) {
        expect_same(through(nullptr, COL_TIME, COL_TEMPERATURE, x),
                    stateless(COL_TIME, COL_TEMPERATURE, x), "x = " + std::to_string(x));
    }
    // A null y is refused first, and the cursor is left alone.
    cosmo_cursor cursor{};
    const cosmo_cursor before = cursor;
    char message[256];
    EXPECT_EQ(interp_cosmo_data_cursor_checked(&cursor, COL_TIME, COL_TEMPERATURE, 1.0, nullptr,
                                               message, sizeof message),
              86);
    EXPECT_STREQ(message, "ERROR  : Cannot perform interpolation: the result pointer y is null.\n");
    EXPECT_TRUE(same_cursor(cursor, before));
    // No message buffer: the status alone.
    double y = untouched;
    EXPECT_EQ(
        interp_cosmo_data_cursor_checked(&cursor, COL_TIME, COL_TEMPERATURE, -1.0, &y, nullptr, 0),
        84);
    EXPECT_EQ(y, untouched);
}

// A table of the loader's, then a free and a load: the cursor set on the
// first table is refused with 87 (83 while none is loaded), left as it was,
// and works again once zeroed.
TEST(CursorLookups, ACursorOfAFreedOrReloadedTableIsStale) {
    bbn::test::TableFolder folder;
    const std::string four =
        folder.write("four.dat", table_text({1, 2, 4, 8}, {10000, 5000, 2500, 1250}));
    const std::string other =
        folder.write("other.dat", table_text({1, 3, 9, 27, 81}, {900, 300, 100, 30, 10}));

    cosmo_cursor never{};
    EXPECT_EQ(through(&never, COL_TIME, COL_TEMPERATURE, 3.0).message, not_loaded);

    ASSERT_EQ(load_cosmo_data_checked(four.c_str(), nullptr, 0), 0);
    cosmo_cursor cursor{};
    ASSERT_EQ(through(&cursor, COL_TIME, COL_TEMPERATURE, 3.0).status, 0);
    EXPECT_NE(cursor.generation, 0u);
    EXPECT_EQ(cursor.bracket[COL_TIME], 1);
    const cosmo_cursor set = cursor;

    struct Step {
        const char *what;
        const std::string *file;  // loaded after a free; null: none
        bool free_first;
        int status;
        const char *message;
    };
    const Step steps[] = {
        {"freed", nullptr, true, 83, not_loaded},
        {"freed and the same file loaded", &four, true, 87, stale_message},
        {"another file loaded over it", &other, false, 87, stale_message},
    };
    for (const Step &s : steps) {
        if (s.free_first) free_cosmo_data();
        if (s.file != nullptr) {
            ASSERT_EQ(load_cosmo_data_checked(s.file->c_str(), nullptr, 0), 0);
        }
        cursor = set;
        const Outcome got = through(&cursor, COL_TIME, COL_TEMPERATURE, 3.0);
        EXPECT_EQ(got.status, s.status) << s.what;
        EXPECT_EQ(got.message, s.message) << s.what;
        EXPECT_EQ(got.y, bits(untouched)) << s.what;
        EXPECT_TRUE(same_cursor(cursor, set)) << s.what;
        if (s.status == 87) {
            // The checks of y, the load and the columns come first.
            EXPECT_EQ(interp_cosmo_data_cursor_checked(&cursor, COL_TIME, COL_TEMPERATURE, 3.0,
                                                       nullptr, nullptr, 0),
                      86);
            EXPECT_EQ(through(&cursor, 7, COL_TEMPERATURE, 3.0).status, 82);
            EXPECT_EXIT(bdf_temperature_cursor(&cursor, 3.0), ExitedWithCode(87), Eq(stale_message))
                << s.what;
            // Zeroed, it is a new cursor of the table now loaded.
            cosmo_cursor fresh{};
            expect_same(through(&fresh, COL_TIME, COL_TEMPERATURE, 3.0),
                        stateless(COL_TIME, COL_TEMPERATURE, 3.0), s.what);
            EXPECT_GT(fresh.generation, set.generation) << s.what;
            expect_same(through(&fresh, COL_TIME, COL_TEMPERATURE, 5.0),
                        stateless(COL_TIME, COL_TEMPERATURE, 5.0), s.what);
        }
    }
    free_cosmo_data();
}

// A host may point the globals at a table of its own: a cursor set on the
// loader's table must not take its shortcut there.
TEST_F(CursorOnStandardHistory, ATableInstalledThroughTheGlobalsIsBisected) {
    cosmo_cursor cursor{};
    const double *times = cosmo_data[COL_TIME];
    ASSERT_EQ(through(&cursor, COL_TIME, COL_TEMPERATURE, 0.5 * (times[2] + times[3])).status, 0);
    ASSERT_EQ(cursor.bracket[COL_TIME], 2);

    // Out of order, so that row 2 holds x = 3 while the bisection stops at 0.
    double host_times[] = {1, 4, 2, 8}, host_temperatures[] = {8, 4, 2, 1}, other[] = {1, 1, 1, 1};
    double *host_table[] = {host_times, host_temperatures, other, other, other, other};
    double **loaded = cosmo_data;
    const int loaded_rows = COSMO_ROWS;
    cosmo_data = host_table;
    COSMO_ROWS = 4;
    const Outcome got = through(&cursor, COL_TIME, COL_TEMPERATURE, 3.0);
    const Outcome want = stateless(COL_TIME, COL_TEMPERATURE, 3.0);
    const int bracket = cursor.bracket[COL_TIME];
    cosmo_data = loaded;
    COSMO_ROWS = loaded_rows;

    EXPECT_EQ(find_index(host_times, 4, 3.0), 0);
    expect_same(got, want, "the host's table");
    EXPECT_EQ(bracket, 0);

    // The same with one column of the loaded table replaced by the host's,
    // of as many rows, and the loader's table kept.
    ASSERT_EQ(through(&cursor, COL_TIME, COL_TEMPERATURE, 0.5 * (times[2] + times[3])).status, 0);
    // It falls from its first row to its second, so it is searched as a
    // descending column, where the loader's was ascending.
    std::vector<double> host_column(static_cast<std::size_t>(COSMO_ROWS));
    for (int i = 0; i < COSMO_ROWS; ++i) host_column[static_cast<std::size_t>(i)] = 8.0 + i;
    std::copy_n(std::begin({1e9, 5.0, 2.0, 8.0}), 4, host_column.begin());
    ASSERT_NE(find_index(host_column.data(), COSMO_ROWS, 3.0), 2);
    cosmo_data[COL_TIME] = host_column.data();
    const Outcome got_column = through(&cursor, COL_TIME, COL_TEMPERATURE, 3.0);
    const Outcome want_column = stateless(COL_TIME, COL_TEMPERATURE, 3.0);
    cosmo_data[COL_TIME] = const_cast<double *>(times);
    expect_same(got_column, want_column, "the host's column");
}

}  // namespace
