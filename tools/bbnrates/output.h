// Tables of numbers on an output stream: aligned text, CSV or JSON.
//
// Numbers are written by format_number: with digits = 0 in the shortest
// form that reads back as the same double (so every printed value
// round-trips), else with that many significant digits ("%.*g").
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace bbn::tool {

enum class Format { text, csv, json };

// The value of a --format option: text, csv or json (see options.h).
std::string read_format(const std::string &name, const std::string &text, Format *format);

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
//       line; a value that is not finite is written as null.
void write_table(std::FILE *out, const Table &table, Format format);

}  // namespace bbn::tool
