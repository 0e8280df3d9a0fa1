#include "freezeout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bbnrates/cosmo.h"
#include "bbnrates/rates.h"
#include "deviates.h"
#include "output.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

// The run through the bundled table.
Freezeout freezeout(const FreezeoutSetup &setup) {
    load_cosmo_data(bundled_table().c_str());
    Freezeout run;
    std::string message;
    EXPECT_TRUE(integrate_freezeout(setup, &run, &message)) << message;
    free_cosmo_data();
    return run;
}

TEST(Freezeout, HeliumFractionOfTheStandardHistory) {
    const Freezeout run = freezeout(FreezeoutSetup{});
    EXPECT_GT(run.Y_p, 0.23);
    EXPECT_LT(run.Y_p, 0.26);
    EXPECT_EQ(run.Y_p, 2.0 * run.milestones.back().X_n);
    EXPECT_EQ(run.milestones.back().T9, deuterium_bottleneck_T9);
}

// Second order in the step: four times the steps move Y_p by far less than
// the digits printed.
TEST(Freezeout, ConvergedInTheStep) {
    FreezeoutSetup fine;
    fine.steps_per_efold *= 4;
    EXPECT_NEAR(freezeout(FreezeoutSetup{}).Y_p / freezeout(fine).Y_p, 1.0, 1e-5);
}

// Fast rates hold X_n at lambda_pn / (lambda_np + lambda_pn); once they are
// slow X_n stays far above it (the reverse fit is 0 below T9 ~ 1.16), and
// from there on only free decay lowers it: lambda_np is 1/tau_n to within
// about 1 % there.
TEST(Freezeout, EquilibriumFreezeOutAndDecay) {
    FreezeoutSetup setup;
    setup.milestones_T9 = {30, 1};
    const Freezeout run = freezeout(setup);
    ASSERT_EQ(run.milestones.size(), 3u);
    const Milestone &hot = run.milestones[0], &cold = run.milestones[1],
                    &bottleneck = run.milestones[2];
    EXPECT_EQ(run.start.X_n, run.start.X_n_equilibrium);
    EXPECT_NEAR(hot.X_n / hot.X_n_equilibrium, 1.0, 1e-2);
    EXPECT_EQ(cold.X_n_equilibrium, 0.0);
    EXPECT_GT(cold.X_n, 0.1);
    const double decayed = std::exp(-(bottleneck.time - cold.time) / setup.tau_n);
    EXPECT_NEAR(bottleneck.X_n / cold.X_n / decayed, 1.0, 1e-3);
}

struct Push {
    const char *what;
    double tau_n;
    RateFactors factors;
    bool raises_Y_p;
};

// A longer lifetime weakens both rates: earlier freeze-out, slower decay.
// A faster n->p rate lowers X_n, a faster p->n rate raises it.
TEST(Freezeout, HeliumFollowsTheRates) {
    const double standard = freezeout(FreezeoutSetup{}).Y_p;
    const std::vector<Push> cases = {
        {"tau_n 890 s", 890.0, {1.0, 1.0}, true},
        {"tau_n 870 s", 870.0, {1.0, 1.0}, false},
        {"n->p x 1.05", 879.4, {1.05, 1.0}, false},
        {"p->n x 1.05", 879.4, {1.0, 1.05}, true},
    };
    for (const Push &c : cases) {
        FreezeoutSetup setup;
        setup.tau_n = c.tau_n;
        setup.factors = c.factors;
        EXPECT_EQ(freezeout(setup).Y_p > standard, c.raises_Y_p) << c.what;
    }
}

// The milestones left out: one not colder than the first row, and one not
// hotter than the bottleneck.
TEST(Freezeout, MilestonesInsideTheRun) {
    FreezeoutSetup setup;
    setup.milestones_T9 = {200, 100, 5, 0.87, 0.5};
    const Freezeout run = freezeout(setup);
    ASSERT_EQ(run.milestones.size(), 2u);
    EXPECT_EQ(run.milestones[0].T9, 5);
    EXPECT_EQ(run.milestones[1].T9, deuterium_bottleneck_T9);
    EXPECT_DOUBLE_EQ(run.start.T9, 100);
}

// The factors on the two slot-1 rates are the ones rate_pn_sampled applies,
// to the bit, so the sampled freeze-out runs on the library's sampled rates.
TEST(Freezeout, Slot1FactorIsTheLibrarys) {
    for (double q : {1.0, -1.0, 0.0, 0.37, -2.5, 8.5, std::nan("")}) {
        double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {}, fs[RATE_SLOTS] = {}, rs[RATE_SLOTS] = {};
        rate_pn(0, f, r, 2.0, 2.0, 879.4);
        rate_pn_sampled(q, fs, rs, 2.0, 2.0, 879.4);
        const double factor = slot1_factor(q);
        if (std::isnan(q)) {
            EXPECT_TRUE(std::isnan(factor) && std::isnan(fs[1]) && std::isnan(rs[1]));
        } else {
            EXPECT_EQ(factor * f[1], fs[1]) << q;
            EXPECT_EQ(factor * r[1], rs[1]) << q;
        }
    }
}

SampledFreezeout sampled_freezeout(const Sampling &sampling) {
    load_cosmo_data(bundled_table().c_str());
    SampledFreezeout result;
    std::string message;
    EXPECT_TRUE(sample_freezeout(FreezeoutSetup{}, sampling, &result, &message)) << message;
    free_cosmo_data();
    return result;
}

// Sample i is the run at the deviates of draw i: the rates' factor from
// q[1], the lifetime from q[0].
TEST(Freezeout, SampleIIsDrawI) {
    const SampledFreezeout result = sampled_freezeout({3, 41, 2.0});
    ASSERT_EQ(result.Y_p.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const deviates::Deviates q = deviates::draw(41, i);
        FreezeoutSetup setup;
        setup.tau_n = 879.4 + 2.0 * q[0];
        setup.factors = {slot1_factor(q[1]), slot1_factor(q[1])};
        EXPECT_EQ(result.Y_p[i], freezeout(setup).Y_p) << i;
    }
    const double mean = (result.Y_p[0] + result.Y_p[1] + result.Y_p[2]) / 3.0;
    EXPECT_DOUBLE_EQ(result.mean, mean);
    double squares = 0.0;
    for (double y : result.Y_p) squares += (y - mean) * (y - mean);
    EXPECT_DOUBLE_EQ(result.standard_deviation, std::sqrt(squares / 2.0));
}

// Both slot-1 rates go as 1/tau_n, so a factor F on both is the lifetime
// tau_n / F: with the slope dY_p/dtau_n from a central difference, the
// rates' deviate alone spreads Y_p by |slope| tau_n ln(1.0006) (0.53 s of
// lifetime), and a lifetime spread of 1 s adds |slope| x 1 s in quadrature.
// The mean stays at the central Y_p.  With 1000 samples a sample deviation
// is good to about 2 %.
TEST(Freezeout, SpreadFollowsTheLifetimeSpread) {
    FreezeoutSetup longer, shorter;
    longer.tau_n = 880.4;
    shorter.tau_n = 878.4;
    const double slope = (freezeout(longer).Y_p - freezeout(shorter).Y_p) / 2.0;
    const double central = freezeout(FreezeoutSetup{}).Y_p;
    const SampledFreezeout rates_only = sampled_freezeout({1000, 5, 0.0});
    const SampledFreezeout both = sampled_freezeout({1000, 5, 1.0});
    EXPECT_NEAR(rates_only.standard_deviation / (slope * 879.4 * std::log(1.0006)), 1.0, 0.1);
    const double lifetime_only =
        std::sqrt(both.standard_deviation * both.standard_deviation -
                  rates_only.standard_deviation * rates_only.standard_deviation);
    EXPECT_NEAR(lifetime_only / slope, 1.0, 0.1);
    EXPECT_NEAR(both.mean, central, 4 * both.standard_deviation / std::sqrt(1000.0));
}

TEST(FreezeoutCommand, PrintsTheMilestonesAndYp) {
    const std::string table = bundled_table();
    const Outcome got = run({"freezeout", table.c_str(), "--tau-n", "879.4"});
    ASSERT_EQ(got.status, 0) << got.err;
    const Freezeout want = freezeout(FreezeoutSetup{});
    char line[128];
    std::snprintf(line, sizeof line,
                  "\nY_p = 2 X_n = %.4f where the deuterium bottleneck opens, at T9 = 0.87 "
                  "(T = 75 keV)\n",
                  want.Y_p);
    EXPECT_EQ(got.out.substr(got.out.size() - std::strlen(line)), line) << got.out;
    EXPECT_EQ(got.out.rfind("Neutron fraction X_n through the thermal history '" + table +
                                "', tau_n = 879.4 s:\n  T9   T[keV]        t[s]       X_n  "
                                "X_n(equilibrium)\n 100  8617.33  0.00994203  0.460078  ",
                            0),
              0u)
        << got.out;
    for (const char *row : {"\n  10  861.733 ", "\n   3   258.52 ", "\n 1.3  112.025 ",
                            "\n   1  86.1733 ", "\n0.87  74.9708 "}) {
        EXPECT_NE(got.out.find(row), std::string::npos) << row;
    }
}

TEST(FreezeoutCommand, TablesThatCannotBeUsed) {
    const std::string missing = testing::TempDir() + "no_such_table.txt";
    const std::string short_table =
        temp_file("short_history.txt",
                  run({"generate-history", "--T9-high", "3", "--T9-low", "1", "--rows", "5"}).out);
    EXPECT_EXIT(run_and_exit({"freezeout", missing.c_str()}), testing::ExitedWithCode(3),
                testing::Eq("ERROR  : Could not open file '" + missing +
                            "': No such file or directory.\n"));
    EXPECT_EXIT(run_and_exit({"freezeout", short_table.c_str()}), testing::ExitedWithCode(4),
                testing::Eq("ERROR  : Could not find i such that x is between x[i] and x[i+1]\n"));
}

TEST(FreezeoutCommand, BadOptionsGiveOneLineAndTheUsage) {
    const std::string usage = help_pointer("freezeout");
    const std::vector<std::pair<std::vector<const char *>, const char *>> cases = {
        {{"--tau-n", "-880"}, "--tau-n wants a positive number, not -880"},
        {{"--tau-n", "long"}, "bad value 'long' for --tau-n"},
        {{"--T9", "1"}, "unknown option '--T9'"},
        {{"a.txt", "b.txt"}, "unexpected argument 'b.txt'"},
        {{"--samples", "0"}, "--samples wants a whole number from 1 to 1000000, not 0"},
        {{"--samples", "10", "--seed", "-1"}, "bad value '-1' for --seed"},
        {{"--seed", "3"}, "--seed needs --samples"},
        {{"--tau-n-sigma", "1"}, "--tau-n-sigma needs --samples"},
        {{"--samples", "10", "--tau-n-sigma", "88"},
         "--tau-n-sigma wants a number from 0 to tau_n / 10 = 87.94 s, not 88"},
        {{"--samples", "10", "--tau-n", "100", "--tau-n-sigma", "-0.5"},
         "--tau-n-sigma wants a number from 0 to tau_n / 10 = 10 s, not -0.5"},
    };
    for (const auto &[options, message] : cases) {
        std::vector<const char *> args = {"freezeout"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EXIT(run_and_exit(args), testing::ExitedWithCode(2),
                    testing::Eq(std::string("bbnrates freezeout: ") + message + "\n" + usage));
    }
}

// The Monte Carlo run prints the mean and the deviation in full digits.
TEST(FreezeoutCommand, PrintsTheSampledMeanAndSpread) {
    const std::string table = bundled_table();
    const Outcome got = run(
        {"freezeout", table.c_str(), "--samples", "20", "--seed", "77", "--tau-n-sigma", "0.5"});
    ASSERT_EQ(got.status, 0) << got.err;
    const SampledFreezeout want = sampled_freezeout({20, 77, 0.5});
    EXPECT_EQ(got.out,
              "Monte Carlo freeze-out through the thermal history '" + table +
                  "':\n20 samples of seed 77: slot-1 rates times 1.0006^q or 0.9994^-q, q ~ N(0, "
                  "1); tau_n = 879.4 s + 0.5 s x N(0, 1)\nmean Y_p = " +
                  format_number(want.mean, 0) + "\nstandard deviation of Y_p = " +
                  format_number(want.standard_deviation, 0) + "\n");
}

}  // namespace
