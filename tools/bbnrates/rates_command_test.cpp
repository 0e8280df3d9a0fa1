// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bbnrates/host.h"
#include "bbnrates/rates.h"
#include "output.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

// Runs the rates command in full and compares what it prints with what the library returns when
// called directly. Values are compared for exact equality, which works because the default output
// reads back as the same double. library_row builds the expected row in the command's column
// order, and csv_cells, lines_of and words_of take the printed text apart. Refused input is
// checked by its whole error text and exit status 2, in a child process through run_and_exit or
// from the outcome of run().
double number(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

// The values the library gives at T9 in `variant` for the columns of the
// rates command: f[1], r[1], then f[s] of every other slot asked for.
std::vector<double> library_row(int variant, double T9, double tau_n,
                                const std::vector<int> &slots) {
    // Three library calls fill separate arrays, so that an entry is taken only from the call that
    // is responsible for its slot.
    double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {}, decay[RATE_SLOTS] = {}, nuclear[RATE_SLOTS] = {};
    rate_pn(variant, f, r, T9, T9, tau_n);
    rate_weak(variant, decay);
    rate_all(variant, nuclear, T9);
    // T9, f[1] and r[1] are put in even if slots does not hold 1, so the first other slot is at
    // index 3 whatever was asked for.
    std::vector<double> row = {T9, f[1], r[1]};
    for (int s : slots) {
        // Slot 1 is skipped because it is already in the row. Slots up to 11 are decays, the rest
        // nuclear.
        if (s > 1) row.push_back(s < 12 ? decay[s] : nuclear[s]);
    }
    return row;
}

// Pairs the word given to --variant with the number the library uses for it, so a mix-up of the
// two numberings shows as wrong values.
struct VariantCase {
    const char *variant;
    int library_variant;
};

// Every printed number reads back as the library's value, to the bit.
TEST(RatesCommand, AgreesWithTheLibrary) {
    // Includes both sides of the border between decay and nuclear slots, 11 and 12, and the last
    // slot, 100. This list and the temperatures below must match the option texts passed to run().
    const std::vector<int> slots = {1, 2, 3, 11, 12, 13, 24, 50, 77, 100};
    const std::vector<double> T9 = {0.05, 0.5, 1, 3, 9.5};
    for (const VariantCase &c : std::vector<VariantCase>{{"central", 0}, {"high", 1}, {"low", 2}}) {
        SCOPED_TRACE(c.variant);
        // The lifetime differs from the default of 878.4 s, so the comparison of f[1] also shows
        // that --tau-n reaches the library.
        const Outcome got =
            run({"rates", "--T9", "0.05,0.5,1,3,9.5", "--slots", "1-3,11-13,24,50,77,100",
                 "--variant", c.variant, "--tau-n", "881.5", "--format", "csv"});
        ASSERT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.err, "");
        const auto cells = csv_cells(got.out);
        // One line per temperature and one for the headers.
        ASSERT_EQ(cells.size(), T9.size() + 1);
        EXPECT_EQ(cells[0],
                  (std::vector<std::string>{"T9", "f[1]", "r[1]", "f[2]", "f[3]", "f[11]", "f[12]",
                                            "f[13]", "f[24]", "f[50]", "f[77]", "f[100]"}));
        for (std::size_t i = 0; i < T9.size(); ++i) {
            const std::vector<double> want = library_row(c.library_variant, T9[i], 881.5, slots);
            ASSERT_EQ(cells[i + 1].size(), want.size());
            for (std::size_t k = 0; k < want.size(); ++k) {
                // No tolerance: without --digits the CSV numbers are in the shortest form that
                // gives back the same double.
                EXPECT_EQ(number(cells[i + 1][k]), want[k]) << "row " << i << ", " << cells[0][k];
            }
        }
    }
}

// Each nuclear slot asked for alone is evaluated: the first, 12, and the
// last, 100.
TEST(RatesCommand, ANuclearSlotAloneIsEvaluated) {
    for (int slot : {12, 100}) {
        const Outcome got =
            run({"rates", "--T9", "1", "--slots", std::to_string(slot).c_str(), "--format", "csv"});
        ASSERT_EQ(got.status, 0) << got.err;
        const auto cells = csv_cells(got.out);
        ASSERT_EQ(cells.size(), 2u);
        ASSERT_EQ(cells[1].size(), 2u);
        // Index 3 is the slot asked for, after T9, f[1] and r[1]. The lifetime passed here has no
        // influence on it, since only slot 1 uses one.
        EXPECT_EQ(number(cells[1][1]), library_row(0, 1.0, 879.4, {slot})[3]) << slot;
    }
}

// The defaults: all slots 1-100 (f[1], r[1], f[2] .. f[100]), central, tau_n
// = 878.4 s; a START:STOP:N range gives N rows.
TEST(RatesCommand, DefaultsAndRanges) {
    // Uses the --name=value form of the options, where most other tests give name and value as two
    // arguments.
    const Outcome got = run({"rates", "--T9=0.1:10:7", "--format=csv"});
    ASSERT_EQ(got.status, 0) << got.err;
    const auto cells = csv_cells(got.out);
    ASSERT_EQ(cells.size(), 8u);
    // T9, f[1] and r[1] make three columns and slots 2 to 100 another 99. Slot 2 is therefore in
    // column 3 and slot 100 in column 101.
    ASSERT_EQ(cells[0].size(), 102u);
    EXPECT_EQ(cells[0][3], "f[2]");
    EXPECT_EQ(cells[0][101], "f[100]");
    // The ends of the range are printed exactly as given, with no rounding left over from the
    // logarithmic spacing.
    EXPECT_EQ(cells[1][0], "0.1");
    EXPECT_EQ(cells[7][0], "10");
    std::vector<int> all;
    for (int s = 1; s < RATE_SLOTS; ++s) all.push_back(s);
    // Takes the temperature from the printed cell, so the test need not repeat how the points are
    // spaced. Row 4 is the middle one of the seven.
    const std::vector<double> want = library_row(0, number(cells[4][0]), FREEZEOUT_TAU_N, all);
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(number(cells[4][k]), want[k]) << k;
    // a range across more decades than a double spans, and subnormal values
    for (const char *range : {"--T9=1e300:1e-300:3", "--T9=1e-200:1e200:3"}) {
        // The ratio of the ends, 1e-600 or 1e400, does not fit in a double, so the points cannot
        // be found from STOP / START. The middle one must still be exactly 1. The first range also
        // shows that START may be above STOP.
        const auto T9 = csv_cells(run({"rates", range, "--slots=2", "--format=csv"}).out);
        ASSERT_EQ(T9.size(), 4u) << range;
        EXPECT_EQ(T9[2][0], "1") << range;
    }
    // Both values are below the smallest normal double, about 2.2e-308, and must be accepted as
    // positive. The rate overflows to inf, yet the table is printed and the status is 0.
    const Outcome subnormal = run({"rates", "--T9=1e-310", "--tau-n=1e-320", "--slots=1"});
    EXPECT_EQ(subnormal.status, 0) << subnormal.err;
    EXPECT_EQ(subnormal.out, "    T9  f[1]  r[1]\n1e-310   inf     0\n");
}

TEST(RatesCommand, TextAndJson) {
    // Slots 3 and 4 are decays and do not depend on the temperature, so both rows hold the same
    // rates. The shorter entries are padded on the left.
    EXPECT_EQ(run({"rates", "--T9", "1,20", "--slots", "3,4"}).out,
              "T9   f[3]  f[4]\n"
              " 1  0.827  34.3\n"
              "20  0.827  34.3\n");
    double f[RATE_SLOTS], r[RATE_SLOTS];
    rate_pn(0, f, r, 1.0, 1.0, FREEZEOUT_TAU_N);
    // r[1] is written as 0 in full because T9 = 1 is below 1.16, where the p->n fit is cut off.
    EXPECT_EQ(run({"rates", "--T9", "1", "--slots", "1", "--format", "json"}).out,
              "[\n  {\"T9\": 1, \"f[1]\": " + format_number(f[1], 0) + ", \"r[1]\": 0}\n]\n");
}

// A q file of one number per line, every slot 1-100 at q.
std::string uniform_q_file(const char *name, const char *q) {
    // The comment line takes no slot: the first number after it still belongs to slot 1.
    std::string text = "# q of slots 1 to 100\n";
    for (int s = 1; s < RATE_SLOTS; ++s) text += std::string(q) + "\n";
    return temp_file(name, text);
}

// The deviate as it is written in the file, and the variant whose output it must reproduce.
struct SampledCase {
    const char *q;
    const char *variant;
};

// At q = 1, -1 and 0 for every slot the sampled rates are the high, low and
// central variants, to the printed bit; the "SLOT Q" form gives the same.
TEST(RatesCommand, DeviatesOfOneAreTheVariants) {
    // The sampled rate is R times F_hi^q for q > 0 and R times F_lo^-q for q < 0. At q = 1 that is
    // R F_hi, at q = -1 it is R F_lo, and at q = 0 the factor is 1.
    const std::vector<SampledCase> cases = {{"1", "high"}, {"-1", "low"}, {"0", "central"}};
    for (const SampledCase &c : cases) {
        SCOPED_TRACE(c.variant);
        const std::string file = uniform_q_file("q_uniform.txt", c.q);
        const Outcome sampled =
            run({"rates", "--T9", "0.01:20:9", "--q", file.c_str(), "--format", "csv"});
        ASSERT_EQ(sampled.status, 0) << sampled.err;
        // The whole text can be compared, headers included, because the CSV form does not name the
        // variant or the deviate.
        EXPECT_EQ(
            sampled.out,
            run({"rates", "--T9", "0.01:20:9", "--variant", c.variant, "--format", "csv"}).out);
    }
    // slot 3 high, slot 19 low, the rest central
    const std::string pairs = temp_file("q_pairs.txt", "3 1   # slot 3 high\n\n19 -1\n");
    // Slots 2 and 20 are not in the file and must come out central, as q = 0. The file also holds
    // a comment after a pair and a blank line.
    const Outcome got = run(
        {"rates", "--T9", "1,3", "--slots", "2,3,19,20", "--q", pairs.c_str(), "--format", "csv"});
    ASSERT_EQ(got.status, 0) << got.err;
    const auto cells = csv_cells(got.out);
    ASSERT_EQ(cells.size(), 3u);
    double decay[RATE_SLOTS] = {}, high_decay[RATE_SLOTS] = {};
    // Needs no temperature, so it is done once outside the loop; the nuclear rates are computed
    // anew for each row.
    rate_weak(0, decay);
    rate_weak(1, high_decay);
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const double T9 = number(cells[i][0]);
        double central[RATE_SLOTS] = {}, low[RATE_SLOTS] = {};
        rate_all(0, central, T9);
        rate_all(2, low, T9);
        // Slot 3 is a decay, so its high value is from rate_weak(1); slot 19 is nuclear, so its
        // low value is from rate_all(2).
        const std::vector<double> want = {T9, decay[2], high_decay[3], low[19], central[20]};
        ASSERT_EQ(cells[i].size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(number(cells[i][k]), want[k]) << k;
    }
}

// --draw SEED: the sampled rates at draw 0 of the seed, every slot.
TEST(RatesCommand, DrawIsDrawZeroOfTheSeed) {
    const Outcome got =
        run({"rates", "--T9", "0.5,2", "--draw", "2024", "--tau-n", "880", "--format", "csv"});
    ASSERT_EQ(got.status, 0) << got.err;
    const auto cells = csv_cells(got.out);
    ASSERT_EQ(cells.size(), 3u);
    std::array<double, RATE_SLOTS> q;
    // The same seed and index through the library must give the deviates that the command used, as
    // the exact comparisons below require.
    ASSERT_EQ(draw_deviates(2024, 0, q.data(), nullptr, 0), 0);
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const double T9 = number(cells[i][0]);
        double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {}, sampled[RATE_SLOTS] = {};
        rate_pn_sampled(q[1], f, r, T9, T9, 880.0);
        rate_weak_sampled(q.data(), sampled);
        // Both calls fill one array: the check relies on this one leaving slots 2 to 11 as
        // rate_weak_sampled wrote them. Slot 1 is then set from f.
        rate_all_sampled(q.data(), sampled, T9);
        sampled[1] = f[1];
        ASSERT_EQ(cells[i].size(), 102u);
        EXPECT_EQ(number(cells[i][2]), r[1]);
        for (int s = 1; s < RATE_SLOTS; ++s) {
            // r[1] in column 2 shifts the later slots by one: slot 1 is in column 1, slot 2 in
            // column 3 and slot 100 in column 101.
            EXPECT_EQ(number(cells[i][static_cast<std::size_t>(s + (s > 1))]), sampled[s])
                << "T9 " << T9 << ", slot " << s;
        }
    }
}

// message leaves out the "bbnrates rates: " in front and the pointer to --help behind, which the
// loops add.
struct BadCall {
    std::vector<const char *> args;
    const char *message;
};

TEST(RatesCommand, BadOptionsGiveOneLineAndThePointerToHelp) {
    // Covers a missing option, a missing value, an unknown option, text that is no number, numbers
    // out of range, a stray argument and two options that clash. 18446744073709551616 is 2^64, one
    // more than the largest seed.
    const std::vector<BadCall> cases = {
        {{"rates"}, "missing option --T9"},
        {{"rates", "--slots", "1"}, "missing option --T9"},
        {{"rates", "--T9"}, "option '--T9' needs a value"},
        {{"rates", "--T9", "1", "--tau", "880"}, "unknown option '--tau'"},
        {{"rates", "--T9", "hot"}, "bad value 'hot' for --T9"},
        {{"rates", "--T9", "-1"}, "--T9 wants positive numbers, not -1"},
        {{"rates", "--T9", "1", "--variant", "2"}, "--variant wants central, high or low, not 2"},
        {{"rates", "--T9", "1", "--tau-n", "0"}, "--tau-n wants a positive number, not 0"},
        {{"rates", "--T9", "1", "--slots", "0-5"},
         "--slots wants slots from 1 to 100 and ranges LOW-HIGH, not 0-5"},
        {{"rates", "--T9", "1", "--format", "tsv"},
         "--format wants text, csv, json or long, not tsv"},
        {{"rates", "--T9", "1", "table.txt"}, "unexpected argument 'table.txt'"},
        {{"rates", "--T9", "1", "--draw", "-3"}, "bad value '-3' for --draw"},
        {{"rates", "--T9", "1", "--draw", "18446744073709551616"},
         "--draw wants a whole number from 0 to 18446744073709551615, not 18446744073709551616"},
        {{"rates", "--T9", "1", "--draw", "1", "--variant", "low"},
         "--draw and --variant exclude each other"},
    };
    const std::string usage = help_pointer("rates");
    for (const BadCall &c : cases) {
        // The call runs in a child process, since it ends with an exit. Eq compares the whole
        // error stream, so a second message or a warning would fail the test too.
        EXPECT_EXIT(run_and_exit(c.args), testing::ExitedWithCode(2),
                    testing::Eq(std::string("bbnrates rates: ") + c.message + "\n" + usage));
    }
}

// text is a plain pointer: a text built at run time, such as many below, has to outlive the list
// of cases.
struct BadQFile {
    const char *text;
    const char *problem;  // after "q file 'PATH' line "
};

// A q file that cannot be read is a bad value: one line, the pointer to --help, exit 2.
TEST(RatesCommand, BadQFiles) {
    std::string many;
    for (int s = 0; s <= RATE_SLOTS - 1; ++s) many += "0.5\n";
    // Line numbers count comment lines as well: in "5 1", "# then", "0.3" the mixed line is number
    // 3. Infinity is refused although it can be read as a number.
    const std::vector<BadQFile> cases = {
        {"0.5\nhigh\n", "2: wants Q or 'SLOT Q' (slots 1 to 100, finite numbers), not 'high'"},
        {"0 1\n", "1: wants Q or 'SLOT Q' (slots 1 to 100, finite numbers), not '0 1'"},
        {"1 2 3\n", "1: wants Q or 'SLOT Q' (slots 1 to 100, finite numbers), not '1 2 3'"},
        {"5 inf\n", "1: wants Q or 'SLOT Q' (slots 1 to 100, finite numbers), not '5 inf'"},
        {"5 1\n# then\n0.3\n", "3: mixes single q values and 'SLOT Q' lines"},
        {"7 1\n7 -1\n", "2: slot 7 given twice"},
        {many.c_str(), "101: more than 100 q values"},
    };
    const std::string usage = help_pointer("rates");
    for (const BadQFile &c : cases) {
        const std::string file = temp_file("bad_q.txt", c.text);
        EXPECT_EXIT(
            run_and_exit({"rates", "--T9", "1", "--q", file.c_str()}), testing::ExitedWithCode(2),
            testing::Eq("bbnrates rates: q file '" + file + "' line " + c.problem + "\n" + usage));
    }
    // A file that cannot be opened has no line to name; the message ends with the system's reason
    // instead.
    const std::string missing = testing::TempDir() + "no_such_q.txt";
    EXPECT_EXIT(run_and_exit({"rates", "--T9", "1", "--q", missing.c_str()}),
                testing::ExitedWithCode(2),
                testing::Eq("bbnrates rates: cannot open the q file '" + missing +
                            "': No such file or directory\n" + usage));
}

// The table is written as it is computed: a million rows of three columns
// (about 200 MB held at once when the table was built whole first) run in
// 64 MB more than the process has, in every format, text included.
TEST(RatesCommand, RowsAreWrittenInBoundedMemory) {
    if (!address_space_limits_testable) GTEST_SKIP() << "AddressSanitizer maps the address space";
    fresh_death_test_process();
    // The temperatures stop at 100, within the slot-1 fit's range, so no warning is due and the
    // error stream has to stay empty.
    for (const char *format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        // Runs in the child process that EXPECT_EXIT makes, so the limit on memory does not touch
        // the tests that follow.
        const auto run_limited = [format] {
            limit_address_space(64 << 20);
            std::FILE *sink = std::fopen("/dev/null", "w");
            const char *args[] = {"rates",    "--T9", "0.001:100:1000000", "--slots", "1",
                                  "--format", format};
            // Passes the tool's status on as the exit code and leaves at once, without running the
            // exit handlers or destructors of the test program.
            std::_Exit(run_tool(7, args, {sink, stderr}));
        };
        EXPECT_EXIT(run_limited(), testing::ExitedWithCode(0), testing::Eq(""));
    }
}

// Slot 1 beyond its fit's range, T9 above 150: the table keeps the fit's
// values, as machine-readable as ever, and a warning on standard error
// names the temperatures; a rate that is no number is warned of too.
TEST(RatesCommand, ValuesBeyondTheSlot1FitAndNotFiniteAreWarnedOf) {
    const std::string beyond = "bbnrates rates: warning: f[1] and r[1] at T9 = ";
    const std::string range =
        " are the slot-1 fit's values outside its range, which ends at "
        "T9 = 150\n";
    const std::string not_finite =
        "bbnrates rates: warning: some of the numbers printed are not finite (inf or nan)\n";
    // 150 is the edge and still within the range; 100 is left out of the count of two; without
    // slot 1 there is no warning, however hot; and 1e300 draws both warnings, the one on the range
    // first.
    const struct {
        std::vector<const char *> args;
        std::string err;
    } cases[] = {
        {{"--T9", "150,100", "--slots", "1"}, ""},
        {{"--T9", "196,300,100", "--slots", "1"}, beyond + "196 to 300 (2 temperatures)" + range},
        {{"--T9", "196", "--slots", "1-3"}, beyond + "196" + range},
        {{"--T9", "196,300", "--slots", "2-100"}, ""},
        {{"--T9", "1e300", "--slots", "1"}, beyond + "1e+300" + range + not_finite},
    };
    for (const auto &c : cases) {
        // The common arguments come first and those of the case after them. Each case must begin
        // with --T9 and its list, because c.args[1] is used as the list below.
        std::vector<const char *> args = {"rates", "--format", "csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome got = run(args);
        SCOPED_TRACE(c.args[1]);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, c.err);
        const auto cells = csv_cells(got.out);
        // Temperatures are one more than the commas, and the header line adds another:
        // "196,300,100" has 2 commas and gives 4 lines. A warned row is thus still printed.
        EXPECT_EQ(cells.size(),
                  static_cast<std::size_t>(
                      std::count(c.args[1], c.args[1] + std::strlen(c.args[1]), ',') + 2));
    }
    double f[RATE_SLOTS], r[RATE_SLOTS];
    // Outside the range the table must hold just what the library returns, neither clipped to the
    // edge nor left blank.
    rate_pn(0, f, r, 196.0, 196.0, FREEZEOUT_TAU_N);
    EXPECT_EQ(run({"rates", "--T9", "196", "--slots", "1", "--format", "csv"}).out,
              "T9,f[1],r[1]\n196," + format_number(f[1], 0) + "," + format_number(r[1], 0) + "\n");
}

// Blocks of rows give the rows of the whole table: the same text as row by
// row at each temperature, across the block boundaries, with columns as wide
// as the widest entry anywhere (here the 1000th row's).
TEST(RatesCommand, BlocksOfRowsAreTheRowsOfTheTable) {
    const Outcome whole = run({"rates", "--T9", "0.5:20:1000", "--slots", "1,13,60", "--variant",
                               "high", "--format", "csv"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto cells = csv_cells(whole.out);
    ASSERT_EQ(cells.size(), 1001u);
    // cells[0] holds the headers, so i counts the rows from 1. The choice covers the first and
    // last row and those next to 256 and 512.
    for (std::size_t i : {1u, 255u, 256u, 257u, 512u, 513u, 1000u}) {
        const std::string T9 = cells[i][0];
        // The printed temperature reads back as the same double, so the single run works at
        // exactly the temperature of that row.
        const Outcome one = run({"rates", "--T9", T9.c_str(), "--slots", "1,13,60", "--variant",
                                 "high", "--format", "csv"});
        EXPECT_EQ(csv_cells(one.out)[1], cells[i]) << "row " << i;
    }
    const Outcome text = run({"rates", "--T9", "1:2:300", "--slots", "3"});
    std::istringstream lines(text.out);
    std::string line;
    std::getline(lines, line);
    // T9 is 18 characters wide, as wide as an entry with 17 digits and a point. Two blanks and the
    // 5 characters of 0.827 make the 25 that each row below must have.
    EXPECT_EQ(line, "                T9   f[3]");
    // A row padded only to the widest entry of its own block would differ in length from the
    // header.
    for (std::size_t n = 1; std::getline(lines, line); ++n) {
        ASSERT_EQ(line.size(), 25u) << "row " << n << ": " << line;
    }
}

// Options given twice, and blanks around numbers, one way or the other.
TEST(RatesCommand, RepeatedOptionsAndBlanks) {
    const std::string usage = help_pointer("rates");
    // A repeated option is refused whichever way its value is attached. The word for --format is
    // not trimmed: the message shows the blank as given, hence the two blanks before csv.
    const std::vector<BadCall> cases = {
        {{"rates", "--T9", "1", "--T9", "2"}, "option '--T9' given twice"},
        {{"rates", "--T9", "1", "--variant", "high", "--variant=low"},
         "option '--variant' given twice"},
        {{"rates", "--T9", "1", "--format", " csv"},
         "--format wants text, csv, json or long, not  csv"},
    };
    for (const BadCall &c : cases) {
        EXPECT_EXIT(run_and_exit(c.args), testing::ExitedWithCode(2),
                    testing::Eq(std::string("bbnrates rates: ") + c.message + "\n" + usage));
    }
    const std::string plain = run({"rates", "--T9", "1,2", "--tau-n", "880", "--slots", "1-3"}).out;
    // Blanks and tabs are allowed around the numbers of a list, around a single number and around
    // both ends of a slot range, and must not change a byte of the output.
    for (const char *T9 : {" 1,2", "1,2 ", " 1 , 2 ", "\t1,\t2\t"}) {
        const Outcome got = run({"rates", "--T9", T9, "--tau-n", " 880 ", "--slots", " 1 - 3 "});
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, plain) << "'" << T9 << "'";
    }
}

// Files that are not q files end at once with one short line, whatever
// their lines hold.
TEST(RatesCommand, HostileQFiles) {
    const std::string usage = help_pointer("rates");
    // Control bytes and bytes outside ASCII must come out as \x.. text, so that a message cannot
    // move the cursor or set the title of the terminal.
    const std::string escapes = temp_file("q_escapes.txt", "\x1b[2J\x1b]0;title\x07\xc3\xa9 1\n");
    // A single line of 50 MiB. It is refused for its length once the limit of 4096 bytes is
    // passed, although it consists of digits.
    const std::string long_line = temp_file("q_long.txt", std::string(50 << 20, '7') + "\n");
    // The length 9 is given because the text has a zero byte inside: without it the string would
    // end after 0.5 and the file would be a valid one.
    const std::string nul = temp_file("q_nul.txt", std::string("0.5\0junk\n", 9));
    // A long line is quoted by its first 80 characters as shown. For /dev/zero that is 20 bytes,
    // each written as the four characters \x00.
    const std::string sevens(80, '7');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/dev/zero",
         "q file '/dev/zero' line 1: longer than 4096 bytes (is it a q file?), starting '" +
             [] {
                 std::string shown;
                 for (int i = 0; i < 20; ++i) shown += "\\x00";
                 return shown;
             }() +
             "...'"},
        {long_line, "q file '" + long_line +
                        "' line 1: longer than 4096 bytes (is it a q file?), starting '" + sevens +
                        "...'"},
        {escapes, "q file '" + escapes +
                      "' line 1: wants Q or 'SLOT Q' (slots 1 to 100, finite numbers), not "
                      "'\\x1b[2J\\x1b]0;title\\x07\\xc3\\xa9 1'"},
        {nul, "q file '" + nul +
                  "' line 1: wants Q or 'SLOT Q' (slots 1 to 100, finite numbers), not "
                  "'0.5\\x00junk'"},
    };
    for (const auto &[file, message] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EXIT(run_and_exit({"rates", "--T9", "1", "--q", file.c_str()}),
                    testing::ExitedWithCode(2),
                    testing::Eq("bbnrates rates: " + message + "\n" + usage));
    }
}

}  // namespace

namespace {

// A newline at the end of the text gives no extra empty line, so the size is the number of lines
// printed.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Splits at any run of blanks, so the padding of the columns does not matter. A label with a unit
// counts as two words.
std::vector<std::string> words_of(const std::string &line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The long form: one line per rate, T9 slot variant value, each value the
// library's to the bit; the default for more than eight rates, the wide
// form up to eight.
TEST(RatesCommand, LongFormOneRateALine) {
    const Outcome got = run(
        {"rates", "--T9", "0.5,3", "--slots", "1,12,50", "--variant", "high", "--format", "LONG"});
    ASSERT_EQ(got.status, 0) << got.err;
    const std::vector<std::string> lines = lines_of(got.out);
    // Slots 1, 12 and 50 are four rates, since slot 1 gives f[1] and r[1]; two temperatures make
    // eight lines below the header.
    ASSERT_EQ(lines.size(), 1u + 2 * 4);
    EXPECT_EQ(words_of(lines[0]), (std::vector<std::string>{"T9", "slot", "variant", "value"}));
    const char *names[] = {"f[1]", "r[1]", "f[12]", "f[50]"};
    for (std::size_t t = 0; t < 2; ++t) {
        const double T9 = t == 0 ? 0.5 : 3.0;
        const std::vector<double> want = library_row(1, T9, FREEZEOUT_TAU_N, {1, 12, 50});
        for (std::size_t c = 0; c < 4; ++c) {
            const std::vector<std::string> words = words_of(lines[1 + 4 * t + c]);
            ASSERT_EQ(words.size(), 4u) << lines[1 + 4 * t + c];
            EXPECT_EQ(number(words[0]), T9);
            EXPECT_EQ(words[1], names[c]);
            EXPECT_EQ(words[2], "high");
            // want starts with T9, so rate c is at c + 1.
            EXPECT_EQ(number(words[3]), want[c + 1]) << names[c];
        }
    }
    // every line as wide as the header, the values right-aligned
    for (const std::string &line : lines) EXPECT_EQ(line.size(), lines[0].size()) << line;

    // Nine rates, one above the limit for columns, so the output without --format must equal the
    // long form.
    const Outcome many = run({"rates", "--T9", "1", "--slots", "12-20"});
    EXPECT_EQ(lines_of(many.out).size(), 1u + 9);
    EXPECT_EQ(many.out, run({"rates", "--T9", "1", "--slots", "12-20", "--format", "long"}).out);
    // Eight rates still fit the wide form: a header and one row.
    const Outcome eight = run({"rates", "--T9", "1", "--slots", "12-19"});
    EXPECT_EQ(lines_of(eight.out).size(), 2u);
    EXPECT_EQ(eight.out, run({"rates", "--T9", "1", "--slots", "12-19", "--format", "text"}).out);
    // An explicit --format text is kept even for the 101 rates of all slots, which stay on one
    // row.
    EXPECT_EQ(lines_of(run({"rates", "--T9", "1", "--format", "text"}).out).size(), 2u);
}

// --digits N in text, long and csv; json keeps the shortest exact form;
// --format in any case.
TEST(RatesCommand, DigitsAndFormatInAnyCase) {
    const std::vector<const char *> base = {"rates", "--T9", "1", "--slots", "13"};
    // Works on a copy of base, so one call's options do not carry over to the next.
    auto with = [&](std::vector<const char *> more) {
        std::vector<const char *> args = base;
        args.insert(args.end(), more.begin(), more.end());
        const Outcome got = run(args);
        EXPECT_EQ(got.status, 0) << got.err;
        return got.out;
    };
    // slot 13 at T9 = 1 is 1317.38 as a double, 1317.3799999999999 in full
    EXPECT_EQ(with({"--format", "csv"}), "T9,f[13]\n1,1317.3799999999999\n");
    EXPECT_EQ(with({"--format", "CSV", "--digits", "6"}), "T9,f[13]\n1,1317.38\n");
    EXPECT_EQ(with({"--format", "Csv", "--digits", "2"}), "T9,f[13]\n1,1.3e+03\n");
    EXPECT_EQ(with({"--digits", "6"}), "T9    f[13]\n 1  1317.38\n");
    EXPECT_EQ(with({"--format", "long", "--digits", "3"}),
              "T9  slot   variant     value\n 1  f[13]  central  1.32e+03\n");
    // The digits are accepted but have no effect on JSON, which keeps the full double.
    EXPECT_EQ(with({"--format", "JSON", "--digits", "3"}),
              "[\n  {\"T9\": 1, \"f[13]\": 1317.3799999999999}\n]\n");
    const std::string usage = help_pointer("rates");
    // 0 and 18 lie just outside the range of 1 to 17 and get the message with the range; x is not
    // a number and gets the shorter one.
    for (const char *digits : {"0", "18", "x"}) {
        std::vector<const char *> args = base;
        args.insert(args.end(), {"--digits", digits});
        const Outcome bad = run(args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.err,
                  std::string("bbnrates rates: ") +
                      (digits[0] == 'x' ? "bad value 'x' for --digits"
                                        : std::string("--digits wants a whole number from 1 to 17, "
                                                      "not ") +
                                              digits) +
                      "\n" + usage);
    }
}

// --draw SEED:INDEX is draw INDEX of the seed, as the library draws it;
// SEED alone is draw 0.  The long form names each rate's deviate.
TEST(RatesCommand, DrawOfAnIndex) {
    // Index 0 must agree with the seed given alone; the others show that the index is passed on
    // and not ignored.
    for (const std::uint64_t index : {0ull, 1ull, 41ull}) {
        SCOPED_TRACE(index);
        double q[RATE_SLOTS] = {};
        ASSERT_EQ(draw_deviates(7, index, q, nullptr, 0), 0);
        double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {}, nuclear[RATE_SLOTS] = {};
        // Each quantity is computed with the same deviates as the command: slot 1 uses q[1] alone,
        // the nuclear call the whole array.
        rate_pn_sampled(q[1], f, r, 2.0, 2.0, FREEZEOUT_TAU_N);
        rate_all_sampled(q, nuclear, 2.0);
        const std::string draw = "7:" + std::to_string(index);
        const Outcome got = run(
            {"rates", "--T9", "2", "--slots", "1,30", "--draw", draw.c_str(), "--format", "csv"});
        ASSERT_EQ(got.status, 0) << got.err;
        const auto cells = csv_cells(got.out);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(number(cells[1][1]), f[1]);
        EXPECT_EQ(number(cells[1][2]), r[1]);
        // The columns are T9, f[1], r[1] and f[30], which puts slot 30 at index 3.
        EXPECT_EQ(number(cells[1][3]), nuclear[30]);
        if (index == 0) {
            EXPECT_EQ(
                run({"rates", "--T9", "2", "--slots", "1,30", "--draw", "7", "--format", "csv"})
                    .out,
                got.out);
        }
        const std::vector<std::string> lines = lines_of(
            run({"rates", "--T9", "2", "--slots", "30", "--draw", draw.c_str(), "--format", "long"})
                .out);
        ASSERT_EQ(lines.size(), 2u);
        // The third word stands under the variant header, where a sampled rate shows its own
        // deviate in the shortest exact form.
        EXPECT_EQ(words_of(lines[1])[2], "q=" + format_number(q[30], 0));
    }
    const std::string usage = help_pointer("rates");
    // An empty index, a negative one, an empty seed, and a second colon, which leaves "1:2" as the
    // index.
    for (const char *bad : {"7:", "7:-1", ":3", "7:1:2"}) {
        const Outcome got = run({"rates", "--T9", "1", "--draw", bad});
        EXPECT_EQ(got.status, 2) << bad;
        // rfind with position 0 finds the text only at the very start, so this tests how the
        // message begins.
        EXPECT_EQ(got.err.rfind("bbnrates rates: bad value '", 0), 0u) << got.err;
    }
}

// Labels from a file of 'SLOT LABEL [UNIT]' lines name the columns and the
// long form's lines; a bad line is named.
TEST(RatesCommand, LabelsFromAFile) {
    // The slots are not in ascending order, and the file has a comment line, a blank line and a
    // comment after an entry; none of these may disturb the labels.
    const std::string labels = temp_file(
        "labels.txt", "# my network\n12 p(n,g)d cm3/s/mol\n\n1 n<->p 1/s  # weak\n13 d(p,g)3He\n");
    const Outcome wide = run({"rates", "--T9", "1", "--slots", "1,12-14", "--labels",
                              labels.c_str(), "--format", "csv"});
    ASSERT_EQ(wide.status, 0) << wide.err;
    // a label with a comma is quoted in CSV
    EXPECT_EQ(lines_of(wide.out)[0],
              "T9,f[1] n<->p [1/s],r[1] n<->p [1/s],\"f[12] p(n,g)d [cm3/s/mol]\",\"f[13] "
              "d(p,g)3He\",f[14]");
    // The label itself is "x"\y with its quotes and backslash. In JSON each of these needs a
    // backslash in front, or the key would end early.
    const std::string quoted = temp_file("quoted.txt", "12 \"x\"\\y\n");
    // Only the start of the output is compared, so the rate's value need not be known here.
    EXPECT_EQ(
        run({"rates", "--T9", "1", "--slots", "12", "--labels", quoted.c_str(), "--format", "json"})
            .out.rfind("[\n  {\"T9\": 1, \"f[12] \\\"x\\\"\\\\y\": ", 0),
        0u);
    const std::vector<std::string> lines =
        lines_of(run({"rates", "--T9", "1", "--slots", "12,14", "--labels", labels.c_str(),
                      "--format", "long"})
                     .out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(words_of(lines[0]),
              (std::vector<std::string>{"T9", "slot", "variant", "label", "value"}));
    // The label and its unit are separated by a blank, so words_of splits the single label column
    // into words 3 and 4.
    EXPECT_EQ(words_of(lines[1])[3], "p(n,g)d");
    EXPECT_EQ(words_of(lines[1])[4], "[cm3/s/mol]");
    EXPECT_EQ(words_of(lines[2]).size(), 4u);  // slot 14 has no label
    struct BadLabels {
        const char *text;
        std::string message;
    };
    // 5003 bytes without the newline, above the limit of 4096 that applies to labels files too.
    const std::string long_label = "12 " + std::string(5000, 'a') + "\n";
    // Too few words, a slot above 100, too many words, a slot named twice, and a line too long.
    // Comparing the whole error text also checks the line number.
    const std::vector<BadLabels> cases = {
        {"12\n", "line 1: wants 'SLOT LABEL [UNIT]' (slots 1 to 100), not '12'"},
        {"12 a\n101 b\n", "line 2: wants 'SLOT LABEL [UNIT]' (slots 1 to 100), not '101 b'"},
        {"12 a b c\n", "line 1: wants 'SLOT LABEL [UNIT]' (slots 1 to 100), not '12 a b c'"},
        {"12 a\n12 b\n", "line 2: slot 12 named twice"},
        {long_label.c_str(), "line 1: longer than 4096 bytes"},
    };
    for (const BadLabels &c : cases) {
        const std::string path = temp_file("bad_labels.txt", c.text);
        const Outcome got = run({"rates", "--T9", "1", "--labels", path.c_str()});
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.err, "bbnrates rates: labels file '" + path + "' " + c.message + "\n" +
                               help_pointer("rates"));
    }
    // A relative name is repeated in the message just as it was given, followed by the system's
    // reason.
    const Outcome missing = run({"rates", "--T9", "1", "--labels", "no-such-labels.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "bbnrates rates: cannot open the labels file 'no-such-labels.txt': No "
              "such file or directory\n" +
                  help_pointer("rates"));
}

}  // namespace
