// SPDX-License-Identifier: BSD-3-Clause
// Tables of numbers as aligned text, CSV and JSON, written row by row.
#include "output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "options.h"

namespace bbn::tool {

namespace {

// Rows computed and held at a time.
constexpr std::size_t block_rows = 256;

// Calls visit(row, values) for every row of `source` in order; "" or the
// source's message.  Rows written to `out` stop at its first write error
// (which the caller reports), rather than computing the rest in vain.
template <typename Visit>
std::string each_row(const RowSource &source, std::FILE *out, Visit visit) {
    const std::size_t width = source.columns.size();
    // The buffer holds one block at most: 10 rows of 3 columns take 30 doubles, and a million rows
    // still take only 768.
    std::vector<double> cells(std::min(source.rows, block_rows) * width);
    for (std::size_t first = 0; first < source.rows; first += block_rows) {
        // The last block is cut to what is left, so 600 rows come as 256, 256 and 88.
        const std::size_t count = std::min(block_rows, source.rows - first);
        std::string problem = source.fill(first, count, cells.data());
        // By now visit has seen the rows of the earlier blocks. A caller whose visit writes
        // therefore needs a full pass without output first if the source can fail.
        if (!problem.empty()) return problem;
        for (std::size_t r = 0; r < count; ++r) visit(first + r, &cells[r * width]);
        // Checked once a block, so up to 255 more rows may be visited after the error. The loop
        // ends without a message, and the result is still "".
        if (out != nullptr && std::ferror(out)) break;
    }
    return std::string();
}

// format_number into `buffer` (room for 64 characters); the text's length.
std::size_t format_into(char *buffer, double value, int digits) {
    if (digits > 0) {
        // snprintf returns the length the full text would have, which can exceed what it stored;
        // hence the cap at 63, the room left beside the terminator.
        const int length = std::snprintf(buffer, 64, "%.*g", digits, value);
        return length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), 63);
    }
    // to_chars writes no terminator, so callers must go by the returned length and not treat the
    // buffer as a C string. The shortest form of a double fits well within 64 characters.
    return static_cast<std::size_t>(std::to_chars(buffer, buffer + 64, value).ptr - buffer);
}

// The width of every text column: its header or its widest number.
std::vector<std::size_t> column_widths(const RowSource &source, std::string *problem) {
    std::vector<std::size_t> width;
    // Starting from the headers gives a source without rows its header widths.
    for (const std::string &name : source.columns) width.push_back(name.size());
    char buffer[64];
    *problem = each_row(source, nullptr, [&](std::size_t, const double *values) {
        for (std::size_t c = 0; c < width.size(); ++c) {
            // Only the length matters here; the text is overwritten by the next number. The digits
            // must be those write_text uses, or the columns would not line up.
            width[c] = std::max(width[c], format_into(buffer, values[c], source.digits));
        }
    });
    return width;
}

// Lines are built in memory and written whole.
void put(std::FILE *out, const std::string &line) { std::fwrite(line.data(), 1, line.size(), out); }

void append_padded(std::string *line, std::size_t column, std::size_t width, const char *text,
                   std::size_t length) {
    if (column > 0) line->append("  ");
    // Text longer than the width is appended whole, never cut. The comparison also keeps the
    // unsigned subtraction from wrapping round.
    if (length < width) line->append(width - length, ' ');
    line->append(text, length);
}

// `width` must come from column_widths over the same source: it supplies the padding, and that
// pass has already met any failure of fill.
void write_text(std::FILE *out, const RowSource &source, const std::vector<std::size_t> &width) {
    std::string line;
    for (std::size_t c = 0; c < source.columns.size(); ++c) {
        append_padded(&line, c, width[c], source.columns[c].data(), source.columns[c].size());
    }
    line.push_back('\n');
    put(out, line);
    char buffer[64];
    // The message is dropped because fill gives the same result for the same rows, and the
    // measuring pass got through them all.
    each_row(source, out, [&](std::size_t, const double *values) {
        line.clear();
        for (std::size_t c = 0; c < width.size(); ++c) {
            const std::size_t length = format_into(buffer, values[c], source.digits);
            append_padded(&line, c, width[c], buffer, length);
        }
        line.push_back('\n');
        put(out, line);
    });
}

// A header as a CSV field: quoted, its quotes doubled, when it holds a
// comma or a quote (a slot's label, "d(p,g)3He").
std::string csv_field(const std::string &text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string field = "\"";
    // For example, d(p,g)3He is only wrapped in quotes, while a"b becomes "a""b".
    for (const char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

// A header as the text of a JSON string: quotes and backslashes escaped.
std::string json_text(const std::string &text) {
    std::string escaped;
    for (const char c : text) {
        // The backslash goes in first and the character itself follows, so a"b becomes a\"b.
        if (c == '"' || c == '\\') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

void write_csv(std::FILE *out, const RowSource &source) {
    std::string line;
    for (std::size_t c = 0; c < source.columns.size(); ++c) {
        if (c > 0) line.push_back(',');
        line += csv_field(source.columns[c]);
    }
    line.push_back('\n');
    put(out, line);
    char buffer[64];
    // No widths are needed, so one pass is enough. A source that can fail has been run through by
    // write_rows beforehand.
    each_row(source, out, [&](std::size_t, const double *values) {
        line.clear();
        for (std::size_t c = 0; c < source.columns.size(); ++c) {
            if (c > 0) line.push_back(',');
            line.append(buffer, format_into(buffer, values[c], source.digits));
        }
        line.push_back('\n');
        put(out, line);
    });
}

void write_json(std::FILE *out, const RowSource &source) {
    std::fputc('[', out);
    std::string line;
    char buffer[64];
    each_row(source, out, [&](std::size_t r, const double *values) {
        // The comma is written before a row rather than after it, so none trails the last one. `r`
        // counts across blocks, so only the very first row goes without.
        line.assign(r == 0 ? "\n  {" : ",\n  {");
        for (std::size_t c = 0; c < source.columns.size(); ++c) {
            if (c > 0) line.append(", ");
            line.push_back('"');
            line += json_text(source.columns[c]);
            line.append("\": ");
            // JSON has no literal for infinity or NaN.
            if (std::isfinite(values[c])) {
                // The 0 passes over source.digits: JSON numbers keep their full value even when
                // the text forms are rounded.
                line.append(buffer, format_into(buffer, values[c], 0));
            } else {
                line.append("null");
            }
        }
        line.push_back('}');
        put(out, line);
    });
    // No row has a newline after it, so the closing bracket brings its own, except in an empty
    // array, which stays "[]" on one line.
    std::fputs(source.rows == 0 ? "]\n" : "\n]\n", out);
}

void append_left(std::string *line, std::size_t width, const std::string &text) {
    // The gap is unconditional because the key column always stands before these texts.
    line->append("  ");
    line->append(text);
    if (text.size() < width) line->append(width - text.size(), ' ');
}

// Makes two passes over the source: the first measures the key and value columns and meets any
// failure, the second writes. long_texts needs an entry for every column after the first, each
// with as many texts as long_headers.
void write_long(std::FILE *out, const RowSource &source, std::string *problem) {
    const std::size_t width = source.columns.size();
    const std::size_t texts = source.long_headers.size();
    std::size_t key_width = source.columns.empty() ? 0 : source.columns[0].size();
    std::vector<std::size_t> text_width;
    for (const std::string &header : source.long_headers) text_width.push_back(header.size());
    for (std::size_t c = 1; c < width; ++c) {
        for (std::size_t k = 0; k < texts; ++k) {
            // Column 0 is the key and has no texts, so column c finds its own at c - 1.
            text_width[k] = std::max(text_width[k], source.long_texts[c - 1][k].size());
        }
    }
    std::size_t value_width = std::strlen("value");
    char buffer[64];
    *problem = each_row(source, nullptr, [&](std::size_t, const double *values) {
        key_width = std::max(key_width, format_into(buffer, values[0], source.digits));
        for (std::size_t c = 1; c < width; ++c) {
            value_width = std::max(value_width, format_into(buffer, values[c], source.digits));
        }
    });
    // Nothing has been written so far, which is what lets write_rows promise untouched output on
    // failure.
    if (!problem->empty()) return;
    std::string line;
    append_padded(&line, 0, key_width, source.columns[0].data(), source.columns[0].size());
    for (std::size_t k = 0; k < texts; ++k) {
        append_left(&line, text_width[k], source.long_headers[k]);
    }
    // The column number 1 serves only to get the two-blank gap; 5 is the length of "value".
    append_padded(&line, 1, value_width, "value", 5);
    line.push_back('\n');
    put(out, line);
    each_row(source, out, [&](std::size_t, const double *values) {
        const std::size_t key_length = format_into(buffer, values[0], source.digits);
        // The key is copied out because `buffer` is reused for each value below, while the key is
        // repeated on every line of its row.
        const std::string key(buffer, key_length);
        // Three columns give two lines a row, so 10 rows make 20 lines under the header.
        for (std::size_t c = 1; c < width; ++c) {
            line.clear();
            append_padded(&line, 0, key_width, key.data(), key.size());
            for (std::size_t k = 0; k < texts; ++k) {
                append_left(&line, text_width[k], source.long_texts[c - 1][k]);
            }
            append_padded(&line, 1, value_width, buffer,
                          format_into(buffer, values[c], source.digits));
            line.push_back('\n');
            put(out, line);
        }
    });
}

}  // namespace

std::string read_format(const std::string &name, const std::string &text, Format *format,
                        bool with_long) {
    int index = 0;
    // The order must follow the enumerators of Format, since the index found is cast straight to
    // it: "long" at 3 becomes long_text.
    const std::vector<const char *> choices =
        with_long ? std::vector<const char *>{"text", "csv", "json", "long"}
                  : std::vector<const char *>{"text", "csv", "json"};
    const std::string problem = read_choice(name, text, choices, &index, true);
    // A rejected name leaves *format as it was.
    if (problem.empty()) *format = static_cast<Format>(index);
    return problem;
}

std::string read_digits(const std::string &name, const std::string &text, int *digits) {
    // Seventeen significant digits are enough for any double to read back unchanged.
    return read_count(name, text, 1, 17, digits);
}

std::string format_number(double value, int digits) {
    char buffer[64];
    return std::string(buffer, format_into(buffer, value, digits));
}

std::string write_rows(std::FILE *out, const RowSource &source, Format format) {
    std::string problem;
    std::vector<std::size_t> width;
    // The long form does its own measuring pass, so it needs neither of the passes below.
    if (format == Format::long_text) {
        write_long(out, source, &problem);
        return problem;
    }
    if (format == Format::text) {
        // The measuring pass computes every row, so it doubles as the check for failure.
        width = column_widths(source, &problem);
    } else if (source.can_fail) {
        // CSV and JSON need no widths, so only a source that can fail pays for a second
        // computation. can_fail must be set whenever fill may return a message, because the
        // writers drop it.
        problem = each_row(source, nullptr, [](std::size_t, const double *) {});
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
        case Format::long_text:
            break;
    }
    return std::string();
}

void write_table(std::FILE *out, const Table &table, Format format) {
    RowSource source;
    source.columns = table.columns;
    source.rows = table.rows.size();
    source.digits = table.digits;
    // Holding the table by reference is enough, as write_rows is done with fill before this
    // function returns.
    source.fill = [&table](std::size_t first, std::size_t count, double *cells) {
        for (std::size_t r = first; r < first + count; ++r) {
            // std::copy returns the end of what it wrote, which is where the next row starts. A
            // row of another length than `columns` would shift all those after it.
            cells = std::copy(table.rows[r].begin(), table.rows[r].end(), cells);
        }
        return std::string();
    };
    // This fill never returns a message, so there is no result to pass on.
    write_rows(out, source, format);
}

}  // namespace bbn::tool
