// generate-history's progress: the callback sees the rows as they are made
// and changes none of them; off a terminal, or with --quiet, nothing is
// written on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "history.h"

namespace {

using namespace bbn::history;

TEST(GenerateProgress, CalledAsRowsAreMadeWithoutChangingThem) {
    Options options;
    options.rows = 2500;
    std::vector<Row> plain, watched;
    std::string error;
    ASSERT_TRUE(generate(options, &plain, &error)) << error;
    std::vector<int> seen;
    ASSERT_TRUE(generate(options, &watched, &error, [&](int done) {
        seen.push_back(done);
        EXPECT_EQ(watched.size(), static_cast<std::size_t>(done));
    })) << error;
    EXPECT_EQ(seen, (std::vector<int>{1000, 2000}));
    ASSERT_EQ(watched.size(), plain.size());
    EXPECT_EQ(std::memcmp(watched.data(), plain.data(), plain.size() * sizeof(Row)), 0);
}

TEST(GenerateProgress, NothingOnStandardErrorOffATerminal) {
    for (std::vector<const char *> args :
         {std::vector<const char *>{"--rows", "3000"}, {"--rows", "3000", "--quiet"}}) {
        std::FILE *out = std::tmpfile(), *err = std::tmpfile();
        ASSERT_TRUE(out != nullptr && err != nullptr);
        EXPECT_EQ(generate_history_command("gen", static_cast<int>(args.size()), args.data(), out,
                                           err),
                  0);
        EXPECT_EQ(std::ftell(err), 0L) << args.size();
        EXPECT_GT(std::ftell(out), 0L);
        std::fclose(out);
        std::fclose(err);
    }
}

}  // namespace
