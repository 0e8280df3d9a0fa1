// SPDX-License-Identifier: BSD-3-Clause
// The host functions of bbnrates/host.h: the array forms are the scalar
// calls to the bit, every bad argument gets its status and message, and the
// statistics of a sample.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "bbnrates.h"
#include "host/status.h"
#include "standard_history.h"
#include "support.h"

namespace {

using bbn::test::standard_history;

// n counts doubles, not bytes. Comparing bytes lets NaN results match when their bits do and tells
// -0.0 from 0.0, which a comparison by value would not.
bool same_bits(const double *a, const double *b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// Two parallel arrays: entry i of each belongs to point i. The array forms get both pointers and a
// single count, so the vectors must have the same length.
struct Points {
    std::vector<double> T9, Tnu9;
};

// Builds the temperatures shared by the tests of the array forms, ordinary ones first and then
// zero, a negative value, infinity and NaN, so that the array code has to treat odd input exactly
// as the scalar code does.
Points sweep() {
    Points p;
    p.T9 = bbn::test::threshold_sweep(200);  // not a multiple of any block size
    p.T9.insert(p.T9.end(), {0.0, -1.0, HUGE_VAL, std::nan("")});
    // Runs after the special values are added, so that they get a partner too: 0.9 times infinity
    // is infinity and 0.9 times NaN is NaN.
    for (double t : p.T9) p.Tnu9.push_back(0.9 * t);
    return p;
}

// The array forms take their count as an int, hence the cast from size_t.
int count(const Points &p) { return static_cast<int>(p.T9.size()); }

// Compares the compact outputs, one double per point, with slot 1 of the full vectors the scalar
// call fills. It does so for the variants and then for sampled deviates.
TEST(ArrayForms, SlotOneIsRatePn) {
    const Points p = sweep();
    const int n = count(p);
    std::vector<double> f1(n), r1(n), f1_no_tnu(n), r1_no_tnu(n);
    // Variant 7 is none of 0, 1 and 2 used elsewhere. The array form must accept it and give
    // whatever the scalar call gives.
    for (int variant : {0, 1, 2, 7}) {
        ASSERT_EQ(rate_pn_many(variant, n, p.T9.data(), p.Tnu9.data(), 885.0, f1.data(), r1.data(),
                               nullptr, 0),
                  0);
        // The same call without Tnu9, into separate outputs so that both results can be compared
        // after the loop.
        ASSERT_EQ(rate_pn_many(variant, n, p.T9.data(), nullptr, 885.0, f1_no_tnu.data(),
                               r1_no_tnu.data(), nullptr, 0),
                  0);
        for (int i = 0; i < n; ++i) {
            double f[RATE_SLOTS], r[RATE_SLOTS];
            rate_pn(variant, f, r, p.T9[i], p.Tnu9[i], 885.0);
            ASSERT_TRUE(same_bits(&f1[i], &f[1], 1) && same_bits(&r1[i], &r[1], 1))
                << "variant " << variant << ", T9 = " << p.T9[i];
        }
        // The first call had Tnu9 at 0.9 of T9 and the second had none, yet the results must agree
        // to the bit: slot 1 does not depend on the neutrino temperature.
        EXPECT_TRUE(same_bits(f1.data(), f1_no_tnu.data(), n) &&
                    same_bits(r1.data(), r1_no_tnu.data(), n));
    }
    // Zero, both signs, fractions and a NaN deviate, which must pass through the array form with
    // the same bits as through the scalar one and is no error.
    for (double q1 : {0.0, 1.0, -1.0, 0.37, -2.5, std::nan("")}) {
        ASSERT_EQ(rate_pn_sampled_many(q1, n, p.T9.data(), p.Tnu9.data(), 885.0, f1.data(),
                                       r1.data(), nullptr, 0),
                  0);
        for (int i = 0; i < n; ++i) {
            double f[RATE_SLOTS], r[RATE_SLOTS];
            rate_pn_sampled(q1, f, r, p.T9[i], p.Tnu9[i], 885.0);
            ASSERT_TRUE(same_bits(&f1[i], &f[1], 1) && same_bits(&r1[i], &r[1], 1))
                << "q1 " << q1 << ", T9 = " << p.T9[i];
        }
    }
}

// Every entry of both vectors, for variants, deviates, every flag and
// scale, as the per-step calls fill them.
TEST(ArrayForms, RateVectorsAreBdfRates) {
    const Points p = sweep();
    const int n = count(p);
    const std::size_t size = static_cast<std::size_t>(n) * RATE_SLOTS;
    // Both vectors start at fill_value, so in the first combination an entry the array form failed
    // to write would still hold it in place of a rate. Later combinations overwrite earlier
    // results.
    std::vector<double> f(size, bbn::test::fill_value), r(size, bbn::test::fill_value);
    std::vector<double> drawn(RATE_SLOTS);
    ASSERT_EQ(draw_deviates(3, 1, drawn.data(), nullptr, 0), 0);
    // A drawn vector has a different deviate in each slot, so a form that mixed up slots would
    // show. The constant vectors of +1 and -1 move all the rates one way.
    const std::vector<std::vector<double>> deviates = {drawn, std::vector<double>(RATE_SLOTS, 1.0),
                                                       std::vector<double>(RATE_SLOTS, -1.0)};
    // The last entry adds a bit that is neither of the two named flags. Both forms must treat it
    // alike, and the array form must not refuse it.
    for (int flags :
         {0, BDF_SCALE_NP, BDF_SCALE_NUCLEAR, BDF_SCALE_NP | BDF_SCALE_NUCLEAR | 0x40}) {
        // One factor that changes nothing, one above 1 and one below.
        for (double scale : {1.0, 1.1, 0.7}) {
            for (int variant : {0, 1, 2}) {
                ASSERT_EQ(bdf_rates_many(variant, flags, n, p.T9.data(), p.Tnu9.data(), 879.4,
                                         scale, f.data(), r.data(), nullptr, 0),
                          0);
                for (int i = 0; i < n; ++i) {
                    double fi[RATE_SLOTS], ri[RATE_SLOTS];
                    bdf_rates(variant, flags, fi, ri, p.T9[i], p.Tnu9[i], 879.4, scale);
                    // Row i of the output starts at i * RATE_SLOTS, and its RATE_SLOTS entries are
                    // in the order the scalar call uses.
                    ASSERT_TRUE(same_bits(&f[i * RATE_SLOTS], fi, RATE_SLOTS) &&
                                same_bits(&r[i * RATE_SLOTS], ri, RATE_SLOTS))
                        << "variant " << variant << ", flags " << flags << ", scale " << scale
                        << ", T9 = " << p.T9[i];
                }
            }
            for (const std::vector<double> &q : deviates) {
                // One vector of deviates serves all points of the call. It is not indexed by
                // point, unlike T9 and Tnu9.
                ASSERT_EQ(bdf_rates_sampled_many(q.data(), flags, n, p.T9.data(), p.Tnu9.data(),
                                                 879.4, scale, f.data(), r.data(), nullptr, 0),
                          0);
                for (int i = 0; i < n; ++i) {
                    double fi[RATE_SLOTS], ri[RATE_SLOTS];
                    bdf_rates_sampled(q.data(), flags, fi, ri, p.T9[i], p.Tnu9[i], 879.4, scale);
                    ASSERT_TRUE(same_bits(&f[i * RATE_SLOTS], fi, RATE_SLOTS) &&
                                same_bits(&r[i * RATE_SLOTS], ri, RATE_SLOTS))
                        << "flags " << flags << ", scale " << scale << ", T9 = " << p.T9[i];
                }
            }
        }
    }
}

TEST(ArrayForms, IntegralsAreRatePnEnu) {
    Points p;
    // Sixteen points from 0.05 up to about 143; the next product, about 243, ends the loop.
    for (double t = 0.05; t < 200.0; t *= 1.7) {
        p.T9.push_back(t);
        p.Tnu9.push_back(0.95 * t);
    }
    const int n = count(p);
    std::vector<double> result(n);
    for (int ptype = 1; ptype <= 4; ++ptype) {
        // Counts of zero and below are included: for processes 1 to 4 they are no error, and the
        // result must be the scalar call's.
        for (int n_points : {-3, 0, 1, 2, 37, 100}) {
            ASSERT_EQ(rate_pn_enu_many(ptype, n_points, n, p.T9.data(), p.Tnu9.data(), 0.25,
                                       result.data(), nullptr, 0),
                      0);
            for (int i = 0; i < n; ++i) {
                const double want = rate_pn_enu(ptype, n_points, p.T9[i], p.Tnu9[i], 0.25);
                ASSERT_TRUE(same_bits(&result[i], &want, 1))
                    << "process " << ptype << ", " << n_points << " points, T9 = " << p.T9[i];
            }
        }
    }
}

// By time and by temperature across the whole table, its rows included.
TEST(ArrayForms, InterpolationIsTheTables) {
    char message[512];
    // Loads the table the interpolation works on. It is global state, which is why the test frees
    // it at its end.
    ASSERT_EQ(load_cosmo_data_checked(standard_history.c_str(), message, sizeof message), 0);
    struct Columns {
        int x, y;
    };
    // Time serves as the argument and so does temperature, so the search runs over two different
    // columns.
    for (Columns c : {Columns{COL_TIME, COL_TEMPERATURE}, Columns{COL_TEMPERATURE, COL_TIME},
                      Columns{COL_TIME, COL_NEUTRINO_TEMPERATURE}, Columns{COL_TIME, COL_NB_ETA}}) {
        const double *column = cosmo_data[c.x];
        std::vector<double> x;
        // Each seventh row gives two arguments: the row's own value, where the interpolation meets
        // a table entry, and the midpoint to the next row. The bound row + 1 < COSMO_ROWS keeps
        // column[row + 1] inside the column.
        for (int row = 0; row + 1 < COSMO_ROWS; row += 7) {
            x.push_back(column[row]);
            x.push_back(0.5 * (column[row] + column[row + 1]));
        }
        std::vector<double> y(x.size());
        ASSERT_EQ(interp_cosmo_data_many(c.x, c.y, static_cast<int>(x.size()), x.data(), y.data(),
                                         message, sizeof message),
                  0)
            << message;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double want = interp_cosmo_data(c.x, c.y, x[i]);
            ASSERT_TRUE(same_bits(&y[i], &want, 1)) << c.x << " -> " << c.y << " at " << x[i];
        }
    }
    // The first failing point: its status and message, the points before it
    // written, the rest untouched.
    const double x[] = {1.0, 2.0, -1.0, 3.0};
    // The -7 entries are markers. They must survive the call at the failing point and after it,
    // which shows that nothing is written from there on.
    double y[] = {0.0, 0.0, -7.0, -7.0};
    // The third argument, -1, lies outside the time column. The call stops there with 84, although
    // the fourth argument is valid.
    EXPECT_EQ(interp_cosmo_data_many(COL_TIME, COL_TEMPERATURE, 4, x, y, message, sizeof message),
              84);
    EXPECT_STREQ(message,
                 "ERROR  : Cannot perform interpolation: index out of range for x = -1.000e+00.\n");
    EXPECT_EQ(y[1], temperature(2.0));
    EXPECT_EQ(y[2], -7.0);
    EXPECT_EQ(y[3], -7.0);
    // Later tests count on no table being loaded, for instance those that expect status 83, so the
    // global table has to go.
    free_cosmo_data();
}

// A call and what it must answer.
struct Refusal {
    // Names the case in a failure report and has no part in the comparison.
    const char *what;
    // Takes the message buffer and its size and supplies the other arguments itself, so that one
    // refusal can be repeated with a full buffer, with none and with a short one.
    std::function<int(char *, int)> call;
    int status;
    // The whole text, with the prefix and the final newline, compared character for character.
    const char *message;
};

// No table is loaded while these cases run. A function that looked for the table before its
// arguments would answer 83, so the expected statuses also fix that arguments are checked first.
// Several cases carry two errors at once and thereby fix which of them is reported.
TEST(HostArguments, EveryBadArgumentHasItsStatusAndMessage) {
    // The deviates are all zero, so a case that passes q fails for the argument it is about and
    // not for q.
    double q[RATE_SLOTS] = {}, rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], values[4] = {1, 2, 3, 4};
    double out[4], out2[4], Y_p = 0.0;
    int n_rows = 0;
    const double T9[4] = {1, 2, 3, 4}, milestones[2] = {3, 1};
    // rising breaks the hottest-first order at its first step. milestone_nan has a valid first
    // entry, so the message has to name index 1.
    const double rising[4] = {1, 1.3, 3, 10}, milestone_nan[2] = {3, NAN};
    const std::vector<Refusal> cases = {
        {"draw_deviates without q",
         [&](char *m, int s) { return draw_deviates(1, 2, nullptr, m, s); }, HOST_NULL_POINTER,
         "ERROR  : draw_deviates: q is a null pointer.\n"},
        {"rows without n_rows",
         [&](char *m, int s) { return freezeout_run(879.4, 1, 1, rows, nullptr, &Y_p, m, s); },
         HOST_NULL_POINTER, "ERROR  : freezeout_run: n_rows is a null pointer.\n"},
        {"n_rows without rows",
         [&](char *m, int s) { return freezeout_run(879.4, 1, 1, nullptr, &n_rows, &Y_p, m, s); },
         HOST_NULL_POINTER, "ERROR  : freezeout_run: rows is a null pointer.\n"},
        {"negative milestone count",
         [&](char *m, int s) {
             // The milestones are null and the steps are 0 too. The negative count is reported, so
             // it is checked before both.
             return freezeout_run_custom(879.4, 1, 1, nullptr, -1, 0.0, nullptr, nullptr, &Y_p, m,
                                         s);
         },
         HOST_BAD_COUNT, "ERROR  : freezeout_run_custom: n_milestones = -1 is negative.\n"},
        {"milestones past the row count",
         [&](char *m, int s) {
             // The run has two rows more than milestones, so INT_MAX - 1 of them would need
             // INT_MAX + 1 rows, which no int holds. The array has two entries, so the refusal
             // must come before the milestones are read.
             return freezeout_run_custom(879.4, 1, 1, milestones, INT_MAX - 1, 200.0, nullptr,
                                         nullptr, &Y_p, m, s);
         },
         HOST_BAD_COUNT,
         "ERROR  : freezeout_run_custom: n_milestones = 2147483646 leaves no room to count the "
         "rows.\n"},
        {"the most milestones that leave room for the rows, with no steps",
         [&](char *m, int s) {
             // INT_MAX - 2 milestones give exactly INT_MAX rows, so the count is accepted. The
             // steps of 0 must then be refused before the milestones are scanned, because the
             // array has only two entries.
             return freezeout_run_custom(879.4, 1, 1, milestones, INT_MAX - 2, 0.0, nullptr,
                                         nullptr, &Y_p, m, s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_custom: steps_per_efold = 0 is outside (0, 1e+06].\n"},
        {"custom run with rows and no n_rows",
         [&](char *m, int s) {
             // Rows and n_rows go together: both null is accepted, as cases below show, but either
             // one alone is refused.
             return freezeout_run_custom(879.4, 1, 1, milestones, 2, 200.0, rows, nullptr, &Y_p, m,
                                         s);
         },
         HOST_NULL_POINTER, "ERROR  : freezeout_run_custom: n_rows is a null pointer.\n"},
        {"milestones missing",
         [&](char *m, int s) {
             // The steps are 0 here as well, so the null milestones are reported ahead of the step
             // count.
             return freezeout_run_custom(879.4, 1, 1, nullptr, 2, 0.0, rows, &n_rows, &Y_p, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : freezeout_run_custom: milestones_T9 is a null pointer.\n"},
        {"no steps",
         [&](char *m, int s) {
             return freezeout_run_custom(879.4, 1, 1, milestones, 2, 0.0, rows, &n_rows, &Y_p, m,
                                         s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_custom: steps_per_efold = 0 is outside (0, 1e+06].\n"},
        {"steps NaN",
         [&](char *m, int s) {
             // Comparisons with NaN are false, so a test for steps <= 0 or > 1e6 alone would let
             // it through. It has to be refused like a number outside the range.
             return freezeout_run_custom(879.4, 1, 1, milestones, 2, NAN, nullptr, nullptr, &Y_p, m,
                                         s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_custom: steps_per_efold = nan is outside (0, 1e+06].\n"},
        {"too many steps",
         [&](char *m, int s) {
             return freezeout_run_custom(879.4, 1, 1, milestones, 2, 2e6, nullptr, nullptr, &Y_p, m,
                                         s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_custom: steps_per_efold = 2e+06 is outside (0, 1e+06].\n"},
        {"milestones coldest first",
         [&](char *m, int s) {
             // Every step of this array rises, and the message names the first offending pair,
             // indices 0 and 1.
             return freezeout_run_custom(879.4, 1, 1, rising, 4, 200.0, nullptr, nullptr, &Y_p, m,
                                         s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_custom: milestones_T9[1] = 1.3 is hotter than milestones_T9[0] = "
         "1: the milestones go hottest first.\n"},
        {"a milestone NaN",
         [&](char *m, int s) {
             // NaN is neither hotter nor colder than 3, so a check of the order cannot find it. It
             // has its own check and its own text.
             return freezeout_run_custom(879.4, 1, 1, milestone_nan, 2, 200.0, nullptr, nullptr,
                                         &Y_p, m, s);
         },
         HOST_BAD_ARGUMENT, "ERROR  : freezeout_run_custom: milestones_T9[1] is not a number.\n"},
        {"sampled run with rows and no n_rows",
         [&](char *m, int s) {
             return freezeout_run_sampled(q, 879.4, 0.0, rows, nullptr, &Y_p, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : freezeout_run_sampled: n_rows is a null pointer.\n"},
        {"sampled run with n_rows and no rows",
         [&](char *m, int s) {
             return freezeout_run_sampled(q, 879.4, 0.0, nullptr, &n_rows, &Y_p, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : freezeout_run_sampled: rows is a null pointer.\n"},
        {"sampled run without q",
         [&](char *m, int s) {
             return freezeout_run_sampled(nullptr, 879.4, 0.0, nullptr, nullptr, &Y_p, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : freezeout_run_sampled: q is a null pointer.\n"},
        {"lifetime 0",
         [&](char *m, int s) {
             // The spread is 0, which is valid for any lifetime, so the lifetime itself is what
             // gets refused.
             return freezeout_run_sampled(q, 0.0, 0.0, nullptr, nullptr, &Y_p, m, s);
         },
         HOST_BAD_ARGUMENT, "ERROR  : freezeout_run_sampled: tau_n = 0 s is not positive.\n"},
        {"spread above tau_n / 10",
         [&](char *m, int s) {
             // The limit follows the lifetime: 879.4 / 10 = 87.94, and 88 is just above it.
             return freezeout_run_sampled(q, 879.4, 88.0, nullptr, nullptr, &Y_p, m, s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_sampled: tau_n_sigma = 88 s is outside 0 to tau_n / 10 = 87.94 "
         "s.\n"},
        {"negative spread",
         [&](char *m, int s) { return freezeout_monte_carlo(0, 0, 4, 100.0, -0.5, 1, out, m, s); },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_monte_carlo: tau_n_sigma = -0.5 s is outside 0 to tau_n / 10 = 10 "
         "s.\n"},
        {"negative draw count",
         [&](char *m, int s) { return freezeout_monte_carlo(0, 0, -1, 879.4, 0, 1, out, m, s); },
         HOST_BAD_COUNT, "ERROR  : freezeout_monte_carlo: count = -1 is negative.\n"},
        {"draws past 2^64 - 1",
         [&](char *m, int s) {
             // Draws are numbered from the first one up, so two draws from 2^64 - 1 would need the
             // number 2^64, which wraps to 0. The message writes the last draw as a sum because
             // the sum itself does not fit.
             return freezeout_monte_carlo(0, UINT64_MAX, 2, 879.4, 0, 1, out, m, s);
         },
         HOST_BAD_COUNT,
         "ERROR  : freezeout_monte_carlo: draws 18446744073709551615 to 18446744073709551615 + 1 "
         "pass 2^64 - 1.\n"},
        {"Monte Carlo without Y_p",
         [&](char *m, int s) { return freezeout_monte_carlo(0, 0, 3, 879.4, 0, 1, nullptr, m, s); },
         HOST_NULL_POINTER, "ERROR  : freezeout_monte_carlo: Y_p is a null pointer.\n"},
        {"negative thread count",
         [&](char *m, int s) { return freezeout_monte_carlo(0, 0, 3, 879.4, 0, -2, out, m, s); },
         HOST_BAD_ARGUMENT, "ERROR  : freezeout_monte_carlo: threads = -2 is outside 0 to 1024.\n"},
        {"threads past the cap",
         [&](char *m, int s) {
             // One past the cap of 1024. A count of 0 is inside the accepted range.
             return freezeout_monte_carlo(0, 0, 3, 879.4, 0, HOST_MAX_THREADS + 1, out, m, s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_monte_carlo: threads = 1025 is outside 0 to 1024.\n"},
        {"lifetime 0, before the table",
         [&](char *m, int s) { return freezeout_run(0.0, 1, 1, rows, &n_rows, &Y_p, m, s); },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run: the neutron lifetime 0 s is not a positive finite number.\n"},
        {"negative lifetime",
         [&](char *m, int s) { return freezeout_run(-1.0, 1, 1, nullptr, nullptr, &Y_p, m, s); },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run: the neutron lifetime -1 s is not a positive finite number.\n"},
        {"lifetime NaN",
         [&](char *m, int s) {
             return freezeout_run_custom(NAN, 1, 1, milestones, 2, 200.0, nullptr, nullptr, &Y_p, m,
                                         s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_custom: the neutron lifetime nan s is not a positive finite "
         "number.\n"},
        {"infinite lifetime",
         [&](char *m, int s) {
             // Infinity is greater than 0, so a check for a positive lifetime is not enough and
             // the value must be tested for being finite too.
             return freezeout_run(HUGE_VAL, 1, 1, nullptr, nullptr, &Y_p, m, s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run: the neutron lifetime inf s is not a positive finite number.\n"},
        {"negative p->n factor",
         [&](char *m, int s) { return freezeout_run(879.4, 1, -1, nullptr, nullptr, &Y_p, m, s); },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run: factor_pn = -1 is not a finite number of 0 or more.\n"},
        {"n->p factor NaN",
         [&](char *m, int s) { return freezeout_run(879.4, NAN, 1, nullptr, nullptr, &Y_p, m, s); },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run: factor_np = nan is not a finite number of 0 or more.\n"},
        {"a caller's q[0] past the lifetime",
         [&](char *m, int s) {
             // The remaining entries are zero. The sampled lifetime is tau_n + q[0] * tau_n_sigma
             // = 879.4 - 10.5 * 87.94 = -43.97, the number in the message. Both tau_n and the
             // spread are valid alone; only their combination with q[0] fails.
             double far[RATE_SLOTS] = {-10.5};
             return freezeout_run_sampled(far, 879.4, 87.94, nullptr, nullptr, &Y_p, m, s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_sampled: the neutron lifetime -43.97 s is not a positive finite "
         "number.\n"},
        {"a caller's q[0] of -10 at the widest spread",
         [&](char *m, int s) {
             // The edge of the case above: 879.4 - 10 * 87.94 is 0, and a lifetime of exactly 0 is
             // refused as well.
             double far[RATE_SLOTS] = {-10.0};
             return freezeout_run_sampled(far, 879.4, 87.94, nullptr, nullptr, &Y_p, m, s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_sampled: the neutron lifetime 0 s is not a positive finite "
         "number.\n"},
        {"a caller's q[1] of NaN",
         [&](char *m, int s) {
             // q[0] is 0, so the lifetime stays 879.4 and passes. The NaN in slot 1 then reaches
             // factor_np, and the message names that factor, not q.
             double q_nan[RATE_SLOTS] = {0.0, NAN};
             return freezeout_run_sampled(q_nan, 879.4, 1.0, nullptr, nullptr, &Y_p, m, s);
         },
         HOST_BAD_ARGUMENT,
         "ERROR  : freezeout_run_sampled: factor_np = nan is not a finite number of 0 or more.\n"},
        {"statistics of nothing",
         [&](char *m, int s) { return sample_statistics(0, values, &Y_p, nullptr, nullptr, m, s); },
         HOST_BAD_COUNT, "ERROR  : sample_statistics: n = 0, but at least one value is needed.\n"},
        {"statistics without values",
         [&](char *m, int s) {
             return sample_statistics(2, nullptr, &Y_p, nullptr, nullptr, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : sample_statistics: values is a null pointer.\n"},
        {"negative point count, before the null array",
         [&](char *m, int s) {
             // Count and arrays are both bad, and the count is the one reported.
             return rate_pn_many(0, -1, nullptr, nullptr, 879.4, out, out2, m, s);
         },
         HOST_BAD_COUNT, "ERROR  : rate_pn_many: n = -1 is negative.\n"},
        {"rate_pn_many without r1",
         [&](char *m, int s) { return rate_pn_many(0, 4, T9, T9, 879.4, out, nullptr, m, s); },
         HOST_NULL_POINTER, "ERROR  : rate_pn_many: r1 is a null pointer.\n"},
        {"rate_pn_sampled_many without T9",
         [&](char *m, int s) {
             // T9 is required, while Tnu9 may be null in this function, as the tests of the array
             // forms show.
             return rate_pn_sampled_many(0.0, 4, nullptr, T9, 879.4, out, out2, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : rate_pn_sampled_many: T9 is a null pointer.\n"},
        {"bdf_rates_many without Tnu9",
         [&](char *m, int s) {
             // Unlike the rate_pn forms, this one does not let T9 stand in for a missing Tnu9.
             // Passing rows for both f and r does no harm, as the call is refused before it
             // writes.
             return bdf_rates_many(0, 0, 1, T9, nullptr, 879.4, 1.0, rows, rows, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : bdf_rates_many: Tnu9 is a null pointer.\n"},
        {"bdf_rates_sampled_many without q",
         [&](char *m, int s) {
             // All other arguments are valid, so the null q is the only thing to report. The case
             // with a negative count below fixes the order of the two.
             return bdf_rates_sampled_many(nullptr, 0, 1, T9, T9, 879.4, 1.0, rows, rows, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : bdf_rates_sampled_many: q is a null pointer.\n"},
        {"rate_pn_sampled_many with a negative count",
         [&](char *m, int s) {
             return rate_pn_sampled_many(0.0, -1, T9, T9, 879.4, out, out2, m, s);
         },
         HOST_BAD_COUNT, "ERROR  : rate_pn_sampled_many: n = -1 is negative.\n"},
        {"rate_pn_many without f1",
         [&](char *m, int s) { return rate_pn_many(0, 4, T9, T9, 879.4, nullptr, out2, m, s); },
         HOST_NULL_POINTER, "ERROR  : rate_pn_many: f1 is a null pointer.\n"},
        {"bdf_rates_many with a negative count",
         [&](char *m, int s) {
             return bdf_rates_many(0, 0, -1, T9, T9, 879.4, 1.0, rows, rows, m, s);
         },
         HOST_BAD_COUNT, "ERROR  : bdf_rates_many: n = -1 is negative.\n"},
        {"bdf_rates_many without T9",
         [&](char *m, int s) {
             return bdf_rates_many(0, 0, 1, nullptr, T9, 879.4, 1.0, rows, rows, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : bdf_rates_many: T9 is a null pointer.\n"},
        {"bdf_rates_many without f",
         [&](char *m, int s) {
             return bdf_rates_many(0, 0, 1, T9, T9, 879.4, 1.0, nullptr, rows, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : bdf_rates_many: f is a null pointer.\n"},
        {"bdf_rates_many without r",
         [&](char *m, int s) {
             return bdf_rates_many(0, 0, 1, T9, T9, 879.4, 1.0, rows, nullptr, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : bdf_rates_many: r is a null pointer.\n"},
        {"bdf_rates_sampled_many with a negative count, before the null q",
         [&](char *m, int s) {
             // Both q and the count are bad. The count is reported, so it is checked before q.
             return bdf_rates_sampled_many(nullptr, 0, -1, T9, T9, 879.4, 1.0, rows, rows, m, s);
         },
         HOST_BAD_COUNT, "ERROR  : bdf_rates_sampled_many: n = -1 is negative.\n"},
        {"bdf_rates_sampled_many without Tnu9",
         [&](char *m, int s) {
             // The sampled form requires Tnu9 as well, just like bdf_rates_many.
             return bdf_rates_sampled_many(q, 0, 1, T9, nullptr, 879.4, 1.0, rows, rows, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : bdf_rates_sampled_many: Tnu9 is a null pointer.\n"},
        {"bdf_rates_sampled_many without r",
         [&](char *m, int s) {
             return bdf_rates_sampled_many(q, 0, 1, T9, T9, 879.4, 1.0, rows, nullptr, m, s);
         },
         HOST_NULL_POINTER, "ERROR  : bdf_rates_sampled_many: r is a null pointer.\n"},
        {"rate_pn_enu_many with a negative count",
         [&](char *m, int s) { return rate_pn_enu_many(1, 10, -1, T9, T9, 0.0, out, m, s); },
         HOST_BAD_COUNT, "ERROR  : rate_pn_enu_many: n = -1 is negative.\n"},
        {"rate_pn_enu_many without T9",
         [&](char *m, int s) { return rate_pn_enu_many(1, 10, 4, nullptr, T9, 0.0, out, m, s); },
         HOST_NULL_POINTER, "ERROR  : rate_pn_enu_many: T9 is a null pointer.\n"},
        {"rate_pn_enu_many without Tnu9",
         [&](char *m, int s) { return rate_pn_enu_many(1, 10, 4, T9, nullptr, 0.0, out, m, s); },
         HOST_NULL_POINTER, "ERROR  : rate_pn_enu_many: Tnu9 is a null pointer.\n"},
        {"rate_pn_enu_many without result, before the unknown process",
         [&](char *m, int s) { return rate_pn_enu_many(5, 10, 4, T9, T9, 0.0, nullptr, m, s); },
         HOST_NULL_POINTER, "ERROR  : rate_pn_enu_many: result is a null pointer.\n"},
        {"unknown process",
         [&](char *m, int s) { return rate_pn_enu_many(5, 10, 4, T9, T9, 0.0, out, m, s); }, 90,
         "ERROR  : Unknown n <--> p beta reaction type.\n"},
        {"process 0",
         [&](char *m, int s) { return rate_pn_enu_many(0, 10, 4, T9, T9, 0.0, out, m, s); }, 90,
         "ERROR  : Unknown n <--> p beta reaction type.\n"},
        {"interpolation with a negative count",
         [&](char *m, int s) { return interp_cosmo_data_many(0, 1, -1, T9, out, m, s); },
         HOST_BAD_COUNT, "ERROR  : interp_cosmo_data_many: n = -1 is negative.\n"},
        {"interpolation without x",
         [&](char *m, int s) { return interp_cosmo_data_many(0, 1, 4, nullptr, out, m, s); },
         HOST_NULL_POINTER, "ERROR  : interp_cosmo_data_many: x is a null pointer.\n"},
        {"interpolation without a table",
         [&](char *m, int s) { return interp_cosmo_data_many(0, 1, 4, T9, out, m, s); }, 83,
         "ERROR  : Cannot perform interpolation: data not initialized.\n"},
        {"interpolation without y",
         [&](char *m, int s) { return interp_cosmo_data_many(0, 1, 4, T9, nullptr, m, s); },
         HOST_NULL_POINTER, "ERROR  : interp_cosmo_data_many: y is a null pointer.\n"},
    };
    for (const Refusal &c : cases) {
        char message[512];
        // Filling the buffer with 'x' makes a message that was not written, or not terminated,
        // fail the comparison below.
        std::memset(message, 'x', sizeof message);
        EXPECT_EQ(c.call(message, sizeof message), c.status) << c.what;
        EXPECT_STREQ(message, c.message) << c.what;
        // Without a buffer the status alone; a short one is cut and ended.
        EXPECT_EQ(c.call(nullptr, 0), c.status) << c.what;
        char short_message[12];
        std::memset(short_message, 'x', sizeof short_message);
        // The buffer has 12 bytes but the call is told 11, so it may write 10 characters and the
        // terminator. For the first case that leaves "ERROR  : d".
        EXPECT_EQ(c.call(short_message, 11), c.status) << c.what;
        EXPECT_EQ(std::string(short_message), std::string(c.message).substr(0, 10)) << c.what;
        // The byte just past the stated size must keep its 'x', which shows that the size passed
        // is respected.
        EXPECT_EQ(short_message[11], 'x') << c.what;
    }
}

// A call that succeeds leaves "" in the message, whatever the buffer held;
// values at the ends of their ranges are accepted.
TEST(HostArguments, SuccessClearsTheMessage) {
    // The buffer outlives all the calls, so each one finds what the one before left, or the text
    // put there on purpose.
    char message[512];
    // The runs and the interpolation need a table to succeed. Without one they answer 83.
    ASSERT_EQ(load_cosmo_data_checked(standard_history.c_str(), message, sizeof message), 0);
    double q[RATE_SLOTS] = {}, rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], out[4], out2[4];
    double f[4 * RATE_SLOTS], r[4 * RATE_SLOTS], Y_p = 0.0;
    int n_rows = 0;
    const double T9[4] = {1, 2, 3, 4}, times[2] = {1.0, 10.0}, milestones[1] = {2.0};
    // The largest spread that is accepted: the limit itself belongs to the range, and for this
    // lifetime it is 87.94 s.
    const double widest = FREEZEOUT_MAX_RELATIVE_TAU_N_SIGMA * 879.4;
    // Pairs of a name for the report and a call with valid arguments. As in the refusals, the call
    // takes only the buffer and its size, so that one loop can run them all.
    const std::vector<std::pair<const char *, std::function<int(char *, int)>>> calls = {
        {"draw_deviates", [&](char *m, int s) { return draw_deviates(1, 2, q, m, s); }},
        {"freezeout_run",
         [&](char *m, int s) { return freezeout_run(879.4, 1, 1, rows, &n_rows, &Y_p, m, s); }},
        {"freezeout_run_custom",
         [&](char *m, int s) {
             // One milestone is enough, and rows and n_rows may both be null when only Y_p is
             // wanted.
             return freezeout_run_custom(879.4, 1, 1, milestones, 1, 20.0, nullptr, nullptr, &Y_p,
                                         m, s);
         }},
        {"freezeout_run_sampled at the widest spread",
         [&](char *m, int s) {
             return freezeout_run_sampled(q, 879.4, widest, nullptr, nullptr, &Y_p, m, s);
         }},
        {"freezeout_monte_carlo at the widest spread",
         [&](char *m, int s) {
             // Two draws on two threads, with room for both in the four entries of out.
             return freezeout_monte_carlo(1, 0, 2, 879.4, widest, 2, out, m, s);
         }},
        {"freezeout_monte_carlo up to draw 2^64 - 1",
         [&](char *m, int s) {
             // The draws are 2^64 - 2 and 2^64 - 1, so the last one is exactly the largest number
             // there is. One more draw would be refused.
             return freezeout_monte_carlo(1, UINT64_MAX - 1, 2, 879.4, 0.0, 1, out, m, s);
         }},
        {"sample_statistics",
         [&](char *m, int s) { return sample_statistics(1, T9, &Y_p, out, out2, m, s); }},
        {"rate_pn_many",
         [&](char *m, int s) { return rate_pn_many(0, 4, T9, T9, 879.4, out, out2, m, s); }},
        {"rate_pn_sampled_many",
         [&](char *m, int s) {
             // A null Tnu9 is valid here and must not leave a message either.
             return rate_pn_sampled_many(0.5, 4, T9, nullptr, 879.4, out, out2, m, s);
         }},
        {"bdf_rates_many",
         [&](char *m, int s) { return bdf_rates_many(0, 0, 4, T9, T9, 879.4, 1.0, f, r, m, s); }},
        {"bdf_rates_sampled_many",
         [&](char *m, int s) {
             return bdf_rates_sampled_many(q, 0, 4, T9, T9, 879.4, 1.0, f, r, m, s);
         }},
        {"rate_pn_enu_many",
         [&](char *m, int s) { return rate_pn_enu_many(1, 10, 4, T9, T9, 0.0, out, m, s); }},
        {"interp_cosmo_data_many",
         [&](char *m, int s) { return interp_cosmo_data_many(0, 1, 2, times, out, m, s); }},
        {"interp_cosmo_data_checked",
         [&](char *m, int s) { return interp_cosmo_data_checked(0, 1, 1.0, out, m, s); }},
        {"rate_pn_enu_checked",
         [&](char *m, int s) { return rate_pn_enu_checked(1, 10, 1.0, 1.0, 0.0, out, m, s); }},
        {"load_cosmo_data_checked",
         [&](char *m, int s) { return load_cosmo_data_checked(standard_history.c_str(), m, s); }},
    };
    for (const auto &[what, call] : calls) {
        // Old text is put back before each call. Otherwise the empty string left by the previous
        // call would hide a function that never touches the buffer.
        std::strcpy(message, "stale");
        EXPECT_EQ(call(message, sizeof message), 0) << what << ": " << message;
        EXPECT_STREQ(message, "") << what;
    }
    free_cosmo_data();
}

// The prefix is ERROR's current text; a table loaded does not change the
// null-pointer answers, and a column outside the table is the table's 82.
TEST(HostArguments, PrefixAndTableFailures) {
    char message[512];
    // ERROR is a global pointer that the whole program shares, so its value is kept here to be put
    // back.
    const char *saved = ERROR;
    ERROR = "host:";
    EXPECT_EQ(draw_deviates(0, 0, nullptr, message, sizeof message), HOST_NULL_POINTER);
    EXPECT_STREQ(message, "host: draw_deviates: q is a null pointer.\n");
    // Restored before the table is loaded: the message expected below has the usual prefix again,
    // and so do those in other tests.
    ERROR = saved;
    ASSERT_EQ(load_cosmo_data_checked(standard_history.c_str(), message, sizeof message), 0);
    const double x[1] = {1.0};
    double y[1] = {-1.0};
    // Column 6 is past the table's last one. The arrays and the count are valid, so the refusal
    // comes from the table's own check and carries its status 82.
    EXPECT_EQ(interp_cosmo_data_many(0, 6, 1, x, y, message, sizeof message), 82);
    EXPECT_STREQ(message,
                 "ERROR  : Cannot perform interpolation: column index out of range (xcol = 0, "
                 "ycol = 6).\n");
    // A refused column leaves the output as it was.
    EXPECT_EQ(y[0], -1.0);
    free_cosmo_data();
}

// Empty calls succeed without reading their arrays, even with no table; an
// unknown process with no points is no failure (rate_pn_enu gives NaN and
// zeros there).
TEST(HostArguments, EmptyCallsSucceed) {
    // Starts with text in it, so that the next check can tell a cleared message from one that was
    // not touched.
    char message[64] = "unchanged";
    EXPECT_EQ(rate_pn_many(0, 0, nullptr, nullptr, 879.4, nullptr, nullptr, message, 64), 0);
    EXPECT_STREQ(message, "");
    EXPECT_EQ(bdf_rates_many(0, 0, 0, nullptr, nullptr, 879.4, 1, nullptr, nullptr, nullptr, 0), 0);
    // The deviates belong to the whole call and not to a point, so q is required even when there
    // are no points, while the null T9, Tnu9, f and r are accepted.
    EXPECT_EQ(bdf_rates_sampled_many(nullptr, 0, 0, nullptr, nullptr, 879.4, 1, nullptr, nullptr,
                                     nullptr, 0),
              HOST_NULL_POINTER);
    // The process type is checked even when there are no temperatures: with 10 integration points,
    // process 9 is refused with 90.
    EXPECT_EQ(rate_pn_enu_many(9, 10, 0, nullptr, nullptr, 0, nullptr, nullptr, 0), 90);
    const double T9[2] = {1, 2};
    double out[2];
    // Here it is the number of integration points that is 0, with two temperatures. The unknown
    // process is then accepted and both results are NaN.
    EXPECT_EQ(rate_pn_enu_many(9, 0, 2, T9, T9, 0, out, nullptr, 0), 0);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]));
    EXPECT_EQ(interp_cosmo_data_many(0, 1, 0, nullptr, nullptr, nullptr, 0), 0);
    // With no draws there is no last draw to pass 2^64 - 1, so the largest start is accepted, and
    // so is a null Y_p.
    EXPECT_EQ(freezeout_monte_carlo(0, UINT64_MAX, 0, 879.4, 0, 3, nullptr, message, 64), 0);
    // A single draw numbered 2^64 - 1 is valid, so the call gets past its arguments and fails only
    // for want of a table, with 83.
    EXPECT_EQ(freezeout_monte_carlo(0, UINT64_MAX, 1, 879.4, 0, 3, out, message, 64), 83);
}

// Row 2^29 of four values starts at value 2^31, past an int: its row is
// where it belongs, in a mapping of 16 GiB of which only the page written
// takes memory.
TEST(HostArguments, RowsPastTwoToTheThirtyOne) {
    // With four columns the row starts at value 2^29 * 4 = 2^31, one more than the largest int, so
    // an offset computed in int would overflow.
    constexpr int k = 1 << 29;
    // Room for rows 0 to k, hence the + 1: 2^34 + 32 bytes. The cast comes first so that the
    // product is formed in size_t.
    const std::size_t bytes =
        (static_cast<std::size_t>(k) + 1) * FREEZEOUT_COLUMNS * sizeof(double);
    // MAP_NORESERVE asks the system not to set aside swap for the whole range, of which hardly
    // anything is used.
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // GTEST_SKIP returns from the test, so on such a machine the checks of row_count further down
    // are not run either.
    if (block == MAP_FAILED) GTEST_SKIP() << "no room for a 16 GiB mapping";
    auto *rows = static_cast<double *>(block);
    double *row = bbn::host::row_of(rows, k, FREEZEOUT_COLUMNS);
    row[0] = 1.5;
    // The expected place is computed here on its own, in size_t, so a wrapped offset in row_of
    // would show as a different address.
    EXPECT_EQ(rows[static_cast<std::size_t>(k) * FREEZEOUT_COLUMNS], 1.5);
    munmap(block, bytes);

    // A count of rows whose byte size no ptrdiff_t holds is refused.
    bbn::Diagnostic d;
    // INT_MAX rows of 101 doubles are about 1.7e12 bytes, far below the limit, so any count an int
    // can hold is accepted at this width.
    EXPECT_EQ(bbn::host::row_count(&d, "f", "rows", INT_MAX, RATE_SLOTS), 0);
    // The largest count of single doubles whose size in bytes still fits in a ptrdiff_t, which
    // must be accepted.
    EXPECT_EQ(bbn::host::row_count(&d, "f", "rows", PTRDIFF_MAX / 8, 1), 0);
    // One row more than fits: PTRDIFF_MAX / 8 / 101 is 11415064402047989 after rounding down, and
    // the + 1 gives the count in the message.
    EXPECT_EQ(bbn::host::row_count(&d, "f", "rows", PTRDIFF_MAX / 8 / RATE_SLOTS + 1, RATE_SLOTS),
              HOST_BAD_COUNT);
    EXPECT_STREQ(d.text,
                 "ERROR  : f: rows would be 11415064402047990 rows of 101 doubles, more than "
                 "memory can address.\n");
}

TEST(SampleStatistics, MeanSpreadAndErrorOfTheMean) {
    struct Case {
        // The sample and what it must give. The deviation divides by n - 1: the eight values have
        // mean 5 and squared differences that sum to 32, hence the square root of 32 / 7. A single
        // value has deviation 0, not 0 / 0.
        std::vector<double> values;
        double mean, deviation;
    };
    const std::vector<Case> cases = {
        {{2.0}, 2.0, 0.0},
        {{1.0, 3.0}, 2.0, std::sqrt(2.0)},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5.0, std::sqrt(32.0 / 7.0)},
        {{0.25, 0.25, 0.25}, 0.25, 0.0},
    };
    for (const Case &c : cases) {
        const int n = static_cast<int>(c.values.size());
        // The deviation and the error start at -1, which no sample can give, so an output left
        // unwritten cannot pass where 0 is expected.
        double mean = 0, deviation = -1, error = -1;
        ASSERT_EQ(sample_statistics(n, c.values.data(), &mean, &deviation, &error, nullptr, 0), 0);
        EXPECT_DOUBLE_EQ(mean, c.mean) << n;
        EXPECT_DOUBLE_EQ(deviation, c.deviation) << n;
        // The error of the mean is the deviation over the square root of n: for 1 and 3 it is
        // sqrt(2) / sqrt(2) = 1.
        EXPECT_DOUBLE_EQ(error, c.deviation / std::sqrt(n)) << n;
    }
    // Summed in index order: the large values cancel before the small one
    // is added, so it survives.
    const double ordered[3] = {1e16, -1e16, 3.0};
    // Doubles near 1e16 are 2 apart, so adding 3 to 1e16 first would round to 1e16 + 4 and give a
    // mean of 4 / 3. In index order the sum is exactly 3 and the mean exactly 1.
    double mean = 0.0;
    // The deviation and the error may be null when only the mean is wanted.
    ASSERT_EQ(sample_statistics(3, ordered, &mean, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(mean, 1.0);
}

}  // namespace
