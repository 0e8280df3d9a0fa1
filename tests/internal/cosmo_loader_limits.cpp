// SPDX-License-Identifier: BSD-3-Clause
// The table's internal interface, which reports failures as a status and a
// message instead of ending the process: a heap that runs dry at each of the
// table's seven blocks, a row limit below the file's line count, and failed
// loads that must leave nothing open or loaded (and, under the sanitizer
// build's leak check, nothing allocated).  The internal functions are
// not exported, so this program is built from the library's sources.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>

#include <gtest/gtest.h>

#include "bbnrates/cosmo.h"
#include "cosmo/table.h"
#include "cosmo_files.h"
#include "guard_pages.h"

namespace {

namespace cosmo = bbn::cosmo;

std::string message(const std::string &text) { return "ERROR  : " + text + "\n"; }

// Allocations made so far, and the one that fails (counted from 0).
int calls = 0;
int failing_call = -1;

void *dry_heap(std::size_t bytes) { return calls++ == failing_call ? nullptr : std::malloc(bytes); }

void *null_for_nothing(std::size_t bytes) { return bytes == 0 ? nullptr : std::malloc(bytes); }

int open_descriptors() {
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

class LoaderLimits : public testing::Test {
  protected:
    void TearDown() override { cosmo::release(); }
    bbn::test::TableFolder files;
    bbn::Diagnostic d;
};

TEST_F(LoaderLimits, HeapRunningDryAtAnyBlockFailsWithCode81AndKeepsNothing) {
    const std::string file = files.write("three", "1 2 3 4 5 6\n7 8 9 10 11 12\n1 1 1 1 1 1\n");
    const std::string expected =
        message("Could not allocate memory for 3 rows of file '" + file + "'.");
    for (int k = 0; k < 1 + cosmo::columns; ++k) {
        ASSERT_EQ(cosmo::load(file.c_str(), &d), 0);
        const int descriptors = open_descriptors();
        calls = 0;
        failing_call = k;
        EXPECT_EQ(cosmo::load(file.c_str(), &d, {dry_heap, INT_MAX}), 81) << "block " << k;
        EXPECT_EQ(d.code, 81);
        EXPECT_EQ(d.text, expected);
        EXPECT_EQ(calls, k + 1) << "no block is asked for after the failing one";
        EXPECT_FALSE(cosmo_data_loaded);
        EXPECT_EQ(open_descriptors(), descriptors);
    }
}

TEST_F(LoaderLimits, EmptyTableNeedsNoMemory) {
    ASSERT_EQ(cosmo::load(files.write("empty", "").c_str(), &d, {null_for_nothing, INT_MAX}), 0);
    EXPECT_TRUE(cosmo_data_loaded);
    EXPECT_EQ(COSMO_ROWS, 0);
    double y = 0;
    EXPECT_EQ(cosmo::interpolate(COL_TIME, COL_TEMPERATURE, 1.0, &y, &d), 84);
}

TEST_F(LoaderLimits, MoreLinesThanTheLimitFailWithCode81) {
    const std::string three = files.write("three", "1 2 3 4 5 6\n7 8 9 10 11 12\n1 1 1 1 1 1\n");
    EXPECT_EQ(cosmo::load(three.c_str(), &d, {std::malloc, 2}), 81);
    EXPECT_EQ(d.text, message("Too many lines in file '" + three + "': more than 2."));
    EXPECT_FALSE(cosmo_data_loaded);
    EXPECT_EQ(cosmo::load(three.c_str(), &d, {std::malloc, 3}), 0);
    EXPECT_EQ(COSMO_ROWS, 3);

    // The limit is checked while counting, across the reader's blocks.
    const std::string many = files.write("many", std::string(50000, '\n'));
    int lines = -1;
    EXPECT_EQ(cosmo::count_lines(many.c_str(), 49999, &lines, &d), 81);
    EXPECT_EQ(lines, -1);
    EXPECT_EQ(d.text, message("Too many lines in file '" + many + "': more than 49999."));
    EXPECT_EQ(cosmo::count_lines(many.c_str(), 50000, &lines, &d), 0);
    EXPECT_EQ(lines, 50000);
}

// A field longer than 65536 characters (a run of digits that the number
// reader would take whole into memory) is refused with code 81 before a
// number is read, wherever it falls in the counter's blocks of 16384 bytes.
TEST_F(LoaderLimits, FieldsLongerThanTheLimitFailWithCode81) {
    const std::string row = "1 2 3 4 5 ";
    const auto run = [](long long n) { return std::string(static_cast<std::size_t>(n), '1'); };
    // Up to the first block's end, so that the field fills whole blocks.
    const std::string to_block = "1 2 3 4 5" + std::string(16384 - 9, ' ');
    const long long limit = cosmo::max_table_field;
    const struct {
        const char *name;
        std::string content;
        int code;
    } cases[] = {
        {"longest", row + run(limit) + "\n", 0},
        {"longer", row + run(limit + 1) + "\n", 81},
        {"unended", row + run(limit + 1), 81},              // the run ends the file
        {"whole blocks", to_block + run(limit) + "\n", 0},  // the newline opens a block
        {"whole blocks and one", to_block + run(limit + 1) + "\n", 81},
        {"after a blank", to_block + " " + run(limit) + "\n", 0},
    };
    for (const auto &c : cases) {
        const std::string file = files.write(c.name, c.content);
        EXPECT_EQ(cosmo::load(file.c_str(), &d), c.code) << c.name << ": " << d.text;
        if (c.code == 0) continue;
        EXPECT_EQ(d.text, message("Too long a field in file '" + file +
                                  "': more than 65536 characters without white space."));
        EXPECT_FALSE(cosmo_data_loaded);
    }
    // The line counter stops at such a field as the loader does, and counts
    // a file of the longest field.
    int lines = -1;
    EXPECT_EQ(cosmo::count_lines(files.path("longer").c_str(), INT_MAX, &lines, &d), 81);
    EXPECT_EQ(d.text, message("Too long a field in file '" + files.path("longer") +
                              "': more than 65536 characters without white space."));
    EXPECT_EQ(lines, -1);
    EXPECT_EQ(cosmo::count_lines(files.path("longest").c_str(), INT_MAX, &lines, &d), 0);
    EXPECT_EQ(lines, 1);
}

// The reader refills its buffer wherever a number, a run of white space or
// the rest of a line meets the buffer's end: every size of buffer from the
// smallest up gives the table the default one gives, bit for bit, or, when
// it is no longer than the file's longest field, refuses that field.
TEST_F(LoaderLimits, EveryReadBufferGivesTheSameTable) {
    const std::string content =
        "1 2 3 4 5 6\n"
        "  +1.5E+3\t-0 .5 1e-310 NAN 2. extra columns here\r\n"
        "0x1p-2 inf -INFINITY nan 1e 5\n"
        "1e400 -1e400 1e-400 4.9e-324 -.5 7,8\n"
        "123456789012345678901234567890.123456789e-10 0." +
        std::string(90, '0') + "1e91 3 4\n5 6 -7\n" + "\v1\f2 3 4 5 6" + std::string(70, ' ') +
        "\n" + "7 8 9 10 11 12 13";
    // Seven newlines and seven rows: the short row borrows the next line, so
    // the unended last line is the seventh row.
    constexpr int rows = 7;
    const std::string file = files.write("mixed", content);
    ASSERT_EQ(cosmo::load(file.c_str(), &d), 0) << d.text;
    ASSERT_EQ(COSMO_ROWS, rows);
    std::vector<double> expected;
    for (int c = 0; c < cosmo::columns; ++c) {
        expected.insert(expected.end(), cosmo_data[c], cosmo_data[c] + COSMO_ROWS);
    }
    const std::size_t longest_field = 96;  // the number of 90 zeros
    for (std::size_t size = 16; size <= 200; ++size) {
        cosmo::LoaderLimits limits;
        limits.read_buffer = size;
        const int status = cosmo::load(file.c_str(), &d, limits);
        if (size <= longest_field) {
            EXPECT_EQ(status, 81) << size;
            continue;
        }
        ASSERT_EQ(status, 0) << size << ": " << d.text;
        ASSERT_EQ(COSMO_ROWS, rows) << size;
        for (int c = 0; c < cosmo::columns; ++c) {
            EXPECT_EQ(std::memcmp(cosmo_data[c], &expected[c * rows], rows * sizeof(double)), 0)
                << "buffer " << size << ", column " << c;
        }
    }
    cosmo::LoaderLimits limits;
    limits.read_buffer = 64;
    EXPECT_EQ(cosmo::load(files.write("wide", "1 2 3 4 5 " + std::string(64, '6') + "\n").c_str(),
                          &d, limits),
              81);
    EXPECT_EQ(d.text, message("Too long a field in file '" + files.path("wide") +
                              "': more than 65536 characters without white space."));
    EXPECT_FALSE(cosmo_data_loaded);
}

// The check of one block reads its characters and no others: each block
// touches a guard page after its end, then one before its start.
TEST(FieldCheck, ReadsOnlyItsBlock) {
    const long long limit = cosmo::max_table_field;
    const std::string full(16384, 'x');
    const struct {
        std::string block;
        long long carried, carried_after;
        bool too_long;
    } cases[] = {
        {"   ", 7, 0, false},
        {"\t\n\r", 0, 0, false},
        {"xyz", 5, 8, false},
        {"ab ", 0, 0, false},
        {" ab", 0, 2, false},
        {"a b", 0, 1, false},
        {"x y", limit - 1, 1, false},  // the run open at the start ends at the limit
        {"xx y", limit - 1, 2, true},
        {"a", limit - 1, limit, false},
        {"a", limit, limit + 1, true},
        {full, limit - 16384, limit, false},
        {full, limit - 16383, limit + 1, true},
        {full.substr(1) + " ", 0, 0, false},
        {" " + full.substr(1), 0, 16383, false},
    };
    for (const auto edge :
         {bbn::test::GuardedArray<char>::at_end, bbn::test::GuardedArray<char>::at_start}) {
        for (const auto &c : cases) {
            bbn::test::GuardedArray<char> block(c.block.size(), edge);
            std::memcpy(block.data(), c.block.data(), c.block.size());
            long long carried = c.carried;
            EXPECT_EQ(cosmo::field_too_long(block.data(), block.size(), &carried), c.too_long)
                << c.block.size() << " characters, " << c.carried << " carried";
            if (!c.too_long) {
                EXPECT_EQ(carried, c.carried_after) << c.block.size();
            }
        }
    }
}

TEST_F(LoaderLimits, FailedLoadsLeaveNothingOpenOrLoaded) {
    const std::string good = files.write("good", "1 2 3 4 5 6\n");
    const std::string failing[] = {files.write("short", "1 2 3\n"), files.make_folder("dir"),
                                   files.path("missing"), "/dev/zero"};
    const int codes[] = {80, 1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(cosmo::load(good.c_str(), &d), 0);
        const int descriptors = open_descriptors();
        EXPECT_EQ(cosmo::load(failing[k].c_str(), &d), codes[k]) << failing[k];
        EXPECT_EQ(d.code, codes[k]);
        EXPECT_FALSE(cosmo_data_loaded) << failing[k];
        EXPECT_EQ(open_descriptors(), descriptors) << failing[k];
    }
}

TEST_F(LoaderLimits, InterpolationReportsItsStatus) {
    double y = -1;
    EXPECT_EQ(cosmo::interpolate(COL_TIME, COL_TEMPERATURE, 3, &y, &d), 83);
    EXPECT_EQ(d.text, message("Cannot perform interpolation: data not initialized."));

    ASSERT_EQ(cosmo::load(BBNRATES_TEST_DATA "/cosmo_four_rows.dat", &d), 0);
    struct Case {
        int xcol, ycol;
        double x;
        int status;
    };
    const Case cases[] = {
        {COL_TIME, 6, 3, 82},
        {-1, COL_TIME, 3, 82},
        {COL_TIME, COL_TEMPERATURE, 0.5, 84},
        {COL_TIME, COL_TEMPERATURE, 8, 85},
        {COL_TEMPERATURE, COL_TIME, 1.25, 85},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cosmo::interpolate(c.xcol, c.ycol, c.x, &y, &d), c.status)
            << c.xcol << " " << c.x;
        EXPECT_EQ(d.code, c.status);
        EXPECT_EQ(y, -1) << "nothing is written on failure";
    }
    EXPECT_EQ(cosmo::interpolate(COL_TEMPERATURE, COL_TIME, 10, &y, &d), 0);
    EXPECT_EQ(y, 1.0);
}

}  // namespace
