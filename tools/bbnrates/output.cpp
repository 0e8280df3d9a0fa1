// Tables of numbers as aligned text, CSV and JSON, written row by row.
#include "output.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "options.h"

namespace bbn::tool {

namespace {

// Rows computed and held at a time.
constexpr std::size_t block_rows = 256;

// Calls visit(row, values) for every row of `source` in order; "" or the
// source's message.
template <typename Visit>
std::string each_row(const RowSource &source, Visit visit) {
    const std::size_t width = source.columns.size();
    std::vector<double> cells(std::min(source.rows, block_rows) * width);
    for (std::size_t first = 0; first < source.rows; first += block_rows) {
        const std::size_t count = std::min(block_rows, source.rows - first);
        std::string problem = source.fill(first, count, cells.data());
        if (!problem.empty()) return problem;
        for (std::size_t r = 0; r < count; ++r) visit(first + r, &cells[r * width]);
    }
    return std::string();
}

// The width of every text column: its header or its widest number.
std::vector<std::size_t> column_widths(const RowSource &source, std::string *problem) {
    std::vector<std::size_t> width;
    for (const std::string &name : source.columns) width.push_back(name.size());
    *problem = each_row(source, [&](std::size_t, const double *values) {
        for (std::size_t c = 0; c < width.size(); ++c) {
            width[c] = std::max(width[c], format_number(values[c], source.digits).size());
        }
    });
    return width;
}

void write_text_line(std::FILE *out, const std::vector<std::size_t> &width,
                     const std::vector<std::string> &line) {
    for (std::size_t c = 0; c < line.size(); ++c) {
        std::fprintf(out, "%s%*s", c == 0 ? "" : "  ", static_cast<int>(width[c]),
                     line[c].c_str());
    }
    std::fputc('\n', out);
}

void write_text(std::FILE *out, const RowSource &source, const std::vector<std::size_t> &width) {
    write_text_line(out, width, source.columns);
    std::vector<std::string> line(source.columns.size());
    each_row(source, [&](std::size_t, const double *values) {
        for (std::size_t c = 0; c < line.size(); ++c) {
            line[c] = format_number(values[c], source.digits);
        }
        write_text_line(out, width, line);
    });
}

void write_csv(std::FILE *out, const RowSource &source) {
    const std::size_t columns = source.columns.size();
    for (std::size_t c = 0; c < columns; ++c) {
        std::fprintf(out, "%s%s", c == 0 ? "" : ",", source.columns[c].c_str());
    }
    std::fputc('\n', out);
    each_row(source, [&](std::size_t, const double *values) {
        for (std::size_t c = 0; c < columns; ++c) {
            std::fprintf(out, "%s%s", c == 0 ? "" : ",",
                         format_number(values[c], source.digits).c_str());
        }
        std::fputc('\n', out);
    });
}

void write_json(std::FILE *out, const RowSource &source) {
    std::fputc('[', out);
    each_row(source, [&](std::size_t r, const double *values) {
        std::fputs(r == 0 ? "\n  {" : ",\n  {", out);
        for (std::size_t c = 0; c < source.columns.size(); ++c) {
            const double value = values[c];
            std::fprintf(
                out, "%s\"%s\": %s", c == 0 ? "" : ", ", source.columns[c].c_str(),
                std::isfinite(value) ? format_number(value, source.digits).c_str() : "null");
        }
        std::fputc('}', out);
    });
    std::fputs(source.rows == 0 ? "]\n" : "\n]\n", out);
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

std::string write_rows(std::FILE *out, const RowSource &source, Format format) {
    std::string problem;
    std::vector<std::size_t> width;
    if (format == Format::text) {
        width = column_widths(source, &problem);
    } else if (source.can_fail) {
        problem = each_row(source, [](std::size_t, const double *) {});
    }
    if (!problem.empty()) return problem;
    switch (format) {
        case Format::text:
            write_text(out, source, width);
            break;
        case Format::csv:
            write_csv(out, source);
            break;
        case Format::json:
            write_json(out, source);
            break;
    }
    return std::string();
}

void write_table(std::FILE *out, const Table &table, Format format) {
    RowSource source;
    source.columns = table.columns;
    source.rows = table.rows.size();
    source.digits = table.digits;
    source.fill = [&table](std::size_t first, std::size_t count, double *cells) {
        for (std::size_t r = first; r < first + count; ++r) {
            cells = std::copy(table.rows[r].begin(), table.rows[r].end(), cells);
        }
        return std::string();
    };
    write_rows(out, source, format);
}

}  // namespace bbn::tool
