// SPDX-License-Identifier: BSD-3-Clause
// The bundled tables by name: --history standard (the default) or precise,
// in the commands that read a table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "output.h"
#include "table_file.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

const std::string precise_path = std::string(BBNRATES_SOURCE_DATA_DIR) + "/precise_history.txt";

TEST(BundledTables, FoundLikeTheStandardOne) {
    EXPECT_EQ(bundled_table_path("/nowhere", "", "precise_history.txt"),
              "/nowhere/precise_history.txt");
    EXPECT_EQ(bundled_table_path(nullptr, "", "precise_history.txt"), precise_path);
    EXPECT_STREQ(bundled_table_file("standard"), bundled_table_name);
    EXPECT_STREQ(bundled_table_file("precise"), "precise_history.txt");
    EXPECT_EQ(bundled_table_file("Precise"), nullptr);
}

// X_n at the deuterium bottleneck, the last milestone of the CSV output.
double bottleneck_X_n(const Outcome &got) {
    EXPECT_EQ(got.status, 0) << got.err;
    const auto cells = csv_cells(got.out);
    EXPECT_EQ(cells.front()[3], "X_n");
    return std::strtod(cells.back()[3].c_str(), nullptr);
}

TEST(BundledTables, HistoryReadsThePreciseTable) {
    const Outcome by_name = run({"history", "--history", "precise", "--T9", "0.0101,1,10"});
    const Outcome by_file = run({"history", precise_path.c_str(), "--T9", "0.0101,1,10"});
    EXPECT_EQ(by_name.status, 0) << by_name.err;
    EXPECT_EQ(by_name.out, by_file.out);
    EXPECT_NE(by_name.out, run({"history", "--history=standard", "--T9", "0.0101,1,10"}).out);
    const auto cells = csv_cells(
        run({"history", "--history", "precise", "--T9", "0.0101", "--format", "csv"}).out);
    const double T9 = std::strtod(cells[1][1].c_str(), nullptr);
    const double Tnu9 = std::strtod(cells[1][2].c_str(), nullptr);
    EXPECT_GT(Tnu9 / T9, 0.7168);
    EXPECT_LT(Tnu9 / T9, 0.7173);
}

// The freeze-out estimate on the two tables.  The precise background's
// shorter t(T) alone would make Y_p larger by 4.7e-4; its hotter T_nue,
// which the n <-> p rates see through the Born factors, speeds up the
// conversion and takes most of that back: Delta Y_p = +4.69e-5 (+5.85e-5
// with the earlier table of massless energy-transfer rates).
constexpr double precise_delta = 4.69e-5, precise_delta_window = 0.3e-5;

TEST(BundledTables, FreezeoutOnBothTables) {
    const double standard = 2.0 * bottleneck_X_n(run({"freezeout", "--format", "csv"}));
    const double precise =
        2.0 * bottleneck_X_n(run({"freezeout", "--history", "precise", "--format", "csv"}));
    EXPECT_NEAR(standard, 0.251057, 1e-6);  // tau_n = 878.4 s
    EXPECT_GT(precise - standard, 0.0);
    EXPECT_NEAR(precise - standard, precise_delta, precise_delta_window);
}

TEST(BundledTables, BadNames) {
    for (const char *command : {"history", "freezeout"}) {
        SCOPED_TRACE(command);
        const Outcome bogus = run({command, "--history", "exact"});
        EXPECT_EQ(bogus.status, 2);
        EXPECT_EQ(bogus.err, std::string("bbnrates ") + command +
                                 ": --history wants standard, precise or the path of a table; "
                                 "there is no file 'exact'\n" +
                                 help_pointer(command));
        const Outcome both = run({command, precise_path.c_str(), "--history", "precise"});
        EXPECT_EQ(both.status, 2);
        EXPECT_EQ(both.err, std::string("bbnrates ") + command +
                                ": give either a table FILE or --history\n" +
                                help_pointer(command));
    }
}

}  // namespace

namespace {

// --history takes the bundled names and, for any other text, a path: the
// same table as the FILE argument; ./precise is a file of that name.
TEST(BundledTables, HistoryTakesAPathToo) {
    for (const char *command : {"history", "freezeout"}) {
        SCOPED_TRACE(command);
        const Outcome by_name = run({command, "--history", "precise", "--format", "csv"});
        ASSERT_EQ(by_name.status, 0) << by_name.err;
        EXPECT_EQ(run({command, "--history", precise_path.c_str(), "--format", "csv"}).out,
                  by_name.out);
        EXPECT_EQ(run({command, precise_path.c_str(), "--format", "csv"}).out, by_name.out);
        const Outcome dotted = run({command, "--history", "./precise"});
        EXPECT_EQ(dotted.status, 2);
        EXPECT_EQ(dotted.err, std::string("bbnrates ") + command +
                                  ": --history wants standard, precise or the path of a table; "
                                  "there is no file './precise'\n" +
                                  help_pointer(command));
    }
    // --digits N: each number of the full output to N significant digits
    const auto full =
        csv_cells(run({"history", "--history", "precise", "--T9", "1,0.1", "--format", "csv"}).out);
    const auto cut = csv_cells(run({"history", "--history", "precise", "--T9", "1,0.1", "--format",
                                    "CSV", "--digits", "3"})
                                   .out);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0], full[0]);
    for (std::size_t r = 1; r < 3; ++r) {
        for (std::size_t c = 0; c < full[r].size(); ++c) {
            EXPECT_EQ(cut[r][c], format_number(std::strtod(full[r][c].c_str(), nullptr), 3));
        }
    }
}

}  // namespace
