// SPDX-License-Identifier: BSD-3-Clause
// The bundled thermal history answers over the range its description gives:
// by temperature for 0.01 < T9 <= 100, by time from the first row's time up
// to, not including, the last row's.  The last row ends the range: a value
// there has no row after it to interpolate towards.
#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bbnrates.h"
#include "standard_history.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

constexpr double mev_per_t9 = 0.08617333262;  // k * 1e9 K in MeV
constexpr double first_time = 0.0099420304461533236;
constexpr double last_time = 1777373.5245439969;

double above(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }
double below(double x) { return std::nextafter(x, 0.0); }

class BundledTable : public bbn::test::StandardHistory {
  protected:
    void SetUp() override {
        StandardHistory::SetUp();
        ASSERT_EQ(COSMO_ROWS, 1001);
    }
};

TEST_F(BundledTable, BothEndsOfTheTemperatureRangeAreLookedUp) {
    // T9 = 100 is the first row itself (the power law is anchored at the
    // second row, so the first is met up to rounding).
    EXPECT_NEAR(bdf_time(100 * mev_per_t9) / first_time, 1.0, 1e-13);
    // The lowest temperature above T9 = 0.01 lies in the last interval.
    const double coldest = above(0.01 * mev_per_t9);
    const double t = bdf_time(coldest);
    EXPECT_LT(t, last_time);
    EXPECT_NEAR(t / last_time, 1.0, 1e-12);
    // T9 = 0.01 is the last row: outside, as documented, with code 85.
    double y = -1.0;
    EXPECT_EQ(
        interp_cosmo_data_checked(COL_TEMPERATURE, COL_TIME, 0.01 * mev_per_t9, &y, nullptr, 0),
        85);
    EXPECT_EQ(interp_cosmo_data_checked(COL_TEMPERATURE, COL_TIME, above(100 * mev_per_t9), &y,
                                        nullptr, 0),
              84);
    EXPECT_EXIT(bdf_time(0.01 * mev_per_t9), ExitedWithCode(85), HasSubstr("Could not find i"));
}

TEST_F(BundledTable, BothEndsOfTheTimeRangeAreLookedUp) {
    EXPECT_NEAR(bdf_temperature(first_time) / (100 * mev_per_t9), 1.0, 1e-13);
    EXPECT_NEAR(bdf_temperature(below(last_time)) / (0.01 * mev_per_t9), 1.0, 1e-12);
    for (double t : {first_time, below(last_time)}) {
        EXPECT_GT(bdf_neutrino_temperature(t), 0.0) << t;
        EXPECT_GT(bdf_nb_eta(t), 0.0) << t;
        EXPECT_LT(dTdt(t), 0.0) << t;
    }
    double y = -1.0;
    EXPECT_EQ(interp_cosmo_data_checked(COL_TIME, COL_TEMPERATURE, last_time, &y, nullptr, 0), 85);
    EXPECT_EQ(
        interp_cosmo_data_checked(COL_TIME, COL_TEMPERATURE, below(first_time), &y, nullptr, 0),
        84);
}

}  // namespace
