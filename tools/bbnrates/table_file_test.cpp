// SPDX-License-Identifier: BSD-3-Clause
#include "table_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

// An installed layout: PREFIX/bin/bbnrates beside PREFIX/share/bbnrates.
class InstalledLayout : public testing::Test {
  protected:
    void SetUp() override {
        prefix = testing::TempDir() + "prefix";
        // mkdir() makes one level at a time, so parents come first. Its result is ignored, as the
        // folders may remain from an earlier run.
        for (const char *folder : {"", "/bin", "/share", "/share/bbnrates"}) {
            mkdir((prefix + folder).c_str(), 0755);
        }
        // Keeps the "/bin/.." because the paths are compared as text and bundled_table_path() does
        // not shorten them.
        installed = prefix + "/bin/../share/bbnrates/standard_history.txt";
        std::ofstream(installed) << "\n";
    }
    void TearDown() override { std::remove(installed.c_str()); }

    std::string prefix, installed;
};

TEST_F(InstalledLayout, LookupOrder) {
    const std::string executable = prefix + "/bin/bbnrates";
    const std::string source = std::string(BBNRATES_SOURCE_DATA_DIR) + "/standard_history.txt";
    // the variable wins, whether its file exists or not
    EXPECT_EQ(bundled_table_path("/nowhere", executable), "/nowhere/standard_history.txt");
    // unset or empty: the installed copy
    EXPECT_EQ(bundled_table_path(nullptr, executable), installed);
    EXPECT_EQ(bundled_table_path("", executable), installed);
    // no installed copy: the source tree
    EXPECT_EQ(bundled_table_path(nullptr, prefix + "/elsewhere/bbnrates"), source);
    EXPECT_EQ(bundled_table_path(nullptr, ""), source);
}

// The commands take the bundled table from $BBNRATES_DATA_DIR.
TEST(BundledTable, FromTheEnvironment) {
    const std::string folder = testing::TempDir() + "data";
    mkdir(folder.c_str(), 0755);
    const std::string table = folder + "/standard_history.txt";
    // The temporary stream closes at the end of this statement, so the table is fully written
    // before `history` opens it.
    std::ofstream(table)
        << run({"generate-history", "--T9-high", "2", "--T9-low", "0.2", "--rows", "11"}).out;
    setenv("BBNRATES_DATA_DIR", folder.c_str(), 1);
    const Outcome got = run({"history", "--format", "csv"});
    // Unset before any check, so that a failing one cannot leave the variable set for later tests.
    unsetenv("BBNRATES_DATA_DIR");
    EXPECT_EQ(got.status, 0) << got.err;
    const auto cells = csv_cells(got.out);
    ASSERT_EQ(cells.size(), 3u) << got.out;  // T9 = 1 and 0.3 lie inside
    EXPECT_EQ(cells[1][1], "1");
    EXPECT_EQ(cells[2][1], "0.3");
    std::remove(table.c_str());
}

}  // namespace
