#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bbnrates/rates.h"
#include "output.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

double number(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

// The values the library gives at T9 in `variant` for the columns of the
// rates command: f[1], r[1], then f[s] of every other slot asked for.
std::vector<double> library_row(int variant, double T9, double tau_n,
                                const std::vector<int> &slots) {
    double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {}, decay[RATE_SLOTS] = {}, nuclear[RATE_SLOTS] = {};
    rate_pn(variant, f, r, T9, T9, tau_n);
    rate_weak(variant, decay);
    rate_all(variant, nuclear, T9);
    std::vector<double> row = {T9, f[1], r[1]};
    for (int s : slots) {
        if (s > 1) row.push_back(s < 12 ? decay[s] : nuclear[s]);
    }
    return row;
}

struct VariantCase {
    const char *variant;
    int library_variant;
};

// Every printed number reads back as the library's value, to the bit.
TEST(RatesCommand, AgreesWithTheLibrary) {
    const std::vector<int> slots = {1, 2, 3, 11, 12, 13, 24, 50, 77, 100};
    const std::vector<double> T9 = {0.05, 0.5, 1, 3, 9.5};
    for (const VariantCase &c : std::vector<VariantCase>{{"central", 0}, {"high", 1}, {"low", 2}}) {
        SCOPED_TRACE(c.variant);
        const Outcome got =
            run({"rates", "--T9", "0.05,0.5,1,3,9.5", "--slots", "1-3,11-13,24,50,77,100",
                 "--variant", c.variant, "--tau-n", "881.5", "--format", "csv"});
        ASSERT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.err, "");
        const auto cells = csv_cells(got.out);
        ASSERT_EQ(cells.size(), T9.size() + 1);
        EXPECT_EQ(cells[0],
                  (std::vector<std::string>{"T9", "f[1]", "r[1]", "f[2]", "f[3]", "f[11]", "f[12]",
                                            "f[13]", "f[24]", "f[50]", "f[77]", "f[100]"}));
        for (std::size_t i = 0; i < T9.size(); ++i) {
            const std::vector<double> want = library_row(c.library_variant, T9[i], 881.5, slots);
            ASSERT_EQ(cells[i + 1].size(), want.size());
            for (std::size_t k = 0; k < want.size(); ++k) {
                EXPECT_EQ(number(cells[i + 1][k]), want[k]) << "row " << i << ", " << cells[0][k];
            }
        }
    }
}

// The defaults: all slots 1-100 (f[1], r[1], f[2] .. f[100]), central, tau_n
// = 879.4 s; a START:STOP:N range gives N rows.
TEST(RatesCommand, DefaultsAndRanges) {
    const Outcome got = run({"rates", "--T9=0.1:10:7", "--format=csv"});
    ASSERT_EQ(got.status, 0) << got.err;
    const auto cells = csv_cells(got.out);
    ASSERT_EQ(cells.size(), 8u);
    ASSERT_EQ(cells[0].size(), 102u);
    EXPECT_EQ(cells[0][3], "f[2]");
    EXPECT_EQ(cells[0][101], "f[100]");
    EXPECT_EQ(cells[1][0], "0.1");
    EXPECT_EQ(cells[7][0], "10");
    std::vector<int> all;
    for (int s = 1; s < RATE_SLOTS; ++s) all.push_back(s);
    const std::vector<double> want = library_row(0, number(cells[4][0]), 879.4, all);
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(number(cells[4][k]), want[k]) << k;
}

TEST(RatesCommand, TextAndJson) {
    EXPECT_EQ(run({"rates", "--T9", "1,20", "--slots", "3,4"}).out,
              "T9   f[3]  f[4]\n"
              " 1  0.827  34.3\n"
              "20  0.827  34.3\n");
    double f[RATE_SLOTS], r[RATE_SLOTS];
    rate_pn(0, f, r, 1.0, 1.0, 879.4);
    EXPECT_EQ(run({"rates", "--T9", "1", "--slots", "1", "--format", "json"}).out,
              "[\n  {\"T9\": 1, \"f[1]\": " + format_number(f[1], 0) + ", \"r[1]\": 0}\n]\n");
}

struct BadCall {
    std::vector<const char *> args;
    const char *message;
};

TEST(RatesCommand, BadOptionsGiveOneLineAndTheUsage) {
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
        {{"rates", "--T9", "1", "--format", "tsv"}, "--format wants text, csv or json, not tsv"},
        {{"rates", "--T9", "1", "table.txt"}, "unexpected argument 'table.txt'"},
    };
    const std::string usage = help_of("rates");
    ASSERT_EQ(usage.rfind("usage: bbnrates rates --T9 LIST|START:STOP:N", 0), 0u) << usage;
    for (const BadCall &c : cases) {
        EXPECT_EXIT(run_and_exit(c.args), testing::ExitedWithCode(2),
                    testing::Eq(std::string("bbnrates rates: ") + c.message + "\n" + usage));
    }
}

}  // namespace
