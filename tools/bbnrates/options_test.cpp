// SPDX-License-Identifier: BSD-3-Clause
#include "options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace bbn::tool;

// Checks the value readers, the text shown in messages and the splitting of arguments, mostly with
// tables of input and exact expected result. The list tests go from named points to every decade
// and then to points between decades. Cases that must fail compare the full message, and for lists
// and slots they also start from a marked value to show that it survives. The rules near the end
// serve both splitting tests.
struct ListCase {
    const char *text;
    std::vector<double> values;
};

TEST(PositiveList, CommaListsAndLogSpacedRanges) {
    const std::vector<ListCase> cases = {
        {"2", {2}},
        {"0.5,2,3e-2", {0.5, 2, 0.03}},
        {"1:100:3", {1, 10, 100}},
        {"100:1:3", {100, 10, 1}},
        {"0.01:100:5", {0.01, 0.1, 1, 10, 100}},
        {"3:3:2", {3, 3}},
        // the ends are the numbers given, where start·(stop/start) is not stop
        {"0.3:7:2", {0.3, 7}},
        {"1.1:99:2", {1.1, 99}},
        {"0.013:1000:2", {0.013, 1000}},
        // a point a whole number of decades from START is that decimal number
        {"1:1000:4", {1, 10, 100, 1000}},
        {"3:0.003:4", {3, 0.3, 0.03, 0.003}},
        {"2.5e-3:2.5e3:7", {2.5e-3, 2.5e-2, 0.25, 2.5, 25, 250, 2.5e3}},
        {"1e-20:1e30:3", {1e-20, 1e5, 1e30}},
        // across more decades than a double's range holds
        {"1e300:1e-300:3", {1e300, 1, 1e-300}},
        {"1e-200:1e200:5", {1e-200, 1e-100, 1, 1e100, 1e200}},
        {"1e-320:1e300:3", {1e-320, 1e-10, 1e300}},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.text);
        PositiveList got;
        // ASSERT stops the test on a failed read or a wrong size; otherwise the loop below could
        // index c.values past its end.
        ASSERT_EQ(read_positive_list("--T9", c.text, &got), "");
        ASSERT_EQ(got.size(), c.values.size());
        // The comparison is exact and not within a tolerance: end points and whole decades are
        // promised to the last bit.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.values[i]) << i;
    }
}

// Every decade from 1e-323 to 1e308 is the double of its decimal, also where
// 10^k computed by pow is not (10^23, 10^210).
TEST(PositiveList, EveryDecadeIsExact) {
    PositiveList got;
    // From -323 to 308 there are 632 decades, one for each point, so every point takes the decimal
    // path and index k + 323 belongs to 10^k.
    ASSERT_EQ(read_positive_list("--time", "1e-323:1e308:632", &got), "");
    for (int k = -323; k <= 308; ++k) {
        const std::string decade = "1e" + std::to_string(k);
        ASSERT_EQ(got[static_cast<std::size_t>(k + 323)], std::strtod(decade.c_str(), nullptr))
            << decade;
    }
}

// Points between the decades: finite, positive, in order, log-spaced, over
// any span of decades.
TEST(PositiveList, PointsBetweenDecadesOverAnySpan) {
    // The second member is the expected ratio of neighbours: 3/2 over 10 steps gives 1.5^0.1, and
    // -600 decades over 1000 steps give 10^-0.6. Zero switches the ratio check off.
    const std::vector<std::pair<const char *, double>> cases = {
        {"2:3:11", std::pow(1.5, 0.1)},
        {"1e300:1e-300:1001", std::pow(10.0, -0.6)},
        {"4.9e-324:1.7e308:2001", 0.0},  // the whole range of positive doubles
    };
    for (const auto &[text, step] : cases) {
        SCOPED_TRACE(text);
        PositiveList got;
        ASSERT_EQ(read_positive_list("--T9", text, &got), "");
        // The direction comes from the ends, so the same strict order test serves rising and
        // falling ranges. Being strict, it also catches two neighbours that round to the same
        // double.
        const bool descending = got.back() < got.front();
        for (std::size_t i = 1; i < got.size(); ++i) {
            ASSERT_TRUE(std::isfinite(got[i]) && got[i] > 0.0) << i;
            ASSERT_TRUE(descending ? got[i] < got[i - 1] : got[i] > got[i - 1]) << i;
            // subnormal points have too few digits for a close ratio
            if (step > 0.0) {
                ASSERT_NEAR(got[i] / got[i - 1], step, 1e-12 * step) << i;
            }
        }
    }
}

TEST(PositiveList, RangeIsGeometric) {
    PositiveList got;
    ASSERT_EQ(read_positive_list("--T9", "0.01:100:1001", &got), "");
    ASSERT_EQ(got.size(), 1001u);
    for (std::size_t i = 1; i < got.size(); ++i) {
        // Four decades over 1000 steps are 0.004 of a decade each. Every 250th point is a whole
        // decade read from its decimal, so this also checks that such points fit in with their
        // computed neighbours.
        ASSERT_NEAR(got[i] / got[i - 1], std::pow(10.0, 0.004), 1e-12) << i;
    }
}

// An input and its full message, shared by the list, slot and blank tests.
struct BadText {
    const char *text;
    const char *message;
};

TEST(PositiveList, BadTextIsNamed) {
    const std::vector<BadText> cases = {
        {"", "bad value '' for --T9"},
        {"1,,2", "bad value '1,,2' for --T9"},
        {"1,2,", "bad value '1,2,' for --T9"},
        {"one", "bad value 'one' for --T9"},
        {"1e999", "bad value '1e999' for --T9"},
        {"nan", "bad value 'nan' for --T9"},
        {"1:2", "--T9 wants START:STOP:N, not 1:2: the number N of points is missing"},
        {"1:2:3:4", "bad value '1:2:3:4' for --T9"},
        {"1:10:2.5", "bad value '1:10:2.5' for --T9"},
        {"1,-2", "--T9 wants positive numbers, not -2"},
        {"0", "--T9 wants positive numbers, not 0"},
        {"0:1:3", "--T9 wants positive numbers, not 0:1:3"},
        {"1:10:1", "--T9 wants START:STOP:N with N from 2 to 1000000, not 1:10:1"},
        {"1:10:1000001", "--T9 wants START:STOP:N with N from 2 to 1000000, not 1:10:1000001"},
    };
    for (const BadText &c : cases) {
        // The list starts with a value that none of the inputs contains, so any write before a
        // failure shows up below.
        PositiveList got = PositiveList::of({7.0});
        EXPECT_EQ(read_positive_list("--T9", c.text, &got), c.message);
        EXPECT_TRUE(got.size() == 1 && got[0] == 7.0) << c.text << " must leave the list alone";
    }
}

TEST(Slots, ListsAndRanges) {
    SlotSet slots{};
    ASSERT_EQ(read_slots("--slots", "1,12-24,50,100", &slots), "");
    // The loop runs over the whole set, including slot 0, so a slot set by mistake is noticed as
    // well as one left out.
    for (int s = 0; s < RATE_SLOTS; ++s) {
        const bool named = s == 1 || (s >= 12 && s <= 24) || s == 50 || s == 100;
        EXPECT_EQ(slots[static_cast<std::size_t>(s)], named) << s;
    }
    // The same set is used again without clearing it. A count of one shows that the reader
    // replaces earlier slots and does not add to them.
    ASSERT_EQ(read_slots("--slots", "7-7", &slots), "");
    EXPECT_EQ(std::count(slots.begin(), slots.end(), true), 1);
    EXPECT_TRUE(slots[7]);
}

TEST(Slots, BadTextIsNamed) {
    const std::vector<BadText> cases = {
        {"", "bad value '' for --slots"},
        {"x", "bad value 'x' for --slots"},
        {"1-", "bad value '1-' for --slots"},
        {"-3", "bad value '-3' for --slots"},
        {"1-2-3", "bad value '1-2-3' for --slots"},
        {"1,,2", "bad value '1,,2' for --slots"},
        {"0", "--slots wants slots from 1 to 100 and ranges LOW-HIGH, not 0"},
        {"12,101", "--slots wants slots from 1 to 100 and ranges LOW-HIGH, not 101"},
        {"24-12", "--slots wants slots from 1 to 100 and ranges LOW-HIGH, not 24-12"},
    };
    for (const BadText &c : cases) {
        SlotSet slots{};
        // Slot 5 is the mark. It matters most for "12,101", where the first item is good and the
        // second fails: the half-built set must not reach the caller.
        slots[5] = true;
        EXPECT_EQ(read_slots("--slots", c.text, &slots), c.message);
        EXPECT_TRUE(slots[5]) << c.text << " must leave the set alone";
    }
}

TEST(Values, NumbersCountsAndChoices) {
    double x = 0.0;
    int n = 0;
    EXPECT_EQ(read_number("--offset", "-0.25", &x), "");
    EXPECT_EQ(x, -0.25);
    EXPECT_EQ(read_number("--offset", "0.25x", &x), "bad value '0.25x' for --offset");
    EXPECT_EQ(read_positive("--tau-n", "880", &x), "");
    EXPECT_EQ(x, 880.0);
    EXPECT_EQ(read_positive("--tau-n", "0", &x), "--tau-n wants a positive number, not 0");
    EXPECT_EQ(read_positive("--tau-n", "-inf", &x), "bad value '-inf' for --tau-n");
    EXPECT_EQ(read_count("--process", "4", 1, 4, &n), "");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(read_count("--process", "5", 1, 4, &n),
              "--process wants a whole number from 1 to 4, not 5");
    // A whole number must be written as one: "2.0" is a bad value, although it equals 2.
    EXPECT_EQ(read_count("--process", "2.0", 1, 4, &n), "bad value '2.0' for --process");
    // This number doesn't fit an int, so it fails in parsing and gets the bad value message, not
    // the one naming the range 1 to 9.
    EXPECT_EQ(read_count("--points", "99999999999", 1, 9, &n),
              "bad value '99999999999' for --points");
    EXPECT_EQ(read_choice("--variant", "low", {"central", "high", "low"}, &n), "");
    EXPECT_EQ(n, 2);
    // Case counts unless the caller asks otherwise, so "Low" is not "low".
    EXPECT_EQ(read_choice("--variant", "Low", {"central", "high", "low"}, &n),
              "--variant wants central, high or low, not Low");
}

// A subnormal number is a number (strtod's ERANGE on underflow); one that
// underflows to zero, or overflows, is not.
TEST(Values, SubnormalNumbers) {
    double x = 0.0;
    EXPECT_EQ(read_positive("--T9", "1e-310", &x), "");
    EXPECT_EQ(x, 1e-310);
    EXPECT_EQ(read_positive("--tau-n", "4.9e-324", &x), "");
    EXPECT_EQ(x, 4.9e-324);
    EXPECT_EQ(read_number("--offset", "-1e-320", &x), "");
    EXPECT_EQ(x, -1e-320);
    PositiveList list;
    // List items go through the same parser as single numbers, so subnormal values must pass here
    // too.
    ASSERT_EQ(read_positive_list("--T9", "1e-310,2e-320", &list), "");
    EXPECT_EQ(list[1], 2e-320);
    // 1e-400 is below half the smallest subnormal and rounds to zero, so the value typed would be
    // lost. It is refused as unreadable, not as "not positive".
    EXPECT_EQ(read_positive("--tau-n", "1e-400", &x), "bad value '1e-400' for --tau-n");
    EXPECT_EQ(read_number("--offset", "-1e999", &x), "bad value '-1e999' for --offset");
}

// --at may be given again (a list option); the others once.
// Blanks around a number, or around each item of a list, are ignored on
// either side alike; inside a number they are not.
TEST(Values, BlanksAroundNumbers) {
    for (const char *text : {"2.5", " 2.5", "2.5 ", "\t2.5\n", "  2.5  "}) {
        SCOPED_TRACE(std::string("'") + text + "'");
        double x = 0.0;
        EXPECT_EQ(read_positive("--tau-n", text, &x), "");
        EXPECT_EQ(x, 2.5);
    }
    int n = 0;
    EXPECT_EQ(read_count("--points", " 37 ", 1, 100, &n), "");
    EXPECT_EQ(n, 37);
    std::uint64_t seed = 0;
    // The largest 64-bit seed with blanks on both sides checks the trimming and the upper limit
    // together.
    EXPECT_EQ(read_seed("--seed", " 18446744073709551615 ", &seed), "");
    EXPECT_EQ(seed, 18446744073709551615u);
    PositiveList list;
    EXPECT_EQ(read_positive_list("--T9", " 1 , 2 ,3 ", &list), "");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], 3.0);
    EXPECT_EQ(read_positive_list("--T9", " 1 : 100 : 3 ", &list), "");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back(), 100.0);
    SlotSet slots{};
    // Blanks are dropped around each end of a range as well, so this names 3, 4, 5 and 9.
    EXPECT_EQ(read_slots("--slots", " 3 - 5 , 9 ", &slots), "");
    EXPECT_EQ(std::count(slots.begin(), slots.end(), true), 4);
    const std::vector<BadText> cases = {
        {"2 .5", "bad value '2 .5' for --tau-n"},
        {" ", "bad value ' ' for --tau-n"},
        {"2,5", "bad value '2,5' for --tau-n"},
    };
    for (const BadText &c : cases) {
        double x = 0.0;
        EXPECT_EQ(read_positive("--tau-n", c.text, &x), c.message);
    }
}

// What the user typed, in a message: printable, and short.
TEST(Echoed, PrintableAndCut) {
    // The limit of 80 counts characters as shown, and an escape takes four of them. After 78 plain
    // characters an escape would reach 82, so it is left out whole; 20 escapes fill the limit
    // exactly. The explicit length 6 keeps the null byte and what follows it in the string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0.5x", "0.5x"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {std::string("a\0b\r\n\x7f", 6), "a\\x00b\\x0d\\x0a\\x7f"},
        {"\xc3\xa9", "\\xc3\\xa9"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(81, 'x'), std::string(80, 'x') + "..."},
        // an escape is never cut in two
        {std::string(78, 'x') + "\x1b", std::string(78, 'x') + "..."},
        {std::string(50 << 20, '\x1b'),
         [] {
             std::string shown;
             for (int i = 0; i < 20; ++i) shown += "\\x1b";
             return shown + "...";
         }()},
    };
    for (const auto &[text, shown] : cases) EXPECT_EQ(echoed(text), shown);
    // With npos as the limit nothing is cut.
    EXPECT_EQ(echoed(std::string(200, 'y'), std::string::npos), std::string(200, 'y'));
    double x = 0.0;
    EXPECT_EQ(read_number("--offset", std::string(1000, '9') + "x", &x),
              "bad value '" + std::string(80, '9') + "...' for --offset");
}

// One rule of each kind: an option with a value, a flag, and an option that may be repeated.
const std::vector<OptionRule> rules = {{"--T9", true}, {"--quiet", false}, {"--at", true, true}};

TEST(SplitArguments, OptionsValuesAndPositionals) {
    // Both ways of giving a value appear, and --at uses each once. After "--" the argument
    // "--odd-name" is positional, though it looks like an unknown option.
    const char *argv[] = {"table.txt", "--at",   "1,2", "--quiet",
                          "--T9=3",    "--at=4", "--",  "--odd-name"};
    Arguments a;
    ASSERT_EQ(split_arguments(8, argv, rules, 2, &a), "");
    EXPECT_EQ(a.positionals, (std::vector<std::string>{"table.txt", "--odd-name"}));
    // The order is that of the command line, across different names, and the repeated --at keeps
    // both its entries.
    const std::vector<std::pair<std::string, std::string>> options = {
        {"--at", "1,2"}, {"--quiet", ""}, {"--T9", "3"}, {"--at", "4"}};
    EXPECT_EQ(a.options, options);
    EXPECT_FALSE(a.help);

    // "x" is no number, yet splitting succeeds: values are stored here without being interpreted.
    const char *help[] = {"--T9", "x", "-h"};
    Arguments h;
    ASSERT_EQ(split_arguments(3, help, rules, 0, &h), "");
    EXPECT_TRUE(h.help);
}

TEST(SplitArguments, Mistakes) {
    struct Case {
        std::vector<const char *> argv;
        std::size_t max_positionals;
        const char *message;
    };
    const std::vector<Case> cases = {
        {{"--t9", "1"}, 0, "unknown option '--t9' (did you mean --T9?)"},
        {{"--T99", "1"}, 0, "unknown option '--T99'"},
        {{"-T9"}, 0, "unknown option '-T9'"},
        {{"--T9"}, 0, "option '--T9' needs a value"},
        {{"--quiet=yes"}, 0, "option '--quiet' takes no value"},
        {{"a.txt"}, 0, "unexpected argument 'a.txt'"},
        {{"a.txt", "b.txt"}, 1, "unexpected argument 'b.txt'"},
        // an option given twice would silently take one of its values
        {{"--T9", "1", "--T9", "2"}, 0, "option '--T9' given twice"},
        {{"--T9=1", "--quiet", "--T9", "1"}, 0, "option '--T9' given twice"},
        {{"--quiet", "--quiet"}, 0, "option '--quiet' given twice"},
        // what the user typed is echoed printable and cut short
        {{"--t9\x1b[31m"}, 0, "unknown option '--t9\\x1b[31m'"},
        // an option that differs only in case is named
        {{"--T9=1", "--QUIET"}, 0, "unknown option '--QUIET' (did you mean --quiet?)"},
    };
    for (const Case &c : cases) {
        // Each case needs a new Arguments, because options left from an earlier one would count as
        // given twice.
        Arguments a;
        EXPECT_EQ(split_arguments(static_cast<int>(c.argv.size()), c.argv.data(), rules,
                                  c.max_positionals, &a),
                  c.message);
    }
}

}  // namespace
