// SPDX-License-Identifier: BSD-3-Clause
// Every rate against its reference evaluated in 50-digit arithmetic by
// scripts/reference/rate_references.py from the fits written out a second
// time: the nuclear slots in all three variants at temperatures in every
// branch, at each threshold and its neighbouring doubles and at both ends of
// the range; slot 1 of the neutron-proton fit; the decay table; and the
// trapezoidal integrals of rate_pn_enu.  A change of any constant of the fits
// by one part in 10^9 moves some reference by more than its tolerance.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "reference/reference_table.h"
#include "support.h"

namespace {

using bbn::test::misfit;
using bbn::test::reference_rows;
using bbn::test::ReferenceRow;

// Compares the nuclear slots of one table, all three variants per row.
void check_slot_table(const std::string &name, int first, int last) {
    const std::vector<ReferenceRow> rows = reference_rows(name);
    ASSERT_FALSE(rows.empty()) << name;
    bool seen[RATE_SLOTS] = {};
    double worst = 0.0;
    for (const ReferenceRow &row : rows) {
        const int s = row.integer(0);
        const double T9 = row.number(1);
        ASSERT_TRUE(s >= first && s <= last) << name << ": slot " << s;
        seen[s] = true;
        for (int variant : {0, 1, 2}) {
            auto f = bbn::test::filled();
            rate_all(variant, f.data(), T9);
            const double want = row.number(2 + 2 * variant);
            const double m = misfit(f[s], want, row.number(3 + 2 * variant));
            worst = std::max(worst, m);
            EXPECT_LE(m, 1.0) << "slot " << s << " T9 " << row.fields[1] << " variant " << variant
                              << ": " << f[s] << " for " << row.fields[2 + 2 * variant];
        }
    }
    for (int s = first; s <= last; ++s) EXPECT_TRUE(seen[s]) << "no reference for slot " << s;
    ::testing::Test::RecordProperty("worst_misfit", std::to_string(worst));
}

TEST(RatesReference, Slots12To24) { check_slot_table("slots_12_24.txt", 12, 24); }
TEST(RatesReference, Slots25To44) { check_slot_table("slots_25_44.txt", 25, 44); }
TEST(RatesReference, Slots45To100) { check_slot_table("slots_45_100.txt", 45, 100); }

TEST(RatesReference, NeutronProtonFitAndDecays) {
    const std::vector<ReferenceRow> pn = reference_rows("neutron_proton.txt");
    ASSERT_FALSE(pn.empty());
    double worst = 0.0;
    for (const ReferenceRow &row : pn) {
        const int variant = row.integer(0);
        auto f = bbn::test::filled(), r = bbn::test::filled();
        rate_pn(variant, f.data(), r.data(), row.number(1), row.number(2), row.number(3));
        const double mf = misfit(f[1], row.number(4), row.number(5));
        const double mr = misfit(r[1], row.number(6), row.number(7));
        worst = std::max({worst, mf, mr});
        EXPECT_LE(mf, 1.0) << "forward, variant " << variant << " T9 " << row.fields[1];
        EXPECT_LE(mr, 1.0) << "reverse, variant " << variant << " T9 " << row.fields[1];
    }
    ::testing::Test::RecordProperty("worst_misfit", std::to_string(worst));

    // Each decay value is one double product: exact.
    const std::vector<ReferenceRow> decays = reference_rows("decays.txt");
    ASSERT_EQ(decays.size(), 30u);
    for (const ReferenceRow &row : decays) {
        auto v = bbn::test::filled();
        rate_weak(row.integer(0), v.data());
        EXPECT_EQ(v[row.integer(1)], row.number(2))
            << "slot " << row.integer(1) << " variant " << row.integer(0);
    }
}

TEST(RatesReference, PnEnuTrapezoid) {
    const std::vector<ReferenceRow> rows = reference_rows("pn_enu.txt");
    ASSERT_FALSE(rows.empty());
    double worst = 0.0;
    for (const ReferenceRow &row : rows) {
        const double got = rate_pn_enu(row.integer(0), row.integer(1), row.number(2), row.number(3),
                                       row.number(4));
        const double m = misfit(got, row.number(5), row.number(6));
        worst = std::max(worst, m);
        EXPECT_LE(m, 1.0) << "ptype " << row.fields[0] << " n " << row.fields[1] << " T9 "
                          << row.fields[2] << " Tnu9 " << row.fields[3] << ": " << got << " for "
                          << row.fields[5];
    }
    ::testing::Test::RecordProperty("worst_misfit", std::to_string(worst));
}

}  // namespace
