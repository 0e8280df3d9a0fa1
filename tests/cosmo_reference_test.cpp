// SPDX-License-Identifier: BSD-3-Clause
// The table loader's column factors and the power-law interpolation against
// references that scripts/reference/rate_references.py computes for the
// fixture tests/data/reference/cosmo_table.dat: every loaded entry, and each
// accessor at the rows and inside every interval.
#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "reference/reference_table.h"

namespace {

using bbn::test::misfit;
using bbn::test::reference_path;
using bbn::test::reference_rows;
using bbn::test::ReferenceRow;

TEST(CosmoReference, LoadedColumnsAndInterpolation) {
    bdf_load_cosmo(reference_path("cosmo_table.dat").c_str());
    ASSERT_TRUE(cosmo_data_loaded);

    // Each entry is the number as read times its column's factor, one
    // double product: exact.
    const std::vector<ReferenceRow> columns = reference_rows("cosmo_columns.txt");
    ASSERT_FALSE(columns.empty());
    for (const ReferenceRow &row : columns) {
        const int c = row.integer(0), i = row.integer(1);
        ASSERT_LT(i, COSMO_ROWS);
        EXPECT_EQ(cosmo_data[c][i], row.number(2)) << "column " << c << " row " << i;
    }

    using Accessor = double (*)(double);
    const std::map<std::string, Accessor> accessors = {
        {"time", bdf_time},
        {"temperature", bdf_temperature},
        {"neutrino_temperature", bdf_neutrino_temperature},
        {"dTdt", dTdt},
        {"nb_eta", bdf_nb_eta},
    };
    const std::vector<ReferenceRow> points = reference_rows("cosmo_interp.txt");
    ASSERT_FALSE(points.empty());
    double worst = 0.0;
    for (const ReferenceRow &row : points) {
        const Accessor get = accessors.at(row.fields[0]);
        const double m = misfit(get(row.number(1)), row.number(2), row.number(3));
        worst = std::max(worst, m);
        EXPECT_LE(m, 1.0) << row.fields[0] << "(" << row.fields[1] << ") = " << get(row.number(1))
                          << " for " << row.fields[2];
    }
    ::testing::Test::RecordProperty("worst_misfit", std::to_string(worst));
    bdf_free_cosmo();
}

}  // namespace
