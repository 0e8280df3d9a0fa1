// SPDX-License-Identifier: BSD-3-Clause
// Tables of numbers on an output stream: aligned text (wide, or long: one
// value a line), CSV or JSON.
//
// Numbers are written by format_number: with digits = 0 in the shortest
// form that reads back as the same double (so every printed value
// round-trips), else with that many significant digits ("%.*g"); JSON is
// always written in the shortest form.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bbn::tool {

enum class Format { text, csv, json, long_text };

// The value of a --format option: text, csv or json, and long when
// `with_long`, in any case of the letters (see options.h).
std::string read_format(const std::string &name, const std::string &text, Format *format,
                        bool with_long = false);

// The value of a --digits option: significant digits from 1 to 17.
std::string read_digits(const std::string &name, const std::string &text, int *digits);

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;  // each as long as `columns`
    int digits = 0;                         // 0: shortest round-trip form
};

std::string format_number(double value, int digits);

// text: a header line and one line per row, each column right-aligned to its
//       widest entry, columns two blanks apart;
// csv:  the same without padding, separated by commas;
// json: an array with one object per row, {"column": value, ...}, one row a
//       line; a value that is not finite is written as null;
// long: for every row, one line per column after the first, aligned as
//       text is: the row's first value, the column's texts (left-aligned)
//       and its value, under the headers columns[0], long_headers, "value".
void write_table(std::FILE *out, const Table &table, Format format);

// A table that is computed as it is written, a block of rows at a time, so
// that its size in memory does not grow with its number of rows.
// fill(first, count, cells) computes rows first .. first + count - 1 into
// `cells`, columns.size() values a row, row after row, and returns "" or
// the message why a row cannot be computed.  It may be called for the same
// rows more than once and must give the same values each time.
struct RowSource {
    std::vector<std::string> columns;
    std::size_t rows = 0;
    int digits = 0;  // as in Table
    std::function<std::string(std::size_t first, std::size_t count, double *cells)> fill;
    // fill can fail: the rows are all computed once before anything is
    // written, so a failure leaves the output untouched.
    bool can_fail = false;
    // The long form: the headers of the texts that name a column, and
    // long_texts[c - 1] the texts of column c (as many as long_headers).
    std::vector<std::string> long_headers;
    std::vector<std::vector<std::string>> long_texts;
};

// Writes the rows of `source` as write_table does (the same bytes as the
// Table of the same values).  Text is aligned by a first pass over the rows
// that only measures them; so is a source that can fail checked.  Returns ""
// or fill's message, in which case nothing has been written.
std::string write_rows(std::FILE *out, const RowSource &source, Format format);

}  // namespace bbn::tool
