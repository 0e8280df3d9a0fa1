// SPDX-License-Identifier: BSD-3-Clause
// generate-history on threads and with a progress line: the rows are the
// same bits for every thread count and with the progress callback; off a
// terminal, or with --quiet, nothing is written on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "history.h"

namespace {

using namespace bbn::history;

TEST(Generate, SameRowsForEveryThreadCountAndWithProgress) {
    Options options;
    options.rows = 20000;
    options.T9_high = 30.0;
    std::vector<Row> one;
    std::string error;
    ASSERT_TRUE(generate(options, &one, &error)) << error;
    for (int jobs : {2, 3, 7}) {
        std::vector<Row> rows;
        std::vector<int> seen;
        ASSERT_TRUE(generate(
            options, &rows, &error,
            [&](int done) {
                seen.push_back(done);
                EXPECT_EQ(rows.size(), static_cast<std::size_t>(done));
            },
            jobs))
            << error;
        EXPECT_EQ(seen, (std::vector<int>{8192, 16384, 20000})) << jobs;
        ASSERT_EQ(rows.size(), one.size());
        EXPECT_EQ(std::memcmp(rows.data(), one.data(), one.size() * sizeof(Row)), 0) << jobs;
    }
}

// The precise model's progress, too, ends at the table's last row, not at
// the last multiple of its stride.
// Every 8192 rows and at the last, also where the first rows lie above the
// integration's start (T9 = 3000, 258 MeV, above 20 MeV).
TEST(Generate, PreciseProgressEndsAtTheLastRow) {
    for (double T9_high : {30.0, 3000.0}) {
        Options options;
        options.rows = 9000;
        options.T9_high = T9_high;
        options.neutrino_transfer = true;
        options.qed_order = 3;
        std::vector<Row> rows;
        std::vector<int> seen;
        std::string error;
        ASSERT_TRUE(generate(options, &rows, &error, [&](int done) { seen.push_back(done); }))
            << error;
        EXPECT_EQ(seen, (std::vector<int>{8192, 9000})) << T9_high;
        EXPECT_EQ(rows.size(), 9000u);
    }
}

TEST(Generate, BadThreadCounts) {
    for (const char *jobs : {"-1", "-2", "1025"}) {
        std::FILE *out = std::tmpfile(), *err = std::tmpfile();
        ASSERT_TRUE(out != nullptr && err != nullptr);
        const char *args[] = {"--jobs", jobs};
        EXPECT_EQ(generate_history_command("gen", 2, args, out, err), 2);
        std::rewind(err);
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
        EXPECT_EQ(std::string(line),
                  std::string("gen: --jobs wants a number of threads from 0 (one per processor) "
                              "to 1024, not ") +
                      jobs + "\n");
        EXPECT_EQ(std::ftell(out), 0L);
        std::fclose(out);
        std::fclose(err);
    }
}

TEST(Generate, NothingOnStandardErrorOffATerminal) {
    for (std::vector<const char *> args :
         {std::vector<const char *>{"--rows", "3000"}, {"--rows", "3000", "--quiet"}}) {
        std::FILE *out = std::tmpfile(), *err = std::tmpfile();
        ASSERT_TRUE(out != nullptr && err != nullptr);
        EXPECT_EQ(
            generate_history_command("gen", static_cast<int>(args.size()), args.data(), out, err),
            0);
        EXPECT_EQ(std::ftell(err), 0L) << args.size();
        EXPECT_GT(std::ftell(out), 0L);
        std::fclose(out);
        std::fclose(err);
    }
}

}  // namespace

namespace {

// The precise integration's failure: steps far longer than the checked
// options allow (3 and 10 in ln T, against at most 0.1) make its Newton
// iterations diverge at the start, and the table is refused with the
// temperature where that happened.
TEST(Generate, PreciseIntegrationThatDoesNotConvergeIsRefused) {
    for (double step : {3.0, 10.0}) {
        Options options;
        options.rows = 50;
        options.neutrino_transfer = true;
        options.qed_order = 3;
        options.precise_step = step;
        std::vector<Row> rows;
        std::string error;
        EXPECT_FALSE(generate(options, &rows, &error)) << step;
        EXPECT_EQ(error, "the implicit integration did not converge near T = 20.000000 MeV")
            << step;
    }
}

}  // namespace

namespace {

std::string generated(std::vector<const char *> args) {
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    EXPECT_EQ(generate_history_command("gen", static_cast<int>(args.size()), args.data(), out, err),
              0);
    std::string text;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(out);
    std::fclose(err);
    return text;
}

// --jobs 0 is one thread per processor, as everywhere in the tool.
TEST(Generate, NoJobsMeansOnePerProcessor) {
    const std::string one = generated({"--rows", "40", "--jobs", "1"});
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(generated({"--rows", "40", "--jobs", "0"}), one);
}

}  // namespace
