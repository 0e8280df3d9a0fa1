// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bbnrates/rates.h"
#include "folder_entries.h"
#include "history.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;
using bbn::test_support::folder_entries;

const std::vector<const char *> command_names = {"rates", "history", "np-integral", "freezeout",
                                                 "generate-history"};

// Every line of a help text fits a terminal of 80 columns.
void expect_lines_fit(const std::string &text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

// A number printed that is not finite (nan, or null in json) gets a warning
// on standard error, in every command that prints numbers; the output is
// printed as it is.
TEST(Tool, NumbersThatAreNotFiniteAreWarnedOf) {
    const std::string zero_row =
        temp_file("zero_row.txt", "1 1 1 1 1 1\n2 0 1 0 1 1\n3 0.25 1 0.25 1 1\n");
    const std::vector<std::vector<const char *>> cases = {
        {"np-integral", "--process", "1", "--T9", "1e300", "--Tnu9", "1"},
        {"np-integral", "--process", "1", "--T9", "1e300", "--Tnu9", "1", "--format", "json"},
        {"rates", "--T9", "1e300", "--slots", "1"},
        {"history", zero_row.c_str(), "--time", "1.5,2.5"},
    };
    for (const auto &args : cases) {
        SCOPED_TRACE(std::string(args[0]) + " " + args[args.size() - 1]);
        const Outcome got = run(args);
        EXPECT_EQ(got.status, 0);
        EXPECT_TRUE(got.out.find("nan") != std::string::npos ||
                    got.out.find("null") != std::string::npos)
            << got.out;
        const std::string warning = std::string("bbnrates ") + args[0] +
                                    ": warning: some of the numbers printed are not finite (inf "
                                    "or nan)\n";
        EXPECT_EQ(got.err.substr(got.err.size() - std::min(got.err.size(), warning.size())),
                  warning);
    }
    const Outcome finite = run({"history", zero_row.c_str(), "--time", "2.5"});
    EXPECT_EQ(finite.err, "");
}

TEST(Tool, HelpOfTheToolAndOfEveryCommand) {
    const Outcome tool = run({"--help"});
    EXPECT_EQ(tool.status, 0);
    EXPECT_EQ(tool.out.rfind("usage: bbnrates COMMAND [ARGUMENTS]\n", 0), 0u);
    expect_lines_fit(tool.out);
    for (const char *name : command_names) {
        SCOPED_TRACE(name);
        EXPECT_NE(tool.out.find(std::string("\n  ") + name + " "), std::string::npos);
        const Outcome help = run({name, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind(std::string("usage: bbnrates ") + name + " ", 0), 0u) << help.out;
        expect_lines_fit(help.out);
    }
}

// --help wins over a value out of its range, given before it or after it.
TEST(Tool, HelpWinsOverValuesOutOfRange) {
    const std::vector<std::vector<const char *>> cases = {
        {"generate-history", "--jobs", "0"}, {"generate-history", "--rows", "0"},
        {"freezeout", "--samples", "0"},     {"freezeout", "--tau-n", "-1"},
        {"rates", "--tau-n", "-1"},          {"np-integral", "--points", "-1"},
        {"history", "--T9", "-1"},
    };
    for (const auto &options : cases) {
        SCOPED_TRACE(std::string(options[0]) + " " + options[1]);
        for (const bool help_first : {false, true}) {
            std::vector<const char *> args = options;
            args.insert(help_first ? args.begin() + 1 : args.end(), "--help");
            const Outcome got = run(args);
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(got.err, "");
            EXPECT_EQ(got.out, help_of(options[0]));
        }
    }
}

TEST(Tool, VersionAndHelpCommand) {
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("bbnrates ") + BBNRATES_VERSION + "\n");
    EXPECT_EQ(version.out.find_first_not_of("bnrates 0123456789.\n"), std::string::npos);
    EXPECT_EQ(run({"help"}).out, run({"--help"}).out);
    for (const char *name : command_names) {
        SCOPED_TRACE(name);
        const Outcome help = run({"help", name});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out, help_of(name));
    }
}

TEST(Tool, MissingOrUnknownCommand) {
    const std::string usage = "Try 'bbnrates --help' for the commands.\n";
    const std::vector<std::pair<std::vector<const char *>, const char *>> cases = {
        {{}, "missing command"},
        {{"rate"}, "unknown command 'rate'"},
        {{"--T9", "1"}, "unknown option '--T9'"},
        {{"help", "rate"}, "unknown command 'rate'"},
        {{"help", "--T9"}, "unknown command '--T9'"},
        {{"help", "rates", "history"}, "help takes one command"},
        {{"--version", "extra"}, "--version takes no arguments"},
        {{"\x1b[2Jrates"}, "unknown command '\\x1b[2Jrates'"},
    };
    for (const auto &[args, message] : cases) {
        EXPECT_EXIT(run_and_exit(args), testing::ExitedWithCode(2),
                    testing::Eq(std::string("bbnrates: ") + message + "\n" + usage));
    }
}

// A command's output, the help and the version alike, that cannot be
// written fails the run instead of being lost.
TEST(Tool, OutputThatCannotBeWritten) {
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const std::vector<std::vector<const char *>> cases = {
        {"rates", "--T9", "1"}, {"--help"}, {"help"}, {"--version"}};
    for (const auto &args : cases) {
        EXPECT_EXIT(std::exit(run_tool(static_cast<int>(args.size()), args.data(), {full, stderr})),
                    testing::ExitedWithCode(1), testing::Eq("bbnrates: cannot write the output\n"))
            << args[0];
    }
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

// A diagnostic of the library in the tool's own words: its ERROR prefix,
// final period and line end gone, a leading word in lower case, and what is
// not printable ASCII escaped.
TEST(Tool, LibraryReasonInTheToolsOwnWords) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(ERROR) + " Could not open file 'a\nb\033': No such file or directory.\n",
         "could not open file 'a\\x0ab\\x1b': No such file or directory"},
        {std::string(ERROR) + " Cannot perform interpolation: index out of range for x = "
                              "1.000e+00.\n",
         "cannot perform interpolation: index out of range for x = 1.000e+00"},
        {std::string(ERROR) + " freezeout_run: tau_n = 0 s is not positive.\n",
         "freezeout_run: tau_n = 0 s is not positive"},
        {"NaN in the table\n", "NaN in the table"},
    };
    for (const auto &[message, reason] : cases) EXPECT_EQ(library_reason(message), reason);
}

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
    // a subnormal number is a number, outside the range of temperatures
    EXPECT_EXIT(run_and_exit({"generate-history", "--T9-low", "1e-310"}),
                testing::ExitedWithCode(2),
                testing::Eq("bbnrates generate-history: --T9-low wants a number from 1e-06 up to "
                            "below --T9-high (100), not 1e-310\n" +
                            usage));
}

// ---- limits of the process ----------------------------------------------------

// An allocation that fails is one line and status 1, never an abort.
TEST(Tool, OutOfMemoryIsOneLine) {
    if (!address_space_limits_testable) GTEST_SKIP() << "AddressSanitizer maps the address space";
    fresh_death_test_process();
    // a million rows of the generator want 48 MB at once
    const auto run_limited = [] {
        limit_address_space(16 << 20);
        std::FILE *sink = std::fopen("/dev/null", "w");
        const char *args[] = {"generate-history", "--rows", "1000000"};
        std::_Exit(run_tool(3, args, {sink, stderr}));
    };
    EXPECT_EXIT(run_limited(), testing::ExitedWithCode(1),
                testing::Eq("bbnrates: out of memory\n"));
}

// A locale with a decimal comma, made for the tests in a folder of their own
// (for LOCPATH); "", with the reason in *why, when it cannot be made.
std::string make_decimal_comma_locale(std::string *why) {
    const std::string folder = testing::TempDir() + "locales";
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    mkdir(folder.c_str(), 0700);
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {  // 1: made, with warnings
        *why = "localedef cannot make de_DE.UTF-8 (the locales package holds its sources)";
        return std::string();
    }
    return folder;
}

// A host whose thread reads and writes numbers with a decimal comma gets the
// same values and the same text from the tool, and keeps its own locale.
// The host runs in a child process: glibc keeps a little memory of a locale
// opened from LOCPATH for good, which the leak checker would report.
TEST(Tool, NumbersAreTheSameInEveryLocale) {
    std::string why;
    const std::string locales = make_decimal_comma_locale(&why);
    if (locales.empty()) GTEST_SKIP() << why;
    const std::string q = temp_file("q_locale.txt", "0.5\n-1.25\n");
    const std::string q_pairs = temp_file("q_locale_pairs.txt", "2 0.75\n13 -0.5\n");
    const std::vector<std::vector<const char *>> commands = {
        {"rates", "--T9", "0.5,1.5,2.5", "--tau-n", "880.5", "--slots", "1-3,13"},
        {"rates", "--T9", "0.05:0.5:4", "--q", q_pairs.c_str(), "--format", "json"},
        {"rates", "--T9", "2", "--q", q.c_str(), "--slots", "1-2"},
        {"history", "--T9", "0.5,2.5", "--format", "csv"},
        {"history", "--time", "0.5"},
        {"np-integral", "--process", "2", "--T9", "1.5", "--Tnu9", "1.25", "--offset", "0.5"},
        {"generate-history", "--T9-high", "2.5", "--T9-low", "0.5", "--rows", "3", "--neutrinos",
         "3.5"},
        {"freezeout", "--tau-n", "880.5"},
        // a decimal comma is not a number's
        {"rates", "--T9", "1", "--tau-n", "880,5"},
    };
    std::vector<Outcome> in_c;
    for (const auto &args : commands) in_c.push_back(run(args));
    EXPECT_EQ(in_c.back().err,
              "bbnrates rates: bad value '880,5' for --tau-n\n" + help_pointer("rates"));
    const auto host_with_commas = [&] {
        setenv("LOCPATH", locales.c_str(), 1);
        const locale_t comma =
            newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        if (comma == nullptr) {
            std::fputs("de_DE.UTF-8 made but not found\n", stderr);
            std::_Exit(1);
        }
        uselocale(comma);
        char point[8];
        std::snprintf(point, sizeof point, "%.1f", 0.5);
        if (std::string(point) != "0,5") std::fputs("the locale has no decimal comma\n", stderr);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const Outcome got = run(commands[i]);
            if (got.status != in_c[i].status || got.out != in_c[i].out || got.err != in_c[i].err) {
                std::fprintf(stderr, "%s %s differs with a decimal comma:\n%s%s", commands[i][0],
                             commands[i][1], got.out.c_str(), got.err.c_str());
            }
            if (uselocale(static_cast<locale_t>(nullptr)) != comma) {
                std::fputs("the host's locale is not restored\n", stderr);
            }
        }
        std::fflush(stderr);
        std::_Exit(0);
    };
    EXPECT_EXIT(host_with_commas(), testing::ExitedWithCode(0), testing::Eq(""));
}

// ---- generate-history --output ----------------------------------------------------

// A fresh folder for one test's files.
std::string fresh_folder(const char *name) {
    std::string pattern = testing::TempDir() + name + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern;
}

std::string contents(const std::string &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The table replaces the file only when it is whole: a write that fails part
// way (here a file-size limit of 64 kB, about 600 rows) leaves the old file
// as it was and no temporary file beside it.
TEST(GenerateHistory, OutputReplacedOnlyWhenWhole) {
    const std::string folder = fresh_folder("generate_output");
    ASSERT_FALSE(folder.empty());
    const std::string target = folder + "/table.txt";
    const std::string old_table = "the old table\n";
    std::ofstream(target) << old_table;
    chmod(target.c_str(), 0640);

    const auto run_limited = [&target] {
        limit_file_size(64 << 10);
        std::vector<std::string> args = {"bbnrates", "generate-history", "--rows",
                                         "5000",     "--output",         target};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        std::_Exit(tool_main(static_cast<int>(argv.size()), argv.data()));
    };
    EXPECT_EXIT(run_limited(), testing::ExitedWithCode(1),
                testing::Eq("bbnrates generate-history: cannot write the table to '" + target +
                            "': File too large\n"));
    EXPECT_EQ(contents(target), old_table);
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"table.txt"});

    // done whole, the new table is in place, with the old file's permissions
    const Outcome done = run({"generate-history", "--rows", "50", "--output", target.c_str()});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(contents(target), run({"generate-history", "--rows", "50"}).out);
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"table.txt"});
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    // through a link, the file it points to is replaced and the link stays
    const std::string link = folder + "/link.txt";
    ASSERT_EQ(symlink("table.txt", link.c_str()), 0);
    ASSERT_EQ(run({"generate-history", "--rows", "3", "--output", link.c_str()}).status, 0);
    EXPECT_EQ(contents(target), run({"generate-history", "--rows", "3"}).out);
    struct stat link_status {};
    ASSERT_EQ(lstat(link.c_str(), &link_status), 0);
    EXPECT_TRUE(S_ISLNK(link_status.st_mode));
    EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"link.txt", "table.txt"}));
}

// A device is written as it is: a full one is one line and status 1.
TEST(GenerateHistory, FullDevice) {
    EXPECT_EXIT(run_and_exit({"generate-history", "--rows", "2000", "--output", "/dev/full"}),
                testing::ExitedWithCode(1),
                testing::Eq("bbnrates generate-history: cannot write the table to '/dev/full': "
                            "No space left on device\n"));
}

TEST(GenerateHistory, RepeatedOptionsAndBlanks) {
    EXPECT_EXIT(run_and_exit({"generate-history", "--rows", "3", "--rows=4"}),
                testing::ExitedWithCode(2),
                testing::Eq("bbnrates generate-history: option '--rows' given twice\n" +
                            help_pointer("generate-history")));
    const std::string plain = run({"generate-history", "--T9-high", "3", "--rows", "3"}).out;
    for (const char *blank : {" 3", "3 ", "\t3\n"}) {
        const Outcome got = run({"generate-history", "--T9-high", blank, "--rows", blank});
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, plain) << "'" << blank << "'";
    }
}

}  // namespace
