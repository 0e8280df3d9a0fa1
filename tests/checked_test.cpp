// SPDX-License-Identifier: BSD-3-Clause
// The non-fatal forms: the status the fatal form would exit with, and its
// message in the caller's buffer, with the process still running.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "cosmo_files.h"

namespace {

// Drives the checked load, lookup and integral through failures and successes, comparing each
// status and message. The lookups depend on the global table: they give 83 until a load succeeds,
// then 0 or the code of the bad argument. Message buffers are reused between calls, so a success
// must also clear the text of an earlier failure.
TEST(Checked, LoadReportsTheFatalCodeAndMessage) {
    char message[512] = "untouched";
    EXPECT_EQ(load_cosmo_data_checked("/nonexistent/table.dat", message, sizeof message), 1);
    EXPECT_EQ(
        std::string(message),
        "ERROR  : Could not open file '/nonexistent/table.dat': No such file or directory.\n");
    EXPECT_FALSE(cosmo_data_loaded);

    bbn::test::TableFolder folder;
    // The first line holds words where numbers are expected, so the load stops with 80 although
    // the second line has six values.
    const std::string header = folder.write("header.dat", "t T dT Tnu rate eta\n1 2 3 4 5 6\n");
    EXPECT_EQ(load_cosmo_data_checked(header.c_str(), message, sizeof message), 80);
    EXPECT_EQ(std::string(message),
              "ERROR  : Wrong number of columns/row in file '" + header + "'.\n");
    EXPECT_FALSE(cosmo_data_loaded);

    // The text is cut to the buffer and terminated; a null buffer is fine.
    char small[8];
    // Eight bytes hold seven characters and the terminator: "ERROR" and its two spaces.
    EXPECT_EQ(load_cosmo_data_checked(header.c_str(), small, sizeof small), 80);
    EXPECT_STREQ(small, "ERROR  ");
    EXPECT_EQ(load_cosmo_data_checked(header.c_str(), nullptr, 0), 80);
}

TEST(Checked, InterpolationStatusesAndSuccess) {
    char message[256];
    double y = -1.0;
    // The table is global, so an earlier test could have left one loaded.
    free_cosmo_data();
    EXPECT_EQ(interp_cosmo_data_checked(0, 1, 3.0, &y, message, sizeof message), 83);
    EXPECT_STREQ(message, "ERROR  : Cannot perform interpolation: data not initialized.\n");

    ASSERT_EQ(
        load_cosmo_data_checked(BBNRATES_TEST_DATA "/cosmo_four_rows.dat", message, sizeof message),
        0);
    // The buffer still held the text of status 83; success empties it.
    EXPECT_STREQ(message, "");
    EXPECT_EQ(interp_cosmo_data_checked(0, 1, 3.0, &y, message, sizeof message), 0);
    EXPECT_NEAR(y, 10.0 / 3.0, 1e-12);
    // Reset, so that the check after the failed lookup shows y was not written.
    y = -1.0;
    EXPECT_EQ(interp_cosmo_data_checked(0, 1, 0.5, &y, message, sizeof message), 84);
    EXPECT_STREQ(message,
                 "ERROR  : Cannot perform interpolation: index out of range for x = 5.000e-01.\n");
    EXPECT_EQ(y, -1.0);
    // The last row has no row after it to form a bracket, so its own time is refused, with 85
    // rather than 84.
    EXPECT_EQ(interp_cosmo_data_checked(0, 1, 8.0, &y, message, sizeof message), 85);
    // Columns run from 0 to 5, so 6 is the first one out of range.
    EXPECT_EQ(interp_cosmo_data_checked(0, 6, 3.0, &y, message, sizeof message), 82);
    free_cosmo_data();
}

TEST(Checked, IntegralReportsAnUnknownProcess) {
    char message[128];
    double v = 0.0;
    EXPECT_EQ(rate_pn_enu_checked(5, 10, 1.0, 1.0, 0.0, &v, message, sizeof message), 90);
    EXPECT_STREQ(message, "ERROR  : Unknown n <--> p beta reaction type.\n");
    EXPECT_EQ(rate_pn_enu_checked(1, 100, 1.0, 1.0, 0.0, &v, message, sizeof message), 0);
    EXPECT_EQ(v, rate_pn_enu(1, 100, 1.0, 1.0, 0.0));
    EXPECT_STREQ(message, "");
}

}  // namespace
