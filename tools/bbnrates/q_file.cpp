// The q-file reader.
#include "q_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "options.h"

namespace bbn::tool {

namespace {

// A line without its comment, split at blanks.
std::vector<std::string_view> fields_of(std::string_view line) {
    line = line.substr(0, line.find('#'));
    constexpr std::string_view blanks = " \t\n\v\f\r";
    std::vector<std::string_view> fields;
    for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;) {
        const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(blanks, end);
    }
    return fields;
}

}  // namespace

int read_line(std::FILE *in, std::size_t limit, std::string *line) {
    line->clear();
    for (int c; (c = std::getc(in)) != EOF;) {
        if (c == '\n') return 1;
        if (line->size() == limit) return -1;
        line->push_back(static_cast<char>(c));
    }
    if (std::ferror(in)) return -1;
    return line->empty() ? 0 : 1;
}

std::string read_q_stream(std::FILE *in, const std::string &path, QValues *q) {
    const std::string where = "q file '" + echoed(path, std::string::npos) + "' line ";
    QValues read{};
    std::array<bool, RATE_SLOTS> given{};
    std::size_t pairs = 0, singles = 0, number = 0;
    std::string line;
    for (int got; (got = read_line(in, max_q_line, &line)) != 0;) {
        ++number;
        const std::string at = where + std::to_string(number);
        if (got < 0) {
            if (std::ferror(in)) break;
            return at + ": longer than " + std::to_string(max_q_line) +
                   " bytes (is it a q file?), starting '" + echoed(line) + "'";
        }
        const std::vector<std::string_view> fields = fields_of(line);
        if (fields.empty()) continue;
        int slot = static_cast<int>(singles) + 1;
        double value = 0.0;
        if (fields.size() > 2 ||
            (fields.size() == 2 &&
             !(parse_int(fields[0], &slot) && slot >= 1 && slot <= RATE_SLOTS - 1)) ||
            !parse_double(fields.back(), &value)) {
            return at + ": wants Q or 'SLOT Q' (slots 1 to 100, finite numbers), not '" +
                   echoed(line) + "'";
        }
        (fields.size() == 2 ? pairs : singles) += 1;
        if (pairs > 0 && singles > 0) return at + ": mixes single q values and 'SLOT Q' lines";
        if (slot > RATE_SLOTS - 1) return at + ": more than 100 q values";
        if (given[static_cast<std::size_t>(slot)]) {
            return at + ": slot " + std::to_string(slot) + " given twice";
        }
        given[static_cast<std::size_t>(slot)] = true;
        read[static_cast<std::size_t>(slot)] = value;
    }
    if (std::ferror(in)) {
        return "cannot read the q file '" + echoed(path, std::string::npos) +
               "': " + std::strerror(errno);
    }
    *q = read;
    return std::string();
}

std::string read_q_file(const std::string &path, QValues *q) {
    std::FILE *in = std::fopen(path.c_str(), "r");
    if (in == nullptr) {
        return "cannot open the q file '" + echoed(path, std::string::npos) +
               "': " + std::strerror(errno);
    }
    const std::string problem = read_q_stream(in, path, q);
    std::fclose(in);
    return problem;
}

}  // namespace bbn::tool
