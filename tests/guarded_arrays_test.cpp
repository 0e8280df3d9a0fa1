// SPDX-License-Identifier: BSD-3-Clause
// Every entry point that takes an array reads and writes its elements and
// no other: each array lies against a page that allows no access, after its
// last element or before its first, so one element too many ends the test
// with SIGSEGV in the plain build too.  The values are the scalar calls'.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "bbnrates.h"
#include "guard_pages.h"
#include "standard_history.h"

namespace {

using bbn::test::GuardedArray;
using Edge = GuardedArray<double>::Edge;
using Doubles = GuardedArray<double>;

// Every test body that loops over this runs once per placement. An array can touch only one of its
// two guard pages: 101 doubles take 808 bytes, so in a 4096-byte page 3288 readable bytes lie
// between the elements and the other guard. Each placement therefore catches errors at one end,
// and both are needed.
constexpr Edge edges[] = {Edge::at_end, Edge::at_start};

// n temperatures from 0.05 to about 50, with neutrino temperatures 0.9 of them.
void fill_temperatures(Doubles &T9, Doubles &Tnu9) {
    // T9 sets the length of the loop, so Tnu9 must have at least as many elements or the write
    // below runs off its end.
    for (std::size_t i = 0; i < T9.size(); ++i) {
        // Each step multiplies by the square root of 1.3, about 1.14: i = 0 gives 0.05, i = 2
        // gives 0.065, and the last of 70 points is about 427.
        T9[i] = 0.05 * std::pow(1.3, static_cast<double>(i) / 2.0);
        Tnu9[i] = 0.9 * T9[i];
    }
}

// Compares the bytes, so 0.0 and -0.0 differ and a NaN equals a NaN of the same bits, the reverse
// of what == would say.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(GuardedArrays, RateVectors) {
    for (Edge edge : edges) {
        Doubles f(RATE_SLOTS, edge), r(RATE_SLOTS, edge), q(RATE_SLOTS, edge),
            vec(RATE_SLOTS, edge);
        q.fill(0.5);
        // These calls overwrite the same vectors and no value is checked. What is tested is that
        // each of them returns without touching a guard page.
        for (int variant : {0, 1, 2}) {
            rate_pn(variant, f.data(), r.data(), 1.0, 0.9, 879.4);
            rate_all(variant, f.data(), 1.0);
            rate_weak(variant, vec.data());
            bdf_rates(variant, BDF_SCALE_NP | BDF_SCALE_NUCLEAR, f.data(), r.data(), 1.0, 0.9,
                      879.4, 1.1);
        }
        rate_pn_noerr(f.data(), r.data(), 20, 1.0, 0.9, 879.4, 0.0);
        rate_pn_sampled(0.5, f.data(), r.data(), 1.0, 0.9, 879.4);
        rate_weak_sampled(q.data(), vec.data());
        rate_all_sampled(q.data(), f.data(), 1.0);
        bdf_rates_sampled(q.data(), BDF_SCALE_NP | BDF_SCALE_NUCLEAR, f.data(), r.data(), 1.0, 0.9,
                          879.4, 1.1);
        // The expected vectors are ordinary stack arrays filled by the same call as the last
        // guarded one. A call that writes f or r must not be put between the two, or the
        // comparison of all RATE_SLOTS entries would be against other rates.
        double want_f[RATE_SLOTS], want_r[RATE_SLOTS];
        bdf_rates_sampled(q.data(), BDF_SCALE_NP | BDF_SCALE_NUCLEAR, want_f, want_r, 1.0, 0.9,
                          879.4, 1.1);
        EXPECT_EQ(std::memcmp(f.data(), want_f, sizeof want_f), 0);
        EXPECT_EQ(std::memcmp(r.data(), want_r, sizeof want_r), 0);
    }
}

// The array forms at a few points and at more than one block of points.
TEST(GuardedArrays, ArrayForms) {
    char message[64];
    for (Edge edge : edges) {
        for (int n : {1, 3, 70}) {
            const std::size_t points = static_cast<std::size_t>(n);
            Doubles T9(points, edge), Tnu9(points, edge), out1(points, edge), out2(points, edge);
            Doubles f(points * RATE_SLOTS, edge), r(points * RATE_SLOTS, edge);
            Doubles q(RATE_SLOTS, edge);
            q.fill(-0.25);
            fill_temperatures(T9, Tnu9);
            // Only the last point is compared with the scalar call. It is the one that touches the
            // guard in the at_end placement, and at 70 points it shows that the tail of the array
            // was reached.
            const int last = n - 1;
            double fs[RATE_SLOTS], rs[RATE_SLOTS];

            ASSERT_EQ(rate_pn_many(0, n, T9.data(), Tnu9.data(), 879.4, out1.data(), out2.data(),
                                   message, sizeof message),
                      0);
            rate_pn(0, fs, rs, T9[last], Tnu9[last], 879.4);
            EXPECT_TRUE(same(out1[last], fs[1]) && same(out2[last], rs[1])) << n;
            ASSERT_EQ(rate_pn_sampled_many(0.5, n, T9.data(), Tnu9.data(), 879.4, out1.data(),
                                           out2.data(), message, sizeof message),
                      0);
            // Without Tnu9 (T9 stands in), read no further than T9's end.
            ASSERT_EQ(rate_pn_many(0, n, T9.data(), nullptr, 879.4, out1.data(), out2.data(),
                                   message, sizeof message),
                      0);
            // fs and rs still come from the scalar call with Tnu9 at 0.9 of T9, so this also
            // requires that putting T9 in place of Tnu9 changes no bit of slot 1.
            EXPECT_TRUE(same(out1[last], fs[1]) && same(out2[last], rs[1])) << n;
            ASSERT_EQ(rate_pn_sampled_many(0.5, n, T9.data(), nullptr, 879.4, out1.data(),
                                           out2.data(), message, sizeof message),
                      0);
            for (int flags : {0, BDF_SCALE_NP | BDF_SCALE_NUCLEAR}) {
                ASSERT_EQ(bdf_rates_many(1, flags, n, T9.data(), Tnu9.data(), 879.4, 1.1, f.data(),
                                         r.data(), message, sizeof message),
                          0);
                bdf_rates(1, flags, fs, rs, T9[last], Tnu9[last], 879.4, 1.1);
                // The start of the last row: with 70 points and 101 slots it is 7070 - 101 = 6969,
                // which is 69 * 101. Here the forward rates f are compared, and r is compared
                // after the sampled call below.
                EXPECT_EQ(std::memcmp(&f[points * RATE_SLOTS - RATE_SLOTS], fs, sizeof fs), 0)
                    << n << " points, flags " << flags;
            }
            ASSERT_EQ(bdf_rates_sampled_many(q.data(), 0, n, T9.data(), Tnu9.data(), 879.4, 1.0,
                                             f.data(), r.data(), message, sizeof message),
                      0);
            bdf_rates_sampled(q.data(), 0, fs, rs, T9[last], Tnu9[last], 879.4, 1.0);
            EXPECT_EQ(std::memcmp(&r[points * RATE_SLOTS - RATE_SLOTS], rs, sizeof rs), 0) << n;
            ASSERT_EQ(rate_pn_enu_many(2, 30, n, T9.data(), Tnu9.data(), 0.1, out1.data(), message,
                                       sizeof message),
                      0);
            EXPECT_TRUE(same(out1[last], rate_pn_enu(2, 30, T9[last], Tnu9[last], 0.1))) << n;
            // Before these two calls the last row of f and fs both come from the sampled call with
            // equal arguments. A slot that rate_all left alone would thus still compare equal,
            // which the order of the calls keeps true.
            rate_all_many(0, n, T9.data(), f.data());
            rate_all(0, fs, T9[last]);
            EXPECT_EQ(std::memcmp(&f[points * RATE_SLOTS - RATE_SLOTS], fs, sizeof fs), 0) << n;
        }
    }
}

// The table's searches over a column of n rows, ascending and descending,
// for points before, inside, at and past its ends.
TEST(GuardedArrays, TableSearches) {
    for (Edge edge : edges) {
        for (int rows : {2, 3, 9}) {
            Doubles up(static_cast<std::size_t>(rows), edge),
                down(static_cast<std::size_t>(rows), edge);
            for (int i = 0; i < rows; ++i) {
                // For 3 rows, up is 1, 2, 3 and down is 3, 2, 1, so the same x lies inside, on an
                // end or outside both columns.
                up[i] = 1.0 + i;
                down[i] = static_cast<double>(rows) - i;
            }
            EXPECT_EQ(determine_sort_order(up.data(), rows), 0);
            EXPECT_EQ(determine_sort_order(down.data(), rows), 1);
            for (double x : {0.5, 1.0, 1.5, rows - 0.5, static_cast<double>(rows), rows + 1.0}) {
                const int i = find_index(up.data(), rows, x);
                const int j = find_index(down.data(), rows, x);
                // Bounds on the index alone, -1 and rows included, since the point of the test is
                // the memory the search reads. The exact row found is not pinned here.
                EXPECT_TRUE(i >= -1 && i <= rows) << rows << " rows, x " << x;
                EXPECT_TRUE(j >= -1 && j <= rows) << rows << " rows, x " << x;
            }
        }
    }
}

// GoogleTest wants all tests of one suite to share one fixture class, so the test that needs the
// history cannot join the GuardedArrays suite of plain TESTs and gets a suite of its own.
class GuardedHostArrays : public bbn::test::StandardHistory {};

TEST_F(GuardedHostArrays, DrawsRunsAndInterpolation) {
    char message[64];
    for (Edge edge : edges) {
        Doubles q(RATE_SLOTS, edge), rows(FREEZEOUT_ROWS * FREEZEOUT_COLUMNS, edge);
        // The milestones go hottest first, or the run is refused. A custom run gives two rows more
        // than it has milestones, so 2 milestones need the 4 rows allotted here.
        Doubles milestones({3.0, 1.0}, edge), custom_rows(4 * FREEZEOUT_COLUMNS, edge);
        Doubles Y_p(2, edge), values({0.24, 0.25, 0.26}, edge);
        int n_rows = 0;
        double y = 0.0, mean = 0.0;
        // Seed 7 and draw 3 are used again by the Monte Carlo call below, which is what makes the
        // two results comparable.
        ASSERT_EQ(draw_deviates(7, 3, q.data(), message, sizeof message), 0);
        ASSERT_EQ(freezeout_run(879.4, 1.0, 1.0, rows.data(), &n_rows, &y, message, sizeof message),
                  0);
        EXPECT_EQ(n_rows, FREEZEOUT_ROWS);
        ASSERT_EQ(freezeout_run_custom(879.4, 1.0, 1.0, milestones.data(), 2, 50.0,
                                       custom_rows.data(), &n_rows, &y, message, sizeof message),
                  0);
        EXPECT_EQ(n_rows, 4);
        ASSERT_EQ(freezeout_run_sampled(q.data(), 879.4, 0.5, rows.data(), &n_rows, &y, message,
                                        sizeof message),
                  0);
        ASSERT_EQ(
            freezeout_monte_carlo(7, 3, 2, 879.4, 0.5, 2, Y_p.data(), message, sizeof message), 0);
        // The Monte Carlo starts at draw 3 of seed 7 with the same lifetime and spread as the
        // sampled run, so its first Y_p must be that run's y to the bit. Nothing may overwrite y
        // in between.
        EXPECT_TRUE(same(Y_p[0], y));
        ASSERT_EQ(
            sample_statistics(3, values.data(), &mean, nullptr, nullptr, message, sizeof message),
            0);
        // A tolerance, because 0.24, 0.25 and 0.26 are not all exact in binary and their sum may
        // be off in the last bit.
        EXPECT_NEAR(mean, 0.25, 1e-15);

        Doubles times({1.0, 10.0, 100.0}, edge), temperatures(3, edge);
        ASSERT_EQ(interp_cosmo_data_many(COL_TIME, COL_TEMPERATURE, 3, times.data(),
                                         temperatures.data(), message, sizeof message),
                  0);
        EXPECT_TRUE(same(temperatures[2], temperature(100.0)));
    }
}

// A message cut to the buffer's size ends inside it, and strings are read up
// to their terminating zero only.
TEST(GuardedArrays, MessagesAndStrings) {
    using Chars = GuardedArray<char>;
    for (GuardedArray<char>::Edge edge : {Chars::at_end, Chars::at_start}) {
        for (int size : {1, 2, 10, 64}) {
            Chars message(static_cast<std::size_t>(size), edge);
            message.fill('x');  // a buffer of one byte holds the terminator alone
            // The arrays are null as well as the count negative, so the count has to be checked
            // first for this status to come back.
            EXPECT_EQ(rate_pn_many(0, -1, nullptr, nullptr, 879.4, nullptr, nullptr, message.data(),
                                   size),
                      HOST_BAD_COUNT);
            EXPECT_EQ(
                std::string(message.data()),
                std::string("ERROR  : rate_pn_many: n = -1 is negative.\n").substr(0, size - 1));
            double result = 0.0;
            // The message for an unknown process goes into the same guarded buffer. Its text is
            // not compared, only the status and that the write stays inside.
            EXPECT_EQ(rate_pn_enu_checked(7, 10, 1.0, 1.0, 0.0, &result, message.data(), size), 90);
        }
        const std::string missing = testing::TempDir() + "missing.dat";
        // One byte more than the name, for its terminator. In the at_end placement that zero is
        // the last readable byte, so a reader that goes past it faults.
        Chars name(missing.size() + 1, edge);
        std::memcpy(name.data(), missing.c_str(), missing.size() + 1);
        char text[512];
        EXPECT_EQ(load_cosmo_data_checked(name.data(), text, sizeof text), 1);
        EXPECT_NE(std::string(text).find(missing), std::string::npos) << text;
        Chars a({'a', 'b', '\0'}, edge), b({'c', '\0'}, edge);
        // join_strings returns memory that the caller owns and must release with free.
        char *joined = join_strings(a.data(), b.data());
        EXPECT_STREQ(joined, "abc");
        std::free(joined);
    }
}

}  // namespace
