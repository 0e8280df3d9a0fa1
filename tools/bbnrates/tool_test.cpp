#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bbnrates/rates.h"
#include "history.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

const std::vector<const char *> command_names = {"rates", "history", "np-integral", "freezeout",
                                                 "generate-history"};

TEST(Tool, HelpOfTheToolAndOfEveryCommand) {
    const Outcome tool = run({"--help"});
    EXPECT_EQ(tool.status, 0);
    EXPECT_EQ(tool.out.rfind("usage: bbnrates COMMAND [ARGUMENTS]\n", 0), 0u);
    for (const char *name : command_names) {
        SCOPED_TRACE(name);
        EXPECT_NE(tool.out.find(std::string("\n  ") + name + " "), std::string::npos);
        const Outcome help = run({name, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind(std::string("usage: bbnrates ") + name + " ", 0), 0u) << help.out;
    }
}

TEST(Tool, MissingOrUnknownCommand) {
    const std::string usage = "Try 'bbnrates --help' for the commands.\n";
    const std::vector<std::pair<std::vector<const char *>, const char *>> cases = {
        {{}, "missing command"},
        {{"rate"}, "unknown command 'rate'"},
        {{"--T9", "1"}, "unknown option '--T9'"},
    };
    for (const auto &[args, message] : cases) {
        EXPECT_EXIT(run_and_exit(args), testing::ExitedWithCode(2),
                    testing::Eq(std::string("bbnrates: ") + message + "\n" + usage));
    }
}

TEST(Tool, OutputThatCannotBeWritten) {
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const char *args[] = {"rates", "--T9", "1"};
    EXPECT_EXIT(std::exit(run_tool(3, args, {full, stderr})), testing::ExitedWithCode(1),
                testing::Eq("bbnrates: cannot write the output\n"));
    std::fclose(full);
}

// ---- np-integral --------------------------------------------------------------

struct Integral {
    const char *process, *T9, *Tnu9;
    double value;  // to the 10 digits known
};

TEST(NpIntegral, KnownValues) {
    const std::vector<Integral> cases = {
        {"1", "1", "1", 1.679521597},     {"2", "1", "1", 0.003981516734},
        {"3", "1", "1", 1.252989956e-09}, {"4", "1", "1", 4.785737958e-07},
        {"1", "10", "9", 381.5771568},    {"2", "10", "9", 585.2321456},
        {"3", "10", "9", 69.50449455},    {"4", "10", "9", 130.9307034},
    };
    for (const Integral &c : cases) {
        SCOPED_TRACE(std::string(c.process) + " at " + c.T9 + ", " + c.Tnu9);
        const Outcome got =
            run({"np-integral", "--process", c.process, "--T9", c.T9, "--Tnu9", c.Tnu9});
        ASSERT_EQ(got.status, 0) << got.err;
        ASSERT_EQ(got.out.back(), '\n');
        EXPECT_NEAR(std::strtod(got.out.c_str(), nullptr) / c.value, 1.0, 1e-9);
    }
}

// --points and --offset reach the library: the printed number is its value.
TEST(NpIntegral, PointsAndOffset) {
    const Outcome got = run(
        {"np-integral", "--process=3", "--T9=2.5", "--Tnu9=2", "--points=37", "--offset=-0.125"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(std::strtod(got.out.c_str(), nullptr), rate_pn_enu(3, 37, 2.5, 2.0, -0.125));
}

TEST(NpIntegral, BadOptionsGiveOneLineAndThePointerToHelp) {
    const std::vector<std::pair<std::vector<const char *>, const char *>> cases = {
        {{"--T9", "1", "--Tnu9", "1"}, "missing option --process"},
        {{"--process", "1", "--Tnu9", "1"}, "missing option --T9"},
        {{"--process", "1", "--T9", "1"}, "missing option --Tnu9"},
        {{"--process", "5", "--T9", "1", "--Tnu9", "1"},
         "--process wants a whole number from 1 to 4, not 5"},
        {{"--process", "0", "--T9", "1", "--Tnu9", "1"},
         "--process wants a whole number from 1 to 4, not 0"},
        {{"--process", "1", "--T9", "1", "--Tnu9", "1", "--points", "0"},
         "--points wants a whole number from 1 to 1000000, not 0"},
        {{"--process", "1", "--T9", "1", "--Tnu9", "0"}, "--Tnu9 wants a positive number, not 0"},
        {{"--process", "1", "--T9", "1", "--Tnu9", "1", "--offset", "x"},
         "bad value 'x' for --offset"},
    };
    const std::string usage = help_pointer("np-integral");
    for (const auto &[options, message] : cases) {
        std::vector<const char *> args = {"np-integral"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EXIT(run_and_exit(args), testing::ExitedWithCode(2),
                    testing::Eq(std::string("bbnrates np-integral: ") + message + "\n" + usage));
    }
}

// ---- generate-history -------------------------------------------------------

// The tool runs the generator under its own name.
TEST(GenerateHistory, IsTheGenerator) {
    const Outcome got = run({"generate-history", "--T9-high", "3", "--T9-low", "1", "--rows", "3"});
    ASSERT_EQ(got.status, 0) << got.err;
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    const char *args[] = {"--T9-high", "3", "--T9-low", "1", "--rows", "3"};
    ASSERT_EQ(bbn::history::generate_history_command("gen", 6, args, out, stderr), 0);
    std::fclose(out);
    EXPECT_EQ(got.out, std::string(text, size));
    std::free(text);
    EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n'), 3);

    const std::string usage = help_pointer("generate-history");
    EXPECT_EXIT(run_and_exit({"generate-history", "--rows", "1"}), testing::ExitedWithCode(2),
                testing::Eq("bbnrates generate-history: --rows wants a number of rows from 2 to "
                            "1000000, not 1\n" +
                            usage));
}

}  // namespace
