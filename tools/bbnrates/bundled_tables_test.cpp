// The bundled tables by name: --history standard (the default) or precise,
// in the commands that read a table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
    EXPECT_GT(Tnu9 / T9, 0.7170);
    EXPECT_LT(Tnu9 / T9, 0.7176);
}

// The freeze-out estimate on the two tables.  The precise background's
// shorter t(T) alone would make Y_p larger by 4.9e-4; its hotter T_nue,
// which the n <-> p rates see through the Born factors, speeds up the
// conversion and takes most of that back: Delta Y_p = +5.85e-5 with the
// table of the massless energy-transfer rates (N_eff = 3.0472).  A table
// regenerated with the electron-mass rates (N_eff = 3.0442) gives some
// 1e-5 less, +4.7e-5: move precise_delta there with it.
constexpr double precise_delta = 5.85e-5, precise_delta_window = 0.3e-5;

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
                                 ": --history wants standard or precise, not 'exact'\n" +
                                 help_pointer(command));
        const Outcome both = run({command, precise_path.c_str(), "--history", "precise"});
        EXPECT_EQ(both.status, 2);
        EXPECT_EQ(both.err, std::string("bbnrates ") + command +
                                ": give either a table FILE or --history\n" +
                                help_pointer(command));
    }
}

}  // namespace
