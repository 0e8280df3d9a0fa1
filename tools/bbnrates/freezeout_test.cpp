// SPDX-License-Identifier: BSD-3-Clause
#include "freezeout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bbnrates/cosmo.h"
#include "bbnrates/host.h"
#include "output.h"
#include "progress.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

// The run through the bundled table.
Freezeout freezeout(double tau_n = FREEZEOUT_TAU_N) {
    load_cosmo_data(bundled_table().c_str());
    Freezeout run;
    std::string message;
    EXPECT_TRUE(run_freezeout(tau_n, &run, &message)) << message;
    free_cosmo_data();
    return run;
}

SampledFreezeout sampled_freezeout(const Sampling &sampling, Progress *progress = nullptr) {
    load_cosmo_data(bundled_table().c_str());
    SampledFreezeout result;
    std::string message;
    EXPECT_TRUE(sample_freezeout(FREEZEOUT_TAU_N, sampling, progress, &result, &message))
        << message;
    free_cosmo_data();
    return result;
}

TEST(FreezeoutCommand, PrintsTheMilestonesAndYp) {
    const std::string table = bundled_table();
    const Outcome got = run({"freezeout", table.c_str(), "--tau-n", "879.4"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    const Freezeout want = freezeout(879.4);
    char line[512];
    std::snprintf(line, sizeof line,
                  "\nY_p = 2 X_n = %.4f where the deuterium bottleneck opens, at T9 = 0.87 "
                  "(T = 75 keV)\nan estimate without a network, about 0.004 above network "
                  "results (about 0.247):\nfixed stop temperature, no neutron decay after it, "
                  "no baryon-density dependence\n",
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
    // the zeros of the equilibrium at T9 = 1 and 0.87 are explained, after the table
    EXPECT_NE(got.out.find("  0\nX_n(equilibrium) is 0 at T9 <= 1.16: the fitted p->n rate is "
                           "cut off there,\nwhere it is under 1e-6 of the n->p rate, too slow "
                           "to change X_n.\nY_p = "),
              std::string::npos)
        << got.out;
}

// csv and json: the milestone table with every number exact, Y_p twice the
// X_n of the last row; json gives Y_p by name beside the table.
TEST(FreezeoutCommand, MilestoneTableAsCsvAndJson) {
    const Freezeout want = freezeout();
    // No table is named here, so this also checks that the command's default is the table the
    // helper loads: the numbers must agree exactly.
    const Outcome csv = run({"freezeout", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto cells = csv_cells(csv.out);
    ASSERT_EQ(cells.size(), want.rows.size() + 1);
    EXPECT_EQ(cells[0],
              (std::vector<std::string>{"T9", "T[keV]", "t[s]", "X_n", "X_n(equilibrium)"}));
    for (std::size_t k = 0; k < want.rows.size(); ++k) {
        ASSERT_EQ(cells[k + 1].size(), 5u);
        // Equality without a tolerance holds because csv numbers are written in their shortest
        // exact form, which strtod reads back to the same double.
        EXPECT_EQ(std::strtod(cells[k + 1][2].c_str(), nullptr), want.rows[k].time) << k;
        EXPECT_EQ(std::strtod(cells[k + 1][3].c_str(), nullptr), want.rows[k].X_n) << k;
    }
    // Doubling is exact in binary, so this too can ask for equality.
    EXPECT_EQ(2.0 * std::strtod(cells.back()[3].c_str(), nullptr), want.Y_p);
    const Outcome json = run({"freezeout", "--format=json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"Y_p\": " + format_number(want.Y_p, 0) +
                                 ", \"milestones\": [\n  {\"T9\": 100, \"T[keV]\": 8617.333262, "
                                 "\"t[s]\": ",
                             0),
              0u)
        << json.out;
    EXPECT_NE(json.out.find("\"X_n\": " + format_number(want.rows.back().X_n, 0) +
                            ", \"X_n(equilibrium)\": 0}\n]\n}\n"),
              std::string::npos)
        << json.out;
}

TEST(FreezeoutCommand, TablesThatCannotBeUsed) {
    const std::string missing = testing::TempDir() + "no_such_table.txt";
    const std::string short_table =
        temp_file("short_history.txt",
                  run({"generate-history", "--T9-high", "3", "--T9-low", "1", "--rows", "5"}).out);
    EXPECT_EXIT(run_and_exit({"freezeout", missing.c_str()}), testing::ExitedWithCode(3),
                testing::Eq("bbnrates freezeout: could not open file '" + missing +
                            "': No such file or directory\n"));
    // A table that ends above the bottleneck: the library's line, then the
    // temperature the run needs and the table's range.
    const std::string short_of_it =
        "bbnrates freezeout: could not find i such that x is between x[i] and x[i+1]\n"
        "bbnrates freezeout: the run needs the table down to T9 = 0.87 (T = 75 keV), where the "
        "deuterium bottleneck opens; the table '" +
        short_table + "' covers T9 from 3 down to 1\n";
    for (const char *samples : {"1", "40"}) {
        EXPECT_EXIT(run_and_exit({"freezeout", short_table.c_str(), "--samples", samples}),
                    testing::ExitedWithCode(4), testing::Eq(short_of_it))
            << samples;
    }
    EXPECT_EXIT(run_and_exit({"freezeout", short_table.c_str()}), testing::ExitedWithCode(4),
                testing::Eq(short_of_it));

    // A table that starts colder than the bottleneck: the same, from above.
    const std::string cold_table = temp_file(
        "cold_history.txt",
        run({"generate-history", "--T9-high", "0.5", "--T9-low", "0.1", "--rows", "5"}).out);
    EXPECT_EXIT(run_and_exit({"freezeout", cold_table.c_str()}), testing::ExitedWithCode(4),
                testing::Eq("bbnrates freezeout: cannot perform interpolation: index out of "
                            "range for x = 7.497e-02\n"
                            "bbnrates freezeout: the run needs the table from above T9 = 0.87 "
                            "(T = 75 keV), where the deuterium bottleneck opens; the table '" +
                            cold_table + "' covers T9 from 0.5 down to 0.1\n"));

    // A repeated first row: lookups by time take the times as falling and
    // find no row, which the refusal says.
    const std::string table = run({"generate-history", "--rows", "50"}).out;
    const std::string repeated =
        temp_file("repeated_first_row.txt", table.substr(0, table.find('\n') + 1) + table);
    char first_time[32];
    std::snprintf(first_time, sizeof first_time, "%g", std::strtod(table.c_str(), nullptr));
    EXPECT_EXIT(run_and_exit({"freezeout", repeated.c_str()}), testing::ExitedWithCode(4),
                testing::Eq(std::string("bbnrates freezeout: freezeout_run: the table's first two "
                                        "rows are at the same time, t = ") +
                            first_time +
                            " s: lookups by time tell the direction of the times from those two "
                            "rows, and find none\n"));
}

// A table from cold to hot runs forward in time to the Y_p of the table
// itself; a lifetime whose rates pass a double's range is refused (4), never
// printed as a Y_p that is no number.
TEST(FreezeoutCommand, NoNumberIsPrintedAsAResult) {
    std::ifstream in(bundled_table());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    std::string reversed;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) reversed += *it;
    const std::string cold_to_hot = temp_file("cold_to_hot.txt", reversed);
    const Outcome backward = run({"freezeout", cold_to_hot.c_str()});
    EXPECT_EQ(backward.status, 0) << backward.err;
    const std::string Y_p = "Y_p = 2 X_n = 0.2511 where";
    EXPECT_NE(backward.out.find(Y_p), std::string::npos) << backward.out;
    const Outcome sampled = run({"freezeout", cold_to_hot.c_str(), "--samples", "3"});
    EXPECT_EQ(sampled.status, 0) << sampled.err;
    EXPECT_EQ(sampled.out.find("nan"), std::string::npos) << sampled.out;

    const Outcome refused = run({"freezeout", "--tau-n", "1e-307"});
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind(
                  "bbnrates freezeout: freezeout_run: the neutron fraction comes out as ", 0),
              0u)
        << refused.err;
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
        {{"--jobs", "2"}, "--jobs needs --samples"},
        {{"--jobs", "2", "--seed", "1"}, "--seed needs --samples"},
        {{"--samples", "10", "--jobs", "-1"}, "--jobs wants a whole number from 0 to 1024, not -1"},
        {{"--samples", "10", "--jobs", "1025"},
         "--jobs wants a whole number from 0 to 1024, not 1025"},
        {{"--samples", "10", "--jobs", "many"}, "bad value 'many' for --jobs"},
        {{"--quiet=yes"}, "option '--quiet' takes no value"},
        {{"--format", "xml"}, "--format wants text, csv or json, not xml"},
        {{"--samples", "10", "--tau-n-sigma", "88"},
         "--tau-n-sigma wants a number from 0 to tau_n / 10 = 87.84 s, not 88"},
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

// Each range includes its ends: a spread of exactly tau_n / 10 (880 / 10 is
// 88 in binary too), none, and the most jobs.
TEST(FreezeoutCommand, RangesIncludeTheirEnds) {
    // Each case needs at least four entries, since the failure messages below print options[3].
    const std::vector<std::vector<const char *>> cases = {
        {"--samples", "2", "--tau-n", "880", "--tau-n-sigma", "88"},
        {"--samples", "2", "--tau-n-sigma", "0"},
        {"--samples", "2", "--jobs", "1024"},
        {"--samples", "1", "--jobs", "1"},
    };
    for (const auto &options : cases) {
        std::vector<const char *> args = {"freezeout", "--format", "csv"};
        args.insert(args.end(), options.begin(), options.end());
        const Outcome got = run(args);
        EXPECT_EQ(got.status, 0) << options[3] << " " << got.err;
        EXPECT_EQ(got.err, "") << options[3];
    }
}

// The Monte Carlo run prints the mean and the deviation in full digits, the
// figures of seed 77 it has always printed, then the mean with its standard
// error rounded to the error's second digit; --quiet changes nothing.
TEST(FreezeoutCommand, PrintsTheSampledMeanAndSpread) {
    const std::string table = bundled_table();
    const std::string head = "Monte Carlo freeze-out through the thermal history '" + table +
                             "':\n20 samples of seed 77, varied: slot-1 rates times 1.0006^q "
                             "or 0.9994^-q, q ~ N(0, 1); tau_n = 878.4 s + 0.5 s x N(0, 1)\n";
    for (const char *quiet : {"--tau-n=878.4", "--quiet"}) {
        const Outcome got = run({"freezeout", table.c_str(), "--samples", "20", "--seed", "77",
                                 "--tau-n-sigma", "0.5", quiet});
        ASSERT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(got.out, head +
                               "Y_p = 0.25109 +/- 0.00016 (mean +/- standard deviation of the "
                               "samples: the uncertainty from what was varied)\n"
                               "mean Y_p = 0.25109427055809397\n"
                               "standard deviation of Y_p = 0.00016045680975831345\n"
                               "standard error of the mean = 3.6e-05 (how closely the samples "
                               "fix the mean, not an uncertainty of Y_p)\n");
    }
    const Outcome one = run({"freezeout", "--samples", "1", "--seed", "3"});
    ASSERT_EQ(one.status, 0) << one.err;
    const SampledFreezeout want = sampled_freezeout({1, 3, FREEZEOUT_TAU_N_SIGMA, 1});
    EXPECT_NE(one.out.find("\nY_p = " + format_number(want.mean, 0) +
                           " +/- 0 (mean +/- standard deviation of the samples: the uncertainty "
                           "from what was varied)\n"),
              std::string::npos)
        << one.out;
}

// The defaults before 1.1 (879.4 s +- 0.6 s) stay reachable with flags,
// with the mean they gave.
TEST(FreezeoutCommand, TheOldLifetimeFlagsGiveTheOldMean) {
    const Outcome got = run({"freezeout", "--samples", "1000", "--seed", "7", "--tau-n", "879.4",
                             "--tau-n-sigma", "0.6", "--quiet"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_NE(got.out.find("\nmean Y_p = 0.25124974671083633\n"), std::string::npos) << got.out;
}

// A spread of 4.0e-153 (a lifetime of 0.3 s leaves almost no neutrons) is
// rounded to its second digit as any other: 154 decimals on both sides of
// the "+/-", none of them cut.
TEST(FreezeoutCommand, TheMeanOfATinyErrorKeepsAllItsDecimals) {
    const Outcome got = run(
        {"freezeout", "--samples", "10", "--tau-n", "0.3", "--tau-n-sigma", "0.015", "--quiet"});
    ASSERT_EQ(got.status, 0) << got.err;
    const std::string zeros(152, '0');
    EXPECT_NE(got.out.find("\nY_p = 0." + zeros + "13 +/- 0." + zeros + "40 ("), std::string::npos)
        << got.out;
}

// The header shows the lifetime used to its last digit.
TEST(FreezeoutCommand, TheHeaderShowsTheLifetimeInFull) {
    const Outcome got = run({"freezeout", "--tau-n", "879.40001"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_NE(got.out.find("', tau_n = 879.40001 s:\n"), std::string::npos) << got.out;
}

// A table's name is shown escaped in the header of either run, as in every
// message: a newline or an escape sequence in it never reaches the terminal.
TEST(FreezeoutCommand, TableNameEscapedInTheHeader) {
    const std::string link = testing::TempDir() + "freezeout_\n\033[2J_" + std::to_string(getpid());
    const std::string shown =
        testing::TempDir() + "freezeout_\\x0a\\x1b[2J_" + std::to_string(getpid());
    ASSERT_EQ(symlink(bundled_table().c_str(), link.c_str()), 0);
    const Outcome single = run({"freezeout", link.c_str()});
    const Outcome sampled = run({"freezeout", link.c_str(), "--samples", "2"});
    unlink(link.c_str());
    ASSERT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(single.out.rfind("Neutron fraction X_n through the thermal history '" + shown +
                                   "', tau_n = 878.4 s:\n",
                               0),
              0u)
        << single.out;
    ASSERT_EQ(sampled.status, 0) << sampled.err;
    EXPECT_EQ(sampled.out.rfind(
                  "Monte Carlo freeze-out through the thermal history '" + shown + "':\n", 0),
              0u)
        << sampled.out;
}

// Each sample's Y_p, as the library's Monte Carlo gives it, and the same
// output, to the byte, for every number of threads.
TEST(FreezeoutCommand, SameDrawsForEveryJobCount) {
    const std::vector<const char *> base = {
        "freezeout", "--samples", "37", "--seed", "11", "--tau-n-sigma", "1.5", "--format", "csv"};
    std::vector<const char *> args = base;
    args.insert(args.end(), {"--jobs", "1"});
    const Outcome one = run(args);
    ASSERT_EQ(one.status, 0) << one.err;
    const auto cells = csv_cells(one.out);
    ASSERT_EQ(cells.size(), 38u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"sample", "Y_p"}));
    const SampledFreezeout want = sampled_freezeout({37, 11, 1.5, 1});
    for (std::size_t i = 0; i < want.Y_p.size(); ++i) {
        EXPECT_EQ(cells[i + 1][0], std::to_string(i));
        EXPECT_EQ(std::strtod(cells[i + 1][1].c_str(), nullptr), want.Y_p[i]) << i;
    }
    for (const char *jobs : {"2", "3", "7", "0"}) {  // 0: one per processor
        args = base;
        args.insert(args.end(), {"--jobs", jobs});
        EXPECT_EQ(run(args).out, one.out) << jobs << " jobs";
    }
    args = base;
    args.back() = "json";
    const Outcome json = run(args);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.rfind(
                  "[\n  {\"sample\": 0, \"Y_p\": " + format_number(want.Y_p[0], 0) + "},\n", 0),
              0u)
        << json.out;
}

// While a progress line is shown the draws go to the library in pieces;
// the numbers are the same bits as in one call.
TEST(FreezeoutCommand, DrawsInPiecesGiveTheSameBits) {
    double now = 0.0;
    std::FILE *err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    // Each reading of this clock moves it on by a second, which makes the rates in the expected
    // text independent of the machine's speed.
    Progress progress(err, "bbnrates freezeout", "samples", 600, true,
                      [&now] { return now += 1.0; });
    // The piece size is 2 threads x 256 draws = 512, so the second call starts at draw 512 and has
    // to go on exactly where the first ended.
    const SampledFreezeout pieces = sampled_freezeout({600, 8, 2.0, 2}, &progress);
    const SampledFreezeout whole = sampled_freezeout({600, 8, 2.0, 2});
    ASSERT_EQ(pieces.Y_p.size(), whole.Y_p.size());
    // Compared as bytes, since == would let 0.0 pass for -0.0.
    EXPECT_EQ(std::memcmp(pieces.Y_p.data(), whole.Y_p.data(), whole.Y_p.size() * sizeof(double)),
              0);
    EXPECT_EQ(pieces.mean, whole.mean);
    EXPECT_EQ(pieces.standard_error, whole.standard_error);
    std::rewind(err);
    char text[256] = {};
    // The rates follow from the clock: 512 draws after 1 s, 600 after 2 s. The 88 draws left at
    // 512/s take 0.17 s, shown as 1 s.
    const std::size_t length = std::fread(text, 1, sizeof text - 1, err);
    std::fclose(err);
    // Two pieces of 512 and 88 draws: a line after each, then the erase.
    EXPECT_EQ(std::string(text, length),
              "\rbbnrates freezeout: 512 of 600 samples (85%), 512/s, 1 s left\033[K"
              "\rbbnrates freezeout: 600 of 600 samples (100%), 300/s, 0 s left\033[K\r\033[K");
}

// Returns all that the file holds so far and leaves the position at its end. Because the reading
// runs into end of file, the stream may be written to again without a seek, which the test below
// relies on between its checks.
std::string written(std::FILE *file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
}

// The line waits a second, is redrawn at most ten times a second with the
// rate so far and the time left at that rate, and is erased at the end; a
// line that is not shown writes nothing at all.
TEST(Progress, DrawnAfterASecondAndErased) {
    // The clock starts at 100, not 0, so what counts is the time since the Progress was made.
    double now = 100.0;
    std::FILE *err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    // 200 rows in 1 s leave 800, so 4 s; 1000 rows in 1.2 s are 833 a second. The updates to 100
    // and 250 leave no trace.
    const std::string lines =
        "\rbbnrates generate-history: 200 of 1000 rows (20%), 200/s, 4 s left\033[K"
        "\rbbnrates generate-history: 1000 of 1000 rows (100%), 833/s, 0 s left\033[K";
    {
        Progress progress(err, "bbnrates generate-history", "rows", 1000, true,
                          [&now] { return now; });
        now = 100.5;
        progress.update(100);
        EXPECT_EQ(written(err), "");
        now = 101.0;
        progress.update(200);
        // Only 0.05 s after the last drawing, so the update to 250 is passed over.
        now = 101.05;
        progress.update(250);
        now = 101.2;
        progress.update(1000);
        EXPECT_EQ(written(err), lines);
    }
    // The test did not call finish(): the destructor at the end of the block erased the line.
    EXPECT_EQ(written(err), lines + "\r\033[K");
    std::fclose(err);

    // A slow start: a rate below 10 per second has a decimal.
    std::FILE *slow = std::tmpfile();
    ASSERT_NE(slow, nullptr);
    {
        Progress progress(slow, "bbnrates freezeout", "samples", 100, true, [&now] { return now; });
        // 10 samples in 4 s are 2.5 a second, and the other 90 need 36 s.
        now += 4.0;
        progress.update(10);
        EXPECT_EQ(written(slow),
                  "\rbbnrates freezeout: 10 of 100 samples (10%), 2.5/s, 36 s left\033[K");
    }
    std::fclose(slow);

    std::FILE *quiet = std::tmpfile();
    ASSERT_NE(quiet, nullptr);
    {
        // The clock jumps 5 s at each reading, so the silence comes from the false passed before
        // it, not from the first second's wait.
        Progress progress(quiet, "bbnrates freezeout", "samples", 10, false,
                          [&now] { return now += 5.0; });
        progress.update(5);
        progress.finish();
    }
    EXPECT_EQ(written(quiet), "");
    std::fclose(quiet);
}

TEST(Progress, TimeLeftRoundedUp) {
    // Each unit is rounded up: 150 s are 2.5 min and read 3 min, 7000 s are 1.94 h and read 2 h.
    // Seconds still serve at 99.5 s and minutes at 5999 s; HUGE_VAL, an endless wait, gives a
    // question mark.
    const std::vector<std::pair<double, const char *>> cases = {
        {0.0, "0 s"},     {0.2, "1 s"},        {99.0, "99 s"},  {99.5, "100 s"},
        {150.0, "3 min"}, {5999.0, "100 min"}, {7000.0, "2 h"}, {HUGE_VAL, "?"}};
    for (const auto &[seconds, text] : cases) EXPECT_EQ(Progress::time_left(seconds), text);
}

// Wanted on a terminal only, and never with --quiet: a pseudo-terminal is
// one, a file and a pipe are not.
TEST(Progress, WantedOnATerminalOnly) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(Progress::wanted(file, false));
    std::fclose(file);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // fdopen hands the descriptor to the stream, so fclose closes the writing end and only the
    // reading end is left to close.
    std::FILE *pipe_end = fdopen(pipe_ends[1], "w");
    EXPECT_FALSE(Progress::wanted(pipe_end, false));
    std::fclose(pipe_end);
    close(pipe_ends[0]);

    // O_NOCTTY keeps the test's process from taking this as its controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The other side can be opened only after grantpt and unlockpt. Where no pair is to be had the
    // test is skipped, as the terminal case cannot be tried.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        GTEST_SKIP() << "no pseudo-terminal on this machine";
    }
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    std::FILE *tty = fdopen(terminal, "w");
    EXPECT_TRUE(Progress::wanted(tty, false));
    // The same terminal as in the line before, so --quiet alone makes the difference.
    EXPECT_FALSE(Progress::wanted(tty, true));
    std::fclose(tty);
    close(master);
}

}  // namespace
