// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "bbnrates/cosmo.h"
#include "bbnrates/wrapper.h"
#include "table_file.h"
#include "test_support.h"

namespace {

using namespace bbn::tool;
using namespace bbn::tool::testing_support;

double number(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

// The history command's rows as numbers, header dropped.
std::vector<std::vector<double>> history_rows(std::vector<const char *> args) {
    args.insert(args.begin(), "history");
    args.push_back("--format=csv");
    const Outcome got = run(args);
    EXPECT_EQ(got.status, 0) << got.err;
    const auto cells = csv_cells(got.out);
    EXPECT_EQ(cells.front(),
              (std::vector<std::string>{"t[s]", "T9", "Tnu9", "dT9/dt[1/s]", "eta/eta_final"}));
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 1; i < cells.size(); ++i) {
        std::vector<double> row;
        for (const std::string &cell : cells[i]) row.push_back(number(cell));
        rows.push_back(row);
    }
    return rows;
}

// The library's own reading of the table at time t: t, T9, Tnu9, dT9/dt
// (dT/dt is held in keV/s), eta ratio.
std::vector<double> library_row_at_time(double t) {
    return {t, temperature(t) / mev_per_t9, neutrino_temperature(t) / mev_per_t9,
            dTdt(t) * 1e-3 / mev_per_t9, nb_eta_final_ratio(t)};
}

// A range's decade points are the times themselves: 1:1000:4 is 1, 10, 100
// and 1000 to the bit, looked up there.
TEST(HistoryCommand, AtTimesAgreesWithTheLibrary) {
    for (const char *times : {"0.01,1,10,100,1e5", "1:1000:4"}) {
        SCOPED_TRACE(times);
        const auto rows = history_rows({bundled_table().c_str(), "--time", times});
        load_cosmo_data(bundled_table().c_str());
        ASSERT_GE(rows.size(), 4u);
        for (const auto &row : rows) EXPECT_EQ(row, library_row_at_time(row[0]));
        free_cosmo_data();
        EXPECT_EQ(rows[1][0], times[0] == '1' ? 10.0 : 1.0);
        EXPECT_EQ(rows[2][0], times[0] == '1' ? 100.0 : 10.0);
    }
}

TEST(HistoryCommand, AtTemperaturesAgreesWithTheLibrary) {
    const auto rows = history_rows({bundled_table().c_str(), "--T9", "50,2,0.5"});
    load_cosmo_data(bundled_table().c_str());
    ASSERT_EQ(rows.size(), 3u);
    for (const auto &row : rows) {
        const double T = row[1] * mev_per_t9;
        const std::vector<double> want = {
            bdf_time(T), row[1],
            interp_cosmo_data(COL_TEMPERATURE, COL_NEUTRINO_TEMPERATURE, T) / mev_per_t9,
            interp_cosmo_data(COL_TEMPERATURE, COL_DTDT, T) * 1e-3 / mev_per_t9,
            interp_cosmo_data(COL_TEMPERATURE, COL_NB_ETA, T)};
        EXPECT_EQ(row, want);
    }
    free_cosmo_data();
}

// The standard hot big bang in the columns' units: t = 168.1 s at T9 = 1
// and 12.67 s at T9 = 3; T_nu/T = (4/11)^(1/3), eta/eta_final = 1 and
// T ~ t^(-1/2) once the pairs are gone; eta/eta_final = 11/4 and
// dT/dt = -T/(2t) while they are relativistic.
TEST(HistoryCommand, StandardHistoryInTheColumnsUnits) {
    const auto rows = history_rows({bundled_table().c_str(), "--T9", "100,3,1,0.02"});
    ASSERT_EQ(rows.size(), 4u);
    const auto &early = rows[0], &late = rows[3];
    EXPECT_NEAR(rows[1][0] / 12.67, 1.0, 5e-4);
    EXPECT_NEAR(rows[2][0] / 168.1, 1.0, 5e-4);
    EXPECT_NEAR(late[2] / late[1], std::cbrt(4.0 / 11.0), 2e-4);
    EXPECT_NEAR(late[4], 1.0, 1e-9);
    EXPECT_NEAR(late[3] / (-late[1] / (2.0 * late[0])), 1.0, 1e-3);
    EXPECT_NEAR(early[4] / 2.75, 1.0, 1e-3);
    EXPECT_NEAR(early[3] / (-early[1] / (2.0 * early[0])), 1.0, 1e-2);
}

// Without --time or --T9: T9 = 1000, 300, ..., 0.001 where the table holds
// them; 0.01 is the last row of the bundled table, where nothing can be
// interpolated.
TEST(HistoryCommand, DefaultTemperatures) {
    const auto rows = history_rows({bundled_table().c_str()});
    std::vector<double> T9;
    for (const auto &row : rows) T9.push_back(row[1]);
    EXPECT_EQ(T9, (std::vector<double>{100, 30, 10, 3, 1, 0.3, 0.1, 0.03}));
}

// A table from cold to hot gives the default temperatures its lookups
// accept: from its first row, T9 = 0.01, up to its last, T9 = 100, excluded.
TEST(HistoryCommand, DefaultTemperaturesOfATableFromColdToHot) {
    std::ifstream in(bundled_table());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    std::string reversed;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) reversed += *line;
    const std::string cold_to_hot = temp_file("cold_to_hot.txt", reversed);
    std::vector<double> T9;
    for (const auto &row : history_rows({cold_to_hot.c_str()})) T9.push_back(row[1]);
    EXPECT_EQ(T9, (std::vector<double>{30, 10, 3, 1, 0.3, 0.1, 0.03, 0.01}));
}

// A repeated first row: the default temperatures are those the lookups
// accept (T9 = 100 no more), and a refused value says why.
TEST(HistoryCommand, ARepeatedFirstRow) {
    std::ifstream in(bundled_table());
    std::string first, text;
    std::getline(in, first);
    text = first + "\n" + first + "\n";
    for (std::string line; std::getline(in, line);) text += line + "\n";
    const std::string repeated = temp_file("repeated.txt", text);
    std::vector<double> T9;
    for (const auto &row : history_rows({repeated.c_str()})) T9.push_back(row[1]);
    EXPECT_EQ(T9, (std::vector<double>{30, 10, 3, 1, 0.3, 0.1, 0.03}));
    const std::string why =
        ", and its lookups, which tell the direction of a column from its first two rows, find "
        "no bracket for it\n";
    const Outcome at_100 = run({"history", repeated.c_str(), "--T9", "100"});
    EXPECT_EQ(at_100.status, 4);
    EXPECT_EQ(at_100.err, "bbnrates history: no history at T9 = 100: the table '" + repeated +
                              "' starts with two rows at the same T9 = 100" + why);
    const Outcome by_time = run({"history", repeated.c_str(), "--time", "1"});
    EXPECT_EQ(by_time.status, 4);
    EXPECT_EQ(by_time.err, "bbnrates history: no history at t = 1 s: the table '" + repeated +
                               "' starts with two rows at the same t = 0.009942030446153324 s" +
                               why);
}

TEST(HistoryCommand, TextAndJson) {
    const std::string table = bundled_table();
    const Outcome text = run({"history", table.c_str(), "--T9", "1"});
    EXPECT_EQ(text.out.rfind("             t[s]  T9  ", 0), 0u) << text.out;
    const Outcome json = run({"history", table.c_str(), "--T9", "1", "--format", "json"});
    EXPECT_EQ(json.out.rfind("[\n  {\"t[s]\": 168.1", 0), 0u) << json.out;
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");
}

struct Failure {
    std::vector<std::string> args;
    int status;
    std::string err;
};

// A value outside the table is named in the unit it was given in, with the
// range the table covers in that unit (a lookup at the last row fails).
TEST(HistoryCommand, TableFilesAndValuesTheLibraryRefuses) {
    const std::string table = bundled_table();
    const std::string missing = testing::TempDir() + "no_such_table.txt";
    const std::string hostile = testing::TempDir() + "no_such_\n\033[2J\xc3\xa9.txt";
    const std::string headed = temp_file("headed.txt", "t T dTdt Tnu H eta\n1 2 3 4 5 6\n");
    // as np.savetxt(header=...) writes it, and a row short of a number
    const std::string commented =
        temp_file("commented.txt", "# t T dTdt Tnu H eta\n1 2 3 4 5 6\n1 2 3 4 5 6\n");
    const std::string short_row =
        temp_file("short_row.txt", "1 2 3 4 5 6\n2 3 4 5 6 7\n3 4 5 6 7\n4 5 6 7 8 9\nx\n");
    const std::string fifo = testing::TempDir() + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string by_time =
        "' covers t from 0.009942030446153324 s up to 1777373.524543997 s, "
        "1777373.524543997 s excluded\n";
    const std::string by_T9 = "' covers T9 from 100 down to 0.01, 0.01 excluded\n";
    const std::string no_history = "bbnrates history: no history at ";
    const std::vector<Failure> cases = {
        {{missing},
         3,
         "bbnrates history: could not open file '" + missing + "': No such file or directory\n"},
        // the name as the tool's own messages show it, not raw on the terminal
        {{hostile},
         3,
         "bbnrates history: could not open file '" + testing::TempDir() +
             "no_such_\\x0a\\x1b[2J\\xc3\\xa9.txt': No such file or directory\n"},
        {{headed},
         3,
         "bbnrates history: wrong number of columns/row in file '" + headed +
             "'\nbbnrates history: line 1, 't T dTdt Tnu H eta', does not begin with six "
             "numbers: every line of the table is a row of six numbers\n"},
        {{"--history", commented},
         3,
         "bbnrates history: wrong number of columns/row in file '" + commented +
             "'\nbbnrates history: line 1, '# t T dTdt Tnu H eta', is a comment: the table has "
             "no comments or header lines\n"},
        {{short_row},
         3,
         "bbnrates history: wrong number of columns/row in file '" + short_row +
             "'\nbbnrates history: line 3, '3 4 5 6 7', does not begin with six numbers: every "
             "line of the table is a row of six numbers\n"},
        // what is not a regular file is refused before a byte of it is read
        {{"/dev/zero"},
         3,
         "bbnrates history: could not open file '/dev/zero': a character device, not a regular "
         "file\n"},
        {{fifo},
         3,
         "bbnrates history: could not open file '" + fifo +
             "': a pipe or FIFO, not a regular file\n"},
        {{testing::TempDir()},
         3,
         "bbnrates history: could not determine number of lines in file '" + testing::TempDir() +
             "': Is a directory\n"},
        {{table, "--time", "1,1e-5"}, 4, no_history + "t = 1e-05 s: the table '" + table + by_time},
        {{table, "--time", "1e20", "--format", "csv"},
         4,
         no_history + "t = 1e+20 s: the table '" + table + by_time},
        {{table, "--T9", "0.005"}, 4, no_history + "T9 = 0.005: the table '" + table + by_T9},
        {{table, "--T9", "0.01"}, 4, no_history + "T9 = 0.01: the table '" + table + by_T9},
        // hotter than the table; the library's own message gives the value in MeV
        {{table, "--T9", "8617.333262"},
         4,
         no_history + "T9 = 8617.333262: the table '" + table + by_T9},
        // a refusal at the last of many rows: nothing is written before it
        {{table, "--T9", "100:0.01:100000", "--format", "json"},
         4,
         no_history + "T9 = 0.01: the table '" + table + by_T9},
    };
    for (const Failure &c : cases) {
        std::vector<const char *> args = {"history"};
        for (const std::string &a : c.args) args.push_back(a.c_str());
        EXPECT_EXIT(run_and_exit(args), testing::ExitedWithCode(c.status), testing::Eq(c.err));
        // nothing on standard output, and the tool lives on to report
        const Outcome got = run(args);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, "");
    }
}

// A table piped to the tool's standard input is refused in one line, the
// pipe left unread.
TEST(HistoryCommand, TableOnAPipe) {
    const auto history_of_a_pipe = [] {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[0], 0) < 0) std::_Exit(100);
        const char rows[] = "1 2 3 4 5 6\n2 3 4 5 6 7\n";
        if (write(ends[1], rows, sizeof rows - 1) != static_cast<ssize_t>(sizeof rows - 1)) {
            std::_Exit(101);
        }
        close(ends[1]);
        run_and_exit({"history", "/dev/stdin", "--time", "1.5"});
    };
    EXPECT_EXIT(history_of_a_pipe(), testing::ExitedWithCode(3),
                testing::Eq("bbnrates history: could not open file '/dev/stdin': a pipe or "
                            "FIFO, not a regular file\n"));
}

// A file of no complete row loads in the library as a table of 0 rows (1 for
// one row): the tool refuses it and says what the file looks like.
TEST(HistoryCommand, TablesWithoutTwoCompleteRows) {
    const std::string row = "1 2 3 4 5 6";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", " is empty"},
        {row + "\r" + row + "\r",
         " has only one complete row: its lines end in a carriage return alone, and every row "
         "must end in a newline"},
        {"x\r" + row + std::string(1, '\0') + "\r",
         " has no complete row: it holds NUL bytes, so it is not a text table"},
        {"1 2 3",
         " has no complete row: its one line does not end in a newline and is not a row of six "
         "numbers"},
        {row, " has only one complete row (at least two are needed)"},
        {row + "\n", " has only one complete row (at least two are needed)"},
        {row + "\n1 2 3",
         " has only one complete row (at least two are needed), and its last line does not end "
         "in a newline and is not a row of six numbers"},
    };
    for (const auto &[text, cause] : cases) {
        const std::string file = temp_file("short_table.txt", text);
        for (const auto &[command, prefix] : {std::pair{"history", "bbnrates history: "},
                                              std::pair{"freezeout", "bbnrates freezeout: "}}) {
            SCOPED_TRACE(std::string(command) + " on " + cause);
            EXPECT_EXIT(
                run_and_exit({command, file.c_str()}), testing::ExitedWithCode(3),
                testing::Eq(prefix + std::string("the table '") + file + "'" + cause + "\n"));
            const Outcome got = run({command, file.c_str()});
            EXPECT_EQ(got.status, 3);
            EXPECT_EQ(got.out, "");
        }
    }
}

// A last line without its newline is a row when it holds six numbers;
// anything else there is ignored, with a warning that says so.
TEST(HistoryCommand, ALastLineWithoutItsNewline) {
    const std::string rows = "1 1 1 1 1 1\n2 0.5 1 0.5 1 1\n";
    const std::string warning = "bbnrates history: warning: the last line of the table '";
    const struct {
        std::string tail;
        bool ignored;
    } cases[] = {{"3 0.25 1 0.25 1 1", false}, {"3 0.25 1", true}, {"\x1a", true}, {" \t", false}};
    for (const auto &c : cases) {
        const std::string file = temp_file("open_end.txt", rows + c.tail);
        SCOPED_TRACE(c.tail);
        const Outcome got = run({"history", file.c_str(), "--time", "1.5", "--format", "csv"});
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, c.ignored ? warning + file +
                                           "' has no newline and is not a row of six numbers: it "
                                           "is ignored\n"
                                     : "");
    }
    const std::string three = temp_file("open_end.txt", rows + "3 0.25 1 0.25 1 1");
    EXPECT_EQ(run({"history", three.c_str(), "--time", "2.5"}).status, 0);
}

TEST(HistoryCommand, BadOptionsGiveOneLineAndThePointerToHelp) {
    const std::vector<std::pair<std::vector<const char *>, const char *>> cases = {
        {{"--time", "1", "--T9", "1"}, "give either --time or --T9, not both"},
        {{"a.txt", "b.txt"}, "unexpected argument 'b.txt'"},
        {{"--time", "soon"}, "bad value 'soon' for --time"},
        {{"--T9", "0"}, "--T9 wants positive numbers, not 0"},
        {{"--format", "yaml"}, "--format wants text, csv or json, not yaml"},
        {{"--rows", "3"}, "unknown option '--rows'"},
    };
    const std::string usage = help_pointer("history");
    for (const auto &[options, message] : cases) {
        std::vector<const char *> args = {"history"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EXIT(run_and_exit(args), testing::ExitedWithCode(2),
                    testing::Eq(std::string("bbnrates history: ") + message + "\n" + usage));
    }
}

}  // namespace
