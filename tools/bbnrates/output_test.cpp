// SPDX-License-Identifier: BSD-3-Clause
#include "output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using namespace bbn::tool;

TEST(FormatNumber, ShortestFormThatRoundTrips) {
    const std::vector<std::pair<double, const char *>> cases = {
        {100.0, "100"},      {0.001, "0.001"}, {0.1, "0.1"}, {1e-20, "1e-20"},
        {1.5e22, "1.5e+22"}, {-0.25, "-0.25"}, {0.0, "0"},   {0.827, "0.827"},
    };
    for (const auto &[value, text] : cases) EXPECT_EQ(format_number(value, 0), text);
    EXPECT_EQ(format_number(2.0 / 3.0, 6), "0.666667");
    // With 3 digits, %g turns to exponent form because the exponent, 7, is not below the
    // precision.
    EXPECT_EQ(format_number(12345678.0, 3), "1.23e+07");
}

TEST(FormatNumber, EveryValueReadsBack) {
    // These include the edges of the range: the neighbour of 1, the smallest subnormal, the
    // largest finite value and the smallest normal one, negated.
    const double values[] = {1.0 / 3.0,
                             std::nextafter(1.0, 2.0),
                             0.0011472000000000001,
                             6.02214076e23,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::min()};
    for (double v : values) {
        const std::string text = format_number(v, 0);
        // The comparison is exact on purpose; a tolerance would hide a lost last digit.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
}

std::string written(const Table &table, Format format) {
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    write_table(out, table, format);
    // The stream must be closed before `text` and `size` are read, since open_memstream brings
    // them up to date only on a flush or close. The buffer is then the caller's to free.
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

// Both headers are narrower than their widest number, so the text widths, 4 and 6, come from
// "0.25" and "-1e-12".
const Table sample = {{"T9", "f[1]"}, {{10, 0.5}, {0.25, -1e-12}}, 0};

TEST(WriteTable, TextRightAlignedToTheWidestEntry) {
    EXPECT_EQ(written(sample, Format::text),
              "  T9    f[1]\n"
              "  10     0.5\n"
              "0.25  -1e-12\n");
}

TEST(WriteTable, Csv) { EXPECT_EQ(written(sample, Format::csv), "T9,f[1]\n10,0.5\n0.25,-1e-12\n"); }

TEST(WriteTable, JsonObjectsWithNullForWhatIsNotFinite) {
    const Table table = {{"a", "b"}, {{1, std::nan("")}, {INFINITY, 2}}, 0};
    EXPECT_EQ(written(table, Format::json),
              "[\n"
              "  {\"a\": 1, \"b\": null},\n"
              "  {\"a\": null, \"b\": 2}\n"
              "]\n");
    // Without rows the brackets stay on one line.
    EXPECT_EQ(written({{"a"}, {}, 0}, Format::json), "[]\n");
    EXPECT_EQ(written(sample, Format::json),
              "[\n  {\"T9\": 10, \"f[1]\": 0.5},\n  {\"T9\": 0.25, \"f[1]\": -1e-12}\n]\n");
}

TEST(WriteTable, DigitsRoundTheText) {
    // The fifth digit of 0.66666... rounds the fourth up to 7.
    const Table table = {{"x"}, {{2.0 / 3.0}}, 4};
    EXPECT_EQ(written(table, Format::csv), "x\n0.6667\n");
}

TEST(ReadFormat, Names) {
    Format format = Format::text;
    EXPECT_EQ(read_format("--format", "json", &format), "");
    EXPECT_EQ(format, Format::json);
    EXPECT_EQ(read_format("--format", "csv", &format), "");
    EXPECT_EQ(format, Format::csv);
    // with_long is left at its default, so the message does not offer "long".
    EXPECT_EQ(read_format("--format", "xml", &format), "--format wants text, csv or json, not xml");
    // The rejected name has left the csv of the call before.
    EXPECT_EQ(format, Format::csv);
}

}  // namespace
