// SPDX-License-Identifier: BSD-3-Clause
// Null pointers given to the non-fatal forms: a message buffer may be null
// (no text is written), a result pointer or a file name may not, and each
// comes back as a status with its own line, without a crash, whether the
// call would have succeeded or failed.
#include <string>

#include <gtest/gtest.h>

#include "bbnrates.h"

namespace {

using testing::Eq;
using testing::ExitedWithCode;

// Calls the checked forms with null result, message and file name pointers and compares status and
// text with these three lines. The lookups read one global table, so each test sets the load state
// it needs first. The last test gives the null name to the fatal forms too, which must print the
// same line and exit with 1.
const std::string no_y = "ERROR  : Cannot perform interpolation: the result pointer y is null.\n";
const std::string no_result = "ERROR  : Cannot integrate: the result pointer is null.\n";
const std::string no_name = "ERROR  : Could not open the table file: its name is a null pointer.\n";

// The loaded table is global and would outlive a test, so it is freed after each one.
class NullPointers : public testing::Test {
  protected:
    void TearDown() override { free_cosmo_data(); }
};

// With a valid y these cases would end differently, for example 84 before the first row or 83 with
// no table. The null y must win over all of them, giving 86.
TEST_F(NullPointers, NullResultIsItsOwnStatusWhateverElseTheCallWouldDo) {
    struct Case {
        const char *what;
        bool loaded;
        int xcol, ycol;
        double x;
    };
    const Case cases[] = {
        {"inside the table", true, COL_TIME, COL_TEMPERATURE, 3.0},
        {"before the first row", true, COL_TIME, COL_TEMPERATURE, 0.5},
        {"at the last row", true, COL_TIME, COL_TEMPERATURE, 8.0},
        {"column out of range", true, COL_TIME, 6, 3.0},
        {"no table loaded", false, COL_TIME, COL_TEMPERATURE, 3.0},
    };
    for (const Case &c : cases) {
        if (c.loaded) {
            load_cosmo_data(BBNRATES_TEST_DATA "/cosmo_four_rows.dat");
        } else {
            free_cosmo_data();
        }
        // Filled beforehand, so a call that writes no message fails the comparison below.
        char message[256] = "untouched";
        EXPECT_EQ(interp_cosmo_data_checked(c.xcol, c.ycol, c.x, nullptr, message, sizeof message),
                  86)
            << c.what;
        EXPECT_EQ(std::string(message), no_y) << c.what;
        EXPECT_EQ(interp_cosmo_data_checked(c.xcol, c.ycol, c.x, nullptr, nullptr, 0), 86)
            << c.what;
    }

    // Process 1 is valid and 5 would give 90, yet a null result gives 91 for both.
    for (int ptype : {1, 4, 5, 0}) {
        char message[256] = "untouched";
        EXPECT_EQ(rate_pn_enu_checked(ptype, 50, 1.0, 1.0, 0.0, nullptr, message, sizeof message),
                  91)
            << ptype;
        EXPECT_EQ(std::string(message), no_result) << ptype;
        EXPECT_EQ(rate_pn_enu_checked(ptype, 50, 1.0, 1.0, 0.0, nullptr, nullptr, 0), 91) << ptype;
    }
}

TEST_F(NullPointers, NullMessageIsAllowedOnSuccessAndFailure) {
    double y = -1.0;
    EXPECT_EQ(load_cosmo_data_checked(BBNRATES_TEST_DATA "/cosmo_four_rows.dat", nullptr, 0), 0);
    EXPECT_EQ(interp_cosmo_data_checked(COL_TIME, COL_TEMPERATURE, 3.0, &y, nullptr, 0), 0);
    EXPECT_NEAR(y, 10.0 / 3.0, 1e-12);
    // A null buffer with a nonzero size must still not be written to.
    EXPECT_EQ(interp_cosmo_data_checked(COL_TIME, COL_TEMPERATURE, 0.5, &y, nullptr, 64), 84);
    EXPECT_EQ(load_cosmo_data_checked("/nonexistent/table.dat", nullptr, 64), 1);

    double v = -1.0;
    EXPECT_EQ(rate_pn_enu_checked(1, 100, 1.0, 1.0, 0.0, &v, nullptr, 0), 0);
    // Exact equality: the checked form must return the very value of the fatal one.
    EXPECT_EQ(v, rate_pn_enu(1, 100, 1.0, 1.0, 0.0));
    EXPECT_EQ(rate_pn_enu_checked(5, 100, 1.0, 1.0, 0.0, &v, nullptr, 16), 90);
}

TEST_F(NullPointers, NullFileNameFailsAsAnOpenFailure) {
    char message[256] = "untouched";
    EXPECT_EQ(load_cosmo_data_checked(nullptr, message, sizeof message), 1);
    EXPECT_EQ(std::string(message), no_name);
    EXPECT_FALSE(cosmo_data_loaded);
    // The fatal forms call exit, so each runs in a child process whose exit code and stderr are
    // matched.
    EXPECT_EXIT(load_cosmo_data(nullptr), ExitedWithCode(1), Eq(no_name));
    EXPECT_EXIT(bdf_load_cosmo(nullptr), ExitedWithCode(1), Eq(no_name));
    EXPECT_EXIT(extract_line_number(nullptr), ExitedWithCode(1), Eq(no_name));
}

}  // namespace
