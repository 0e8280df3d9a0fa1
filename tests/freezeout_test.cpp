// SPDX-License-Identifier: BSD-3-Clause
// The freeze-out run through the thermal history (bbnrates/host.h): the
// physics of the neutron fraction, the figures of the standard history to
// the bit, and the sampled run of a draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bbnrates.h"
#include "cosmo_files.h"
#include "standard_history.h"

namespace {

using bbn::test::standard_history;
using FreezeoutRun = bbn::test::StandardHistory;

struct Row {
    double T9, time, X_n, X_n_equilibrium;
};

struct RunRows {
    std::vector<Row> rows;
    double Y_p;
};

RunRows rows_of(const double *rows, int n_rows, double Y_p) {
    RunRows run{{}, Y_p};
    for (int k = 0; k < n_rows; ++k) {
        const double *row = rows + k * FREEZEOUT_COLUMNS;
        run.rows.push_back({row[0], row[1], row[2], row[3]});
    }
    return run;
}

RunRows custom(double tau_n, double factor_np, double factor_pn, std::vector<double> milestones,
               double steps_per_efold = FREEZEOUT_STEPS_PER_EFOLD) {
    std::vector<double> rows((milestones.size() + 2) * FREEZEOUT_COLUMNS);
    int n_rows = -1;
    double Y_p = 0.0;
    char message[512];
    EXPECT_EQ(freezeout_run_custom(tau_n, factor_np, factor_pn, milestones.data(),
                                   static_cast<int>(milestones.size()), steps_per_efold,
                                   rows.data(), &n_rows, &Y_p, message, sizeof message),
              0)
        << message;
    return rows_of(rows.data(), n_rows, Y_p);
}

RunRows standard(double tau_n = FREEZEOUT_TAU_N, double factor_np = 1.0, double factor_pn = 1.0) {
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS];
    int n_rows = -1;
    double Y_p = 0.0;
    char message[512];
    EXPECT_EQ(
        freezeout_run(tau_n, factor_np, factor_pn, rows, &n_rows, &Y_p, message, sizeof message), 0)
        << message;
    EXPECT_STREQ(message, "");
    return rows_of(rows, n_rows, Y_p);
}

// The standard history's run at tau_n = 879.4 s, as the tool printed it
// before its default became 878.4 s: every row to the bit (the neutrino
// factors are exactly 1 on this table), and Y_p = 0.2513 where the
// bottleneck opens.
TEST_F(FreezeoutRun, StandardHistoryToTheBit) {
    const RunRows run = standard(879.4);
    const std::vector<Row> want = {
        {100, 0x1.45c7cbcf9fd1ep-7, 0x1.d71ecb236a2ecp-2, 0x1.d71ecb236a2ecp-2},
        {10, 0x1.0211adf619f8dp+0, 0x1.eb2fadc34aaf5p-3, 0x1.752153d4c9e91p-3},
        {3, 0x1.95800db5c1f33p+3, 0x1.567e00a05fac2p-3, 0x1.955ea5c15d21ap-8},
        {1.3, 0x1.6c489e7ac21efp+6, 0x1.2dad2809b1825p-3, 0x1.0fd26760fea41p-18},
        {1, 0x1.5037c505ed7a8p+7, 0x1.13d98379a6468p-3, 0.0},
        {0.87, 0x1.c9f5701fa8889p+7, 0x1.014a433a804e8p-3, 0.0},
    };
    ASSERT_EQ(run.rows.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(run.rows[k].T9, want[k].T9) << k;
        EXPECT_EQ(run.rows[k].time, want[k].time) << k;
        EXPECT_EQ(run.rows[k].X_n, want[k].X_n) << k;
        EXPECT_EQ(run.rows[k].X_n_equilibrium, want[k].X_n_equilibrium) << k;
    }
    EXPECT_EQ(run.Y_p, 0x1.014a433a804e8p-2);
    EXPECT_EQ(run.Y_p, 2.0 * run.rows.back().X_n);
    EXPECT_NEAR(run.Y_p, 0.2513, 5e-5);
}

// Second order in the step: four times the steps move Y_p by far less than
// the digits printed.
TEST_F(FreezeoutRun, ConvergedInTheStep) {
    const std::vector<double> milestones = {10, 3, 1.3, 1};
    EXPECT_EQ(custom(FREEZEOUT_TAU_N, 1, 1, milestones).Y_p, standard().Y_p);
    EXPECT_NEAR(standard().Y_p / custom(FREEZEOUT_TAU_N, 1, 1, milestones, 800).Y_p, 1.0, 1e-5);
}

// Fast rates hold X_n at lambda_pn / (lambda_np + lambda_pn); once they are
// slow X_n stays far above it (the reverse fit is 0 below T9 ~ 1.16), and
// from there on only free decay lowers it: lambda_np is 1/tau_n to within
// about 1 % there.
TEST_F(FreezeoutRun, EquilibriumFreezeOutAndDecay) {
    const RunRows run = custom(FREEZEOUT_TAU_N, 1, 1, {30, 1});
    ASSERT_EQ(run.rows.size(), 4u);
    const Row &start = run.rows[0], &hot = run.rows[1], &cold = run.rows[2],
              &bottleneck = run.rows[3];
    EXPECT_EQ(start.X_n, start.X_n_equilibrium);
    EXPECT_NEAR(hot.X_n / hot.X_n_equilibrium, 1.0, 1e-2);
    EXPECT_EQ(cold.X_n_equilibrium, 0.0);
    EXPECT_GT(cold.X_n, 0.1);
    const double decayed = std::exp(-(bottleneck.time - cold.time) / FREEZEOUT_TAU_N);
    EXPECT_NEAR(bottleneck.X_n / cold.X_n / decayed, 1.0, 1e-3);
}

// A longer lifetime weakens both rates: earlier freeze-out, slower decay.
// A faster n->p rate lowers X_n, a faster p->n rate raises it.
TEST_F(FreezeoutRun, HeliumFollowsTheRates) {
    struct Push {
        const char *what;
        double tau_n, factor_np, factor_pn;
        bool raises_Y_p;
    };
    const double central = standard(879.4).Y_p;
    for (const Push &c : std::vector<Push>{{"tau_n 890 s", 890.0, 1.0, 1.0, true},
                                           {"tau_n 870 s", 870.0, 1.0, 1.0, false},
                                           {"n->p x 1.05", 879.4, 1.05, 1.0, false},
                                           {"p->n x 1.05", 879.4, 1.0, 1.05, true}}) {
        EXPECT_EQ(standard(c.tau_n, c.factor_np, c.factor_pn).Y_p > central, c.raises_Y_p)
            << c.what;
    }
}

// With both rates switched off nothing converts: no neutrons at the start
// (the equilibrium of no reactions is taken as 0), none after, no helium.
TEST_F(FreezeoutRun, RatesSwitchedOff) {
    const RunRows none = standard(879.4, 0.0, 0.0);
    ASSERT_EQ(none.rows.size(), 6u);
    for (const Row &row : none.rows) {
        EXPECT_EQ(row.X_n, 0.0) << row.T9;
        EXPECT_EQ(row.X_n_equilibrium, 0.0) << row.T9;
    }
    EXPECT_EQ(none.Y_p, 0.0);
}

// The milestones left out: those not colder than the first row, and those
// not hotter than the bottleneck; no milestones at all is the start and the
// bottleneck.
TEST_F(FreezeoutRun, MilestonesInsideTheRun) {
    const RunRows run = custom(FREEZEOUT_TAU_N, 1, 1, {200, 100, 5, 0.87, 0.5});
    ASSERT_EQ(run.rows.size(), 3u);
    EXPECT_EQ(run.rows[0].T9, 100);
    EXPECT_EQ(run.rows[1].T9, 5);
    EXPECT_EQ(run.rows[2].T9, FREEZEOUT_BOTTLENECK_T9);
    const RunRows bare = custom(FREEZEOUT_TAU_N, 1, 1, {});
    ASSERT_EQ(bare.rows.size(), 2u);
    EXPECT_EQ(bare.rows[1].T9, FREEZEOUT_BOTTLENECK_T9);
}

// The outputs are each optional: Y_p alone, or the rows alone, give the
// numbers of the full call.
TEST_F(FreezeoutRun, OptionalOutputs) {
    const RunRows full = standard();
    double Y_p = 0.0;
    ASSERT_EQ(freezeout_run(FREEZEOUT_TAU_N, 1, 1, nullptr, nullptr, &Y_p, nullptr, 0), 0);
    EXPECT_EQ(Y_p, full.Y_p);
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS];
    int n_rows = 0;
    ASSERT_EQ(freezeout_run(FREEZEOUT_TAU_N, 1, 1, rows, &n_rows, nullptr, nullptr, 0), 0);
    EXPECT_EQ(rows_of(rows, n_rows, 0.0).rows.back().X_n, full.rows.back().X_n);
}

// The sampled run is the run with both slot-1 rates times 1.0006^q[1] or
// 0.9994^-q[1] and the lifetime tau_n + tau_n_sigma q[0]; q[1] = +1, -1
// are the factors of the high and low variants exactly.
TEST_F(FreezeoutRun, SampledRunAtItsDeviates) {
    struct Case {
        double q0, q1, factor;
    };
    for (const Case &c : std::vector<Case>{{0.0, 0.0, 1.0},
                                           {1.0, 1.0, 1.0006},
                                           {-0.5, -1.0, 0.9994},
                                           {2.2, 0.37, std::pow(1.0006, 0.37)},
                                           {-3.1, -2.5, std::pow(0.9994, 2.5)}}) {
        std::vector<double> q(RATE_SLOTS, 7.0);
        q[0] = c.q0;
        q[1] = c.q1;
        double Y_p = 0.0;
        ASSERT_EQ(freezeout_run_sampled(q.data(), 879.4, 2.0, nullptr, nullptr, &Y_p, nullptr, 0),
                  0);
        EXPECT_EQ(Y_p, standard(879.4 + 2.0 * c.q0, c.factor, c.factor).Y_p) << c.q1;
    }
}

// Both slot-1 rates go as 1/tau_n, so a factor F on both is the lifetime
// tau_n / F: with the slope dY_p/dtau_n from a central difference, the
// rates' deviate alone spreads Y_p by |slope| tau_n ln(1.0006) (0.53 s of
// lifetime), and a lifetime spread of 1 s adds |slope| x 1 s in quadrature.
// The mean stays at the central Y_p.  With 1000 draws a sample deviation is
// good to about 2 %.
TEST_F(FreezeoutRun, SpreadFollowsTheLifetimeSpread) {
    const double slope = (standard(880.4).Y_p - standard(878.4).Y_p) / 2.0;
    const double central = standard(879.4).Y_p;
    struct Spread {
        double mean, deviation, error;
    };
    auto spread = [](double tau_n_sigma) {
        std::vector<double> Y_p(1000);
        EXPECT_EQ(freezeout_monte_carlo(5, 0, 1000, 879.4, tau_n_sigma, 0, Y_p.data(), nullptr, 0),
                  0);
        Spread s{};
        EXPECT_EQ(sample_statistics(1000, Y_p.data(), &s.mean, &s.deviation, &s.error, nullptr, 0),
                  0);
        return s;
    };
    const Spread rates_only = spread(0.0), both = spread(1.0);
    EXPECT_NEAR(rates_only.deviation / (slope * 879.4 * std::log(1.0006)), 1.0, 0.1);
    const double lifetime_only =
        std::sqrt(both.deviation * both.deviation - rates_only.deviation * rates_only.deviation);
    EXPECT_NEAR(lifetime_only / slope, 1.0, 0.1);
    EXPECT_NEAR(both.mean, central, 4 * both.error);
}

// A table that ends before the bottleneck, and none at all: the table's
// status and message, and nothing written.
TEST(FreezeoutTable, TablesThatCannotBeUsed) {
    char message[512];
    double Y_p = -1.0;
    int n_rows = -1;
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS];
    EXPECT_EQ(freezeout_run(879.4, 1, 1, rows, &n_rows, &Y_p, message, sizeof message), 83);
    EXPECT_STREQ(message, "ERROR  : Cannot perform interpolation: data not initialized.\n");
    const std::string four_rows = BBNRATES_TEST_DATA "/cosmo_four_rows.dat";
    ASSERT_EQ(load_cosmo_data_checked(four_rows.c_str(), message, sizeof message), 0);
    // Its temperatures end at 1.25 MeV, above the first milestone's.
    EXPECT_EQ(freezeout_run(879.4, 1, 1, rows, &n_rows, &Y_p, message, sizeof message), 85);
    EXPECT_STREQ(message, "ERROR  : Could not find i such that x is between x[i] and x[i+1]\n");
    EXPECT_EQ(Y_p, -1.0);
    EXPECT_EQ(n_rows, -1);
    free_cosmo_data();
}

// A repeated first row: the lookups take the direction of the times from
// the first two rows and would find none, so the run is refused before it
// starts, with the cause.
TEST(FreezeoutTable, ARepeatedFirstRowIsRefused) {
    bbn::test::TableFolder folder;
    const std::string path = folder.write("repeated_first_row.dat",
                                          "1 10000 -1 10000 1 1\n1 10000 -1 10000 1 1\n"
                                          "100 1000 -1 1000 1 1\n1000 10 -1 10 1 1\n");
    char message[512];
    ASSERT_EQ(load_cosmo_data_checked(path.c_str(), message, sizeof message), 0) << message;
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], Y_p = -1.0;
    int n_rows = -1;
    EXPECT_EQ(freezeout_run(879.4, 1, 1, rows, &n_rows, &Y_p, message, sizeof message),
              HOST_BAD_ARGUMENT);
    EXPECT_STREQ(message,
                 "ERROR  : freezeout_run: the table's first two rows are at the same time, t = 1 "
                 "s: lookups by time tell the direction of the times from those two rows, and "
                 "find none.\n");
    EXPECT_EQ(Y_p, -1.0);
    EXPECT_EQ(n_rows, -1);
    free_cosmo_data();
}

// A table that starts at time 0: the first stretch, which has no e-folds to
// count, is one step, and the run goes on through the rows after it.
TEST(FreezeoutTable, ATableStartingAtTimeZero) {
    const std::string path = testing::TempDir() + "freezeout_from_time_zero.dat";
    std::FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(
        "0 10000 -1 10000 1 1\n1 1000 -1 1000 1 1\n100 100 -1 100 1 1\n"
        "1000 10 -1 10 1 1\n",
        file);
    std::fclose(file);
    char message[512];
    ASSERT_EQ(load_cosmo_data_checked(path.c_str(), message, sizeof message), 0) << message;
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], Y_p = -1.0;
    int n_rows = 0;
    EXPECT_EQ(freezeout_run(879.4, 1, 1, rows, &n_rows, &Y_p, message, sizeof message), 0)
        << message;
    EXPECT_EQ(n_rows, 6);
    EXPECT_EQ(rows[1], 0.0);
    // the first stretch's step moves X_n off the start's equilibrium
    EXPECT_NE(rows[FREEZEOUT_COLUMNS + 2], rows[2]);
    EXPECT_TRUE(Y_p > 0.0 && Y_p < 1.0) << Y_p;
    free_cosmo_data();
    std::remove(path.c_str());
}

// A table whose times start below 0: the first stretch's midpoint in time,
// the geometric mean of a negative and a positive time, has no value, and
// the lookup there refuses the run.
TEST(FreezeoutTable, ATableStartingAtANegativeTimeIsRefused) {
    bbn::test::TableFolder folder;
    const std::string path = folder.write("negative_time.dat",
                                          "-1 10000 -1 10000 1 1\n1 1000 -1 1000 1 1\n"
                                          "100 100 -1 100 1 1\n1000 10 -1 10 1 1\n");
    char message[512];
    ASSERT_EQ(load_cosmo_data_checked(path.c_str(), message, sizeof message), 0) << message;
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], Y_p = -1.0;
    int n_rows = 0;
    EXPECT_EQ(freezeout_run(879.4, 1, 1, rows, &n_rows, &Y_p, message, sizeof message), 84);
    EXPECT_STREQ(message,
                 "ERROR  : Cannot perform interpolation: index out of range for x = -nan.\n");
    EXPECT_EQ(Y_p, -1.0);
    free_cosmo_data();
}

// The standard history with its rows from cold to hot: the run still goes
// forward in time, from the hottest row, through the same stops to nearly
// the same numbers (the power law of each bracket is anchored at its other
// end).
TEST(FreezeoutTable, RowsFromColdToHotRunForwardInTime) {
    std::ifstream in(standard_history);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    ASSERT_GT(lines.size(), 100u);
    std::string reversed;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) reversed += *it;
    bbn::test::TableFolder folder;
    const std::string path = folder.write("cold_to_hot.txt", reversed);

    char message[512];
    ASSERT_EQ(load_cosmo_data_checked(standard_history.c_str(), message, sizeof message), 0);
    const RunRows forward = standard();
    free_cosmo_data();
    ASSERT_EQ(load_cosmo_data_checked(path.c_str(), message, sizeof message), 0) << message;
    const RunRows backward = standard();
    free_cosmo_data();
    ASSERT_EQ(backward.rows.size(), forward.rows.size());
    for (std::size_t k = 0; k < forward.rows.size(); ++k) {
        EXPECT_EQ(backward.rows[k].T9, forward.rows[k].T9) << k;
        EXPECT_NEAR(backward.rows[k].time / forward.rows[k].time, 1.0, 1e-9) << k;
        EXPECT_NEAR(backward.rows[k].X_n / forward.rows[k].X_n, 1.0, 1e-9) << k;
    }
    EXPECT_NEAR(backward.Y_p / forward.Y_p, 1.0, 1e-9);
}

// Rows hotter than the slot-1 fit's range (T9 above 150, where the p->n
// rate falls away from the n->p one and turns negative from T9 = 195.75)
// are passed over: the standard history behind rows at T9 = 300 and 200
// runs from its own first row, T9 = 100, to the same bits, in either
// order of the rows; a table hotter than T9 = 150 throughout is refused.
TEST(FreezeoutTable, RowsHotterThanTheFitsRangeArePassedOver) {
    std::ifstream in(standard_history);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    ASSERT_GT(lines.size(), 100u);
    const double first_time = std::strtod(lines[0].c_str(), nullptr);
    std::string hotter;
    for (const double T9 : {300.0, 200.0}) {
        std::ostringstream row;
        row.precision(17);
        row << first_time * (100.0 / T9) * (100.0 / T9) << " " << T9 * 86.17333262 << " -1 "
            << T9 * 86.17333262 << " 1 1\n";
        hotter += row.str();
    }
    std::string forward_text = hotter, backward_text;
    for (const std::string &line : lines) forward_text += line;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) backward_text += *it;
    backward_text += hotter.substr(hotter.find('\n') + 1) + hotter.substr(0, hotter.find('\n') + 1);
    bbn::test::TableFolder folder;
    char message[512];
    ASSERT_EQ(load_cosmo_data_checked(standard_history.c_str(), message, sizeof message), 0);
    const RunRows standard_run = standard();
    free_cosmo_data();
    for (const bool backward : {false, true}) {
        SCOPED_TRACE(backward ? "cold to hot" : "hot to cold");
        const std::string &text = backward ? backward_text : forward_text;
        const std::string path =
            folder.write(backward ? "cold_to_300.txt" : "300_to_cold.txt", text);
        ASSERT_EQ(load_cosmo_data_checked(path.c_str(), message, sizeof message), 0) << message;
        const RunRows run = standard();
        free_cosmo_data();
        ASSERT_EQ(run.rows.size(), standard_run.rows.size());
        EXPECT_EQ(run.rows[0].T9, standard_run.rows[0].T9);
        EXPECT_EQ(run.rows[0].time, standard_run.rows[0].time);
        if (!backward) {
            EXPECT_EQ(run.Y_p, standard_run.Y_p);
        }
        EXPECT_NEAR(run.Y_p / standard_run.Y_p, 1.0, 1e-9);
    }

    const std::string all_hot = folder.write("all_hot.txt",
                                             "1e-4 86173.33262 -1 86173.33262 1 1\n"
                                             "4e-4 43086.66631 -1 43086.66631 1 1\n"
                                             "1e-3 25852 -1 25852 1 1\n");
    ASSERT_EQ(load_cosmo_data_checked(all_hot.c_str(), message, sizeof message), 0) << message;
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], Y_p = -1.0;
    int n_rows = -1;
    EXPECT_EQ(freezeout_run(879.4, 1, 1, rows, &n_rows, &Y_p, message, sizeof message),
              HOST_BAD_ARGUMENT);
    EXPECT_STREQ(message,
                 "ERROR  : freezeout_run: the table is hotter than T9 = 150 throughout (its last "
                 "row in time is at T9 = 300), and the slot-1 fit of the n<->p rates holds only "
                 "up to T9 = 150.\n");
    EXPECT_EQ(Y_p, -1.0);
    EXPECT_EQ(n_rows, -1);
    free_cosmo_data();
}

// Times far below 1e-154 s, where the product of two of them is no normal
// double: the midpoints of the steps stay inside the table.
TEST(FreezeoutTable, TimesBelowTheSquareRootOfTheSmallestDouble) {
    bbn::test::TableFolder folder;
    for (const double first_time : {1e-160, 1e-200, 1e-300}) {
        // Four rows a decade apart in time, from 10 MeV to 10 keV.
        std::ostringstream table;
        table.precision(17);
        for (int k = 0; k < 4; ++k) {
            const double T_keV = 10000.0 / std::pow(10.0, k);
            table << first_time * std::pow(10.0, k) << " " << T_keV << " -1 " << T_keV << " 1 1\n";
        }
        const std::string scale = std::to_string(static_cast<int>(std::log10(first_time)));
        const std::string path = folder.write("tiny_times_" + scale, table.str());
        char message[512];
        ASSERT_EQ(load_cosmo_data_checked(path.c_str(), message, sizeof message), 0) << message;
        double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], Y_p = -1.0;
        int n_rows = 0;
        EXPECT_EQ(freezeout_run(879.4, 1, 1, rows, &n_rows, &Y_p, message, sizeof message), 0)
            << scale << ": " << message;
        EXPECT_TRUE(Y_p > 0.0 && Y_p < 1.0) << scale << ": " << Y_p;
        free_cosmo_data();
    }
}

// A lifetime so short that the rates pass a double's range: the run is
// refused where its X_n stops being a number, never reported as a Y_p.
TEST_F(FreezeoutRun, RatesBeyondADoubleAreRefused) {
    char message[512];
    double Y_p = -1.0;
    int n_rows = -1;
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS];
    EXPECT_EQ(freezeout_run(1e-307, 1, 1, rows, &n_rows, &Y_p, message, sizeof message),
              HOST_BAD_ARGUMENT);
    EXPECT_EQ(
        std::string(message).rfind("ERROR  : freezeout_run: the neutron fraction comes out as ", 0),
        0u)
        << message;
    EXPECT_EQ(Y_p, -1.0);
    EXPECT_EQ(n_rows, -1);
}

}  // namespace

namespace {

// The standard history with every T_nu multiplied by `factor`, as a table
// file in `folder`.
std::string standard_with_neutrinos_times(bbn::test::TableFolder &folder, double factor) {
    std::ifstream in(standard_history);
    std::ostringstream out;
    out.precision(17);
    for (double t, T, dTdt, Tnu, H, eta; in >> t >> T >> dTdt >> Tnu >> H >> eta;) {
        out << t << ' ' << T << ' ' << dTdt << ' ' << Tnu * factor << ' ' << H << ' ' << eta
            << '\n';
    }
    return folder.write("neutrinos_times.dat", out.str());
}

double Y_p_on(const std::string &path, double tau_n = 879.4) {
    char message[512];
    EXPECT_EQ(load_cosmo_data_checked(path.c_str(), message, sizeof message), 0) << message;
    double Y_p = -1.0;
    EXPECT_EQ(freezeout_run(tau_n, 1, 1, nullptr, nullptr, &Y_p, message, sizeof message), 0)
        << message;
    free_cosmo_data();
    return Y_p;
}

}  // namespace

// The n<->p rates see the table's neutrinos: hotter ones convert more
// neutrons to protons before the bottleneck and leave less helium, colder
// ones more; the standard T_nu, written to its 17 digits, gives the
// standard run's bits.
TEST(FreezeoutNeutrinos, HotterNeutrinosLeaveLessHelium) {
    bbn::test::TableFolder folder;
    const double standard = Y_p_on(standard_history);
    EXPECT_EQ(Y_p_on(standard_with_neutrinos_times(folder, 1.0)), standard);
    const double hotter = Y_p_on(standard_with_neutrinos_times(folder, 1.005));
    const double colder = Y_p_on(standard_with_neutrinos_times(folder, 0.995));
    EXPECT_LT(hotter, standard - 1e-4);
    EXPECT_GT(colder, standard + 1e-4);
    EXPECT_NEAR(standard - hotter, colder - standard, 0.1 * (colder - standard));
}

// On the precise table (T_nue above the standard T_nu), every Monte Carlo
// draw, whose rows' factors are made once for all draws, is the sampled run
// of its deviates, which makes them row by row.
TEST(FreezeoutNeutrinos, MonteCarloOnThePreciseTableIsTheSampledRun) {
    const std::string precise = BBNRATES_TEST_DATA "/../../data/precise_history.txt";
    char message[512];
    ASSERT_EQ(load_cosmo_data_checked(precise.c_str(), message, sizeof message), 0) << message;
    std::vector<double> Y_p(6);
    ASSERT_EQ(freezeout_monte_carlo(7, 10, 6, 879.4, 0.6, 2, Y_p.data(), message, sizeof message),
              0)
        << message;
    for (int i = 0; i < 6; ++i) {
        double q[RATE_SLOTS], want = -1.0;
        ASSERT_EQ(draw_deviates(7, 10 + static_cast<std::uint64_t>(i), q, nullptr, 0), 0);
        ASSERT_EQ(freezeout_run_sampled(q, 879.4, 0.6, nullptr, nullptr, &want, nullptr, 0), 0);
        EXPECT_EQ(Y_p[static_cast<std::size_t>(i)], want) << i;
    }
    free_cosmo_data();
}
