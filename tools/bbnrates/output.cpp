// Tables of numbers as aligned text, CSV and JSON.
#include "output.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "options.h"

namespace bbn::tool {

namespace {

using Cells = std::vector<std::vector<std::string>>;

// The header line, then each row, as text cells.
Cells cells_of(const Table &table) {
    Cells cells{table.columns};
    for (const std::vector<double> &row : table.rows) {
        std::vector<std::string> line;
        for (double value : row) line.push_back(format_number(value, table.digits));
        cells.push_back(line);
    }
    return cells;
}

void write_text(std::FILE *out, const Cells &cells) {
    std::vector<std::size_t> width(cells.front().size(), 0);
    for (const std::vector<std::string> &line : cells) {
        for (std::size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], line[c].size());
    }
    for (const std::vector<std::string> &line : cells) {
        for (std::size_t c = 0; c < line.size(); ++c) {
            std::fprintf(out, "%s%*s", c == 0 ? "" : "  ", static_cast<int>(width[c]),
                         line[c].c_str());
        }
        std::fputc('\n', out);
    }
}

void write_csv(std::FILE *out, const Cells &cells) {
    for (const std::vector<std::string> &line : cells) {
        for (std::size_t c = 0; c < line.size(); ++c) {
            std::fprintf(out, "%s%s", c == 0 ? "" : ",", line[c].c_str());
        }
        std::fputc('\n', out);
    }
}

void write_json(std::FILE *out, const Table &table) {
    std::fputc('[', out);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::fputs(r == 0 ? "\n  {" : ",\n  {", out);
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const double value = table.rows[r][c];
            std::fprintf(
                out, "%s\"%s\": %s", c == 0 ? "" : ", ", table.columns[c].c_str(),
                std::isfinite(value) ? format_number(value, table.digits).c_str() : "null");
        }
        std::fputc('}', out);
    }
    std::fputs(table.rows.empty() ? "]\n" : "\n]\n", out);
}

}  // namespace

std::string read_format(const std::string &name, const std::string &text, Format *format) {
    int index = 0;
    const std::string problem = read_choice(name, text, {"text", "csv", "json"}, &index);
    if (problem.empty()) *format = static_cast<Format>(index);
    return problem;
}

std::string format_number(double value, int digits) {
    char buffer[64];
    if (digits > 0) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        return buffer;
    }
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end.ptr);
}

void write_table(std::FILE *out, const Table &table, Format format) {
    switch (format) {
        case Format::text:
            write_text(out, cells_of(table));
            break;
        case Format::csv:
            write_csv(out, cells_of(table));
            break;
        case Format::json:
            write_json(out, table);
            break;
    }
}

}  // namespace bbn::tool
