// SPDX-License-Identifier: BSD-3-Clause
// Loading the thermal-history table: counting rows by newline characters,
// reading each row as "%lf" conversions, the unit factors, the failures with
// their messages, and the loaded and freed states.
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "cosmo_files.h"

namespace {

using testing::Eq;
using testing::ExitedWithCode;
using Row = std::array<double, 6>;

// Writes small table files, loads them and compares the global cosmo_data, COSMO_ROWS and
// cosmo_data_loaded with what the text should give, each number times its column's factor here.
// Loads that must fail either run in a child process through EXPECT_EXIT, where the exit code and
// message are checked, or go through load_cosmo_data_checked(), which hands both back to the
// caller. The table outlives a single call, so the fixture frees it after each test and the next
// one starts without a table.
constexpr Row factors = {1.0, 0.001, 1.5192674479961275e18, 0.001, 1.5192674479961276e21, 1e-9};
const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();

std::string message(const std::string &text) { return "ERROR  : " + text + "\n"; }
std::string short_row(const std::string &file) {
    return message("Wrong number of columns/row in file '" + file + "'.");
}
std::string cannot_count(const std::string &file, int error) {
    return message("Could not determine number of lines in file '" + file +
                   "': " + std::strerror(error) + ".");
}

// Takes two NaNs as equal, which == does not. It cannot tell -0 from 0, which is why the sign of
// zero has a test of its own.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

class CosmoLoad : public testing::Test {
  protected:
    // Also runs after tests that have freed the table themselves, since freeing without a table
    // does nothing.
    void TearDown() override { free_cosmo_data(); }

    // The loaded table holds `rows`: the file's numbers times the factors.
    void expect_table(const std::vector<Row> &rows, const char *what) {
        // A failed ASSERT leaves this helper only, not the test that called it; here it stops the
        // loop from reading a table that is absent or shorter than expected.
        ASSERT_TRUE(cosmo_data_loaded) << what;
        ASSERT_EQ(COSMO_ROWS, static_cast<int>(rows.size())) << what;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (int c = 0; c < 6; ++c) {
                // No tolerance: the stored value must be the single double product of the file's
                // number and the factor. Time is kept as read.
                const double expected = c == 0 ? rows[i][c] : rows[i][c] * factors[c];
                EXPECT_TRUE(same(cosmo_data[c][i], expected))
                    << what << ": row " << i << " column " << c << " is " << cosmo_data[c][i]
                    << ", not " << expected;
            }
        }
    }

    // Declared in the fixture, so each test has its own folder, and it lasts until after
    // TearDown().
    bbn::test::TableFolder files;
};

TEST_F(CosmoLoad, ExtractLineNumberCountsNewlineCharacters) {
    struct Case {
        const char *what;
        std::string content;
        int lines;
    };
    // Just the newline bytes count, so a last line without one adds nothing and a NUL byte does
    // not end the text. The NUL case passes its length, 5, because a string built from the bare
    // literal would stop at the first NUL. The run of 60000 letters stays below the 65536
    // characters allowed in one field, and 40000 + 2 newlines give 40002.
    const Case cases[] = {
        {"empty", "", 0},
        {"no newline", "1 2 3 4 5 6", 0},
        {"one line", "1 2 3 4 5 6\n", 1},
        {"last line not ended", "1 2 3 4 5 6\n7 8 9 10 11 12", 1},
        {"blank lines", "\n\n\n", 3},
        {"carriage returns", "a\r\nb\r\n\r", 2},
        {"nul bytes", std::string("a\0\n\0\n", 5), 2},
        {"across read blocks", std::string(40000, '\n') + std::string(60000, 'x') + "\n\n", 40002},
        {"a run of blanks", std::string(100000, ' ') + "\n", 1},
    };
    int k = 0;
    for (const Case &c : cases) {
        const std::string file = files.write("count" + std::to_string(k++), c.content);
        EXPECT_EQ(extract_line_number(file.c_str()), c.lines) << c.what;
    }
}

TEST_F(CosmoLoad, TwoRowFileHoldsTheConvertedNumbers) {
    load_cosmo_data(files.write("two", "1 2 3 4 5 6\n7 8 9 10 11 12\n").c_str());
    ASSERT_TRUE(cosmo_data_loaded);
    ASSERT_EQ(COSMO_ROWS, 2);
    EXPECT_EQ(cosmo_data[COL_TIME][0], 1.0);
    EXPECT_EQ(cosmo_data[COL_TEMPERATURE][0], 0.002);
    // The factors are spelled out here, so a slip in the shared array would not go unnoticed.
    EXPECT_EQ(cosmo_data[COL_DTDT][0], 3 * 1.5192674479961275e18);
    EXPECT_EQ(cosmo_data[COL_NEUTRINO_TEMPERATURE][0], 0.004);
    EXPECT_EQ(cosmo_data[COL_RATE][0], 5 * 1.5192674479961276e21);
    EXPECT_EQ(cosmo_data[COL_NB_ETA][0], 6 * 1e-9);
    EXPECT_EQ(cosmo_data[COL_TIME][1], 7.0);
    EXPECT_EQ(cosmo_data[COL_NB_ETA][1], 12 * 1e-9);
}

TEST_F(CosmoLoad, RowsAreReadAsFormattedInputReadsThem) {
    struct Case {
        const char *what;
        // In the case of thousands of digits, 5000 zeros and a 1 after the point make 1e-5001, and
        // the exponent 5001 brings that back to 1. Cutting the digits short would give 0.
        std::string content;
        // The numbers as they stand in the file, before the factors; an empty list means a loaded
        // table with no rows.
        std::vector<Row> rows;
    };
    const Row first = {1, 2, 3, 4, 5, 6}, second = {7, 8, 9, 10, 11, 12};
    // Numbers are read across line ends: in "1 2 3\n4 5 6 -1 -2\n7 8 9 10 11 12" the first row
    // takes 4 5 6 from the second line, the rest of that line is skipped, and the next row starts
    // at 7. A last line without a newline becomes a row if it yields six numbers and is dropped
    // silently if not. The least subnormal stands in the rate column, whose factor of about 1.5e21
    // keeps it from rounding to zero.
    const Case cases[] = {
        {"a last line without its newline is a row",
         "1 2 3 4 5 6\n7 8 9 10 11 12",
         {first, second}},
        {"and its extra columns are ignored", "1 2 3 4 5 6\n7 8 9 10 11 12 13 x", {first, second}},
        {"a partial last row is not read", "1 2 3 4 5 6\n7 8 9 10 11", {first}},
        {"nor garbage on the last line", "1 2 3 4 5 6\nx 8 9 10 11 12", {first}},
        {"nor an end-of-file byte", "1 2 3 4 5 6\n\x1a", {first}},
        {"extra columns ignored", "1 2 3 4 5 6 99 x\n7 8 9 10 11 12 13\n", {first, second}},
        {"carriage returns ignored", "1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n", {first, second}},
        {"tabs and runs of blanks", "  1\t2   3\t\t4 5 6\n\t7 8 9 10 11 12  \n", {first, second}},
        {"white space after the last newline", "1 2 3 4 5 6\n \t ", {first}},
        {"short row borrows from the unended last line", "1 2 3\n4 5 6", {first}},
        {"rest of the borrowed line skipped",
         "1 2 3\n4 5 6 -1 -2\n7 8 9 10 11 12",
         {first, second}},
        {"hex, inf, nan and a bare exponent",
         "0x1p-2 inf -INFINITY nan 1e 5\n",
         {{0.25, inf, -inf, nan_, 1, 5}}},
        {"signs, points and subnormals",
         "+1.5E+3 -0 .5 1e-310 NAN 2.\n",
         {{1500, -0.0, 0.5, 1e-310, nan_, 2}}},
        {"out of range, and either side of half the least subnormal",
         "1e400 -1e400 1e-400 2.4703282292062327e-324 2.4703282292062328e-324 "
         "1e99999999999999999999\n",
         {{inf, -inf, 0, 0, 4.9406564584124654e-324, inf}}},
        {"numbers ended by characters that are not white space",
         "-.5 0x1p3 1e+ 1.5 7 nan(),8\n",
         {{-0.5, 8, 1, 1.5, 7, nan_}}},
        {"vertical tabs and form feeds are white space", "1\v2\f3 4 5 6\n", {first}},
        {"a number of thousands of digits",
         "1 2 3 4 5 0." + std::string(5000, '0') + "1e5001\n",
         {{1, 2, 3, 4, 5, 1}}},
        {"empty file", "", {}},
        {"no newline at all", "1 2 3 4 5 6", {first}},
        {"one line of garbage", "1 2 3 4 5 x", {}},
    };
    int k = 0;
    for (const Case &c : cases) {
        load_cosmo_data(files.write("rows" + std::to_string(k++), c.content).c_str());
        expect_table(c.rows, c.what);
        // Loading over a table would replace it, so the free gives each case a start without one.
        free_cosmo_data();
    }
}

// The numbers are rounded as the conversion of "%lf" rounds them, in the
// rounding mode the host has set: 0.3 and 0.1 lie between two doubles.
TEST_F(CosmoLoad, NumbersRoundInTheHostsRoundingMode) {
    const std::string file = files.write("rounding", "0.3 1 1 1 1 1\n0.1 1 1 1 1 1\n");
    // The double nearest 0.3 lies just below it, so only rounding upwards gives the next one; the
    // double nearest 0.1 lies just above it, so rounding down or towards zero gives the one
    // before. Time is the column to check, as no factor rounds it a second time.
    const struct {
        int mode;
        double first, second;
    } cases[] = {
        {FE_TONEAREST, 0.3, 0.1},
        {FE_UPWARD, std::nextafter(0.3, 1.0), 0.1},
        {FE_DOWNWARD, 0.3, std::nextafter(0.1, 0.0)},
        {FE_TOWARDZERO, 0.3, std::nextafter(0.1, 0.0)},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(std::fesetround(c.mode), 0);
        load_cosmo_data(file.c_str());
        // Put back before any check, since the mode belongs to the whole thread and would alter
        // later arithmetic.
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(cosmo_data[COL_TIME][0], c.first) << c.mode;
        EXPECT_EQ(cosmo_data[COL_TIME][1], c.second) << c.mode;
        free_cosmo_data();
    }
}

TEST_F(CosmoLoad, NegativeZeroKeepsItsSign) {
    load_cosmo_data(files.write("zero", "-0 -0 -0 -0 -0 -0\n").c_str());
    // The factors are positive, so the sign must survive the multiplication in every column.
    for (int c = 0; c < 6; ++c) EXPECT_TRUE(std::signbit(cosmo_data[c][0])) << c;
}

TEST_F(CosmoLoad, RowWithoutSixNumbersFailsWithCode80) {
    struct Case {
        const char *what;
        std::string content;
    };
    // A line ended by a newline counts as a row and must be filled, a blank one included. In "1 2
    // 3 4 5\n6 7 8 9 10 11\n" the first row borrows the 6 and skips the rest of that line, so
    // nothing is left for the second. "7 8 9" fails here because its newline makes it a row;
    // without one it would be dropped.
    const Case cases[] = {
        {"trailing blank line", "1 2 3 4 5 6\n7 8 9 10 11 12\n\n"},
        {"blank line between rows", "1 2 3 4 5 6\n\n7 8 9 10 11 12\n"},
        {"leading blank line", "\n1 2 3 4 5 6\n"},
        {"only a newline", "\n"},
        {"column header", "time T dTdt Tnu rate eta\n1 2 3 4 5 6\n"},
        {"short row empties the next line", "1 2 3 4 5\n6 7 8 9 10 11\n"},
        {"short last row", "1 2 3 4 5 6\n7 8 9\n"},
        {"text for a number", "1 2 3 4 5 x\n"},
        {"nan with a payload", "nan(12) 2 3 4 5 6\n"},
        {"sign alone", "1 2 3 - 5 6\n"},
    };
    int k = 0;
    for (const Case &c : cases) {
        // The path is kept because the message quotes it in full.
        const std::string file = files.write("short" + std::to_string(k++), c.content);
        EXPECT_EXIT(load_cosmo_data(file.c_str()), ExitedWithCode(80), Eq(short_row(file)))
            << c.what;
    }
}

TEST_F(CosmoLoad, MissingFileFailsWithCode1AndTheSystemText) {
    // path() makes the name without creating a file. The loader and the line counter word the same
    // system error differently, so both are checked.
    const std::string file = files.path("missing.dat");
    EXPECT_EXIT(load_cosmo_data(file.c_str()), ExitedWithCode(1),
                Eq(message("Could not open file '" + file + "': " + std::strerror(ENOENT) + ".")));
    EXPECT_EXIT(extract_line_number(file.c_str()), ExitedWithCode(1),
                Eq(cannot_count(file, ENOENT)));
}

// A host whose standard input is closed (a daemon's) gets descriptor 0 for
// the table it opens: a descriptor like any other.
TEST_F(CosmoLoad, LoadsWhenStandardInputIsClosed) {
    const std::string file = files.write("two", "1 2 3 4 5 6\n7 8 9 10 11 12\n");
    EXPECT_EXIT(
        {
            close(0);
            char message[256] = "";
            const int status = load_cosmo_data_checked(file.c_str(), message, sizeof message);
            std::fputs(message, stderr);
            std::exit(status == 0 && COSMO_ROWS == 2 && extract_line_number(file.c_str()) == 2 ? 0
                                                                                               : 1);
        },
        ExitedWithCode(0), Eq(""));
}

// A file that opens but cannot be read: the line counter's failure.
TEST_F(CosmoLoad, ReadErrorFailsWithCode1AndTheSystemText) {
    char text[512];
    // The file opens, but reading from its start, an address that is not mapped, gives EIO. The
    // checked loader returns the code, so this part needs no child process.
    EXPECT_EQ(load_cosmo_data_checked("/proc/self/mem", text, sizeof text), 1);
    EXPECT_EQ(std::string(text), cannot_count("/proc/self/mem", EIO));
    // A failed load must not leave the table marked as loaded.
    EXPECT_FALSE(cosmo_data_loaded);
    EXPECT_EXIT(extract_line_number("/proc/self/mem"), ExitedWithCode(1),
                Eq(cannot_count("/proc/self/mem", EIO)));
}

// The line counter stops where the loader stops, at a run of more than
// 65536 characters without white space: a file of 70000 of them, and
// /proc/self/pagemap, hundreds of gigabytes of mostly zero bytes.
TEST_F(CosmoLoad, CountingStopsAtAFieldTooLong) {
    const auto too_long = [](const std::string &file) {
        return "ERROR  : Too long a field in file '" + file +
               "': more than 65536 characters without white space.\n";
    };
    // The long run follows a complete line, so the counter has already counted one newline and
    // must still fail instead of returning 1.
    const std::string file = files.write("long_field", "1\n" + std::string(70000, 'x') + "\n");
    EXPECT_EXIT(extract_line_number(file.c_str()), ExitedWithCode(81), Eq(too_long(file)));
    // Zero bytes are not white space, so the field limit ends the reading long before the end of
    // the file.
    EXPECT_EXIT(extract_line_number("/proc/self/pagemap"), ExitedWithCode(81),
                Eq(too_long("/proc/self/pagemap")));
}

// A message is kept whole up to 8191 characters; a longer one is cut there
// and still ends its line.
TEST_F(CosmoLoad, LongMessagesAreCutAndEndTheirLine) {
    const std::string before = "ERROR  : Could not open file '";
    const std::string after = std::string("': ") + std::strerror(ENAMETOOLONG) + ".\n";
    // Larger than the longest message of 9000, so any cut comes from the limit on the message and
    // not from this buffer.
    std::vector<char> text(10000);
    for (std::size_t length : {8190, 8191, 8192, 8193, 9000}) {
        // The name fills up whatever the fixed text leaves of the wanted length. With over 8000
        // characters it is far beyond what the system accepts, which gives ENAMETOOLONG.
        const std::string name(length - before.size() - after.size(), 'x');
        const std::string whole = before + name + after;
        ASSERT_EQ(whole.size(), length);
        EXPECT_EQ(load_cosmo_data_checked(name.c_str(), text.data(), static_cast<int>(text.size())),
                  1);
        // A cut message keeps 8190 characters and gains a newline, 8191 in all; at exactly 8191
        // the whole text still fits.
        EXPECT_EQ(std::string(text.data()), length <= 8191 ? whole : whole.substr(0, 8190) + "\n")
            << length;
    }
}

TEST_F(CosmoLoad, MessagesBeginWithTheCurrentErrorText) {
    const std::string file = files.write("short", "1 2 3\n");
    EXPECT_EXIT(
        {
            ERROR = "[table]";
            load_cosmo_data(file.c_str());
        },
        ExitedWithCode(80), Eq("[table] Wrong number of columns/row in file '" + file + "'.\n"));
}

TEST_F(CosmoLoad, FreeWithoutATableDoesNothing) {
    // Holds because each test's TearDown() frees the table; without it the two calls below would
    // not test the empty case.
    ASSERT_FALSE(cosmo_data_loaded);
    free_cosmo_data();
    free_cosmo_data();
    EXPECT_FALSE(cosmo_data_loaded);

    load_cosmo_data(files.write("one", "1 2 3 4 5 6\n").c_str());
    free_cosmo_data();
    free_cosmo_data();  // released once: the sanitizer build would report a second release
    // The second entry point for freeing must also accept that there is no table.
    bdf_free_cosmo();
    EXPECT_FALSE(cosmo_data_loaded);
}

TEST_F(CosmoLoad, FreedTableRefusesInterpolationAndLoadsAgain) {
    const std::string file = files.write("two", "1 2 3 4 5 6\n7 8 9 10 11 12\n");
    load_cosmo_data(file.c_str());
    free_cosmo_data();
    EXPECT_FALSE(cosmo_data_loaded);
    // A freed table must give the same code and text as one that was never loaded, not a read of
    // released memory.
    EXPECT_EXIT(temperature(3.0), ExitedWithCode(83),
                Eq(message("Cannot perform interpolation: data not initialized.")));

    // Loads through the other entry point, which must fill the same globals.
    bdf_load_cosmo(file.c_str());
    expect_table({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, "loaded again");
    bdf_free_cosmo();
    EXPECT_FALSE(cosmo_data_loaded);
}

TEST_F(CosmoLoad, LoadWhileLoadedReplacesTheTable) {
    load_cosmo_data(files.write("two", "1 2 3 4 5 6\n7 8 9 10 11 12\n").c_str());
    // Fewer rows than before and all of them negative, so a row count or a value kept from the
    // first table would show.
    load_cosmo_data(files.write("one", "-1 -2 -3 -4 -5 -6\n").c_str());
    expect_table({{-1, -2, -3, -4, -5, -6}}, "second table");
}

// Every table released here is released completely: the bytes the heap has
// in use after a hundred cycles are those after the first (whose lasting
// allocations, the C library's own, happen once), and under the sanitizer
// build the leak check at exit fails the test as well.
TEST_F(CosmoLoad, LoadFreeCyclesKeepEveryTableIntact) {
    // The files are written before the cycles, because each write() adds to the folder's list and
    // would change the heap figure compared below.
    const std::string a = files.write("a", "1 2 3 4 5 6\n7 8 9 10 11 12\n");
    const std::string b = files.write("b", "");
    const std::string c = files.write("c", "-1 -2 -3 -4 -5 -6\n");
    const auto cycle = [&] {
        load_cosmo_data(a.c_str());
        expect_table({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, "a");
        // Loads over table a without freeing it, so the replacement itself must release the old
        // table. An empty table still counts as loaded and is freed like the others, and c goes
        // through the second pair of entry points.
        load_cosmo_data(b.c_str());
        expect_table({}, "b");
        free_cosmo_data();
        bdf_load_cosmo(c.c_str());
        expect_table({{-1, -2, -3, -4, -5, -6}}, "c");
        bdf_free_cosmo();
    };
    cycle();
    const std::size_t in_use = mallinfo2().uordblks;
    for (int k = 0; k < 100; ++k) cycle();
    // An exact match: a single small block left behind by each cycle would already add up to a
    // difference.
    EXPECT_EQ(mallinfo2().uordblks, in_use);
}

}  // namespace
