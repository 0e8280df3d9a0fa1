// SPDX-License-Identifier: BSD-3-Clause
// The reader of slot labels.
#include "slot_labels.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "echoed.h"
#include "options.h"
#include "q_file.h"

namespace bbn::tool {

namespace {

// Turns a text file of slot names into a SlotLabels and formats single entries for output.
// read_labels_file opens and closes the file, read_labels_stream takes it line by line, fields_of
// splits a line and SlotLabels::set stores the result. Errors travel back as message strings, ""
// meaning success, and the caller's labels are replaced only once the whole stream has been read
// without one.
constexpr std::size_t max_labels_line = 4096;

// The text from the first '#' on is cut before splitting: "7 d(p,g)3He # x" yields "7" and
// "d(p,g)3He", and a line with just a comment yields no fields. Carriage return is a blank, so
// CRLF line ends do not stick to the last field.
std::vector<std::string> fields_of(std::string_view line) {
    line = line.substr(0, line.find('#'));
    constexpr std::string_view blanks = " \t\n\v\f\r";
    std::vector<std::string> fields;
    for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;) {
        const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        fields.emplace_back(line.substr(at, end - at));
        at = line.find_first_not_of(blanks, end);
    }
    return fields;
}

}  // namespace

// An empty label marks a free entry, so a repeated slot is refused and keeps its first name. The
// index is not checked here: callers must pass 0 to RATE_SLOTS - 1.
std::string SlotLabels::set(int slot, const std::string &label, const std::string &unit) {
    SlotLabel &entry = labels_[static_cast<std::size_t>(slot)];
    if (!entry.label.empty()) return "slot " + std::to_string(slot) + " named twice";
    entry = {label, unit};
    ++count_;
    return std::string();
}

std::string slot_label_text(const SlotLabels &labels, int slot) {
    if (labels.empty()) return std::string();
    const SlotLabel &entry = labels[slot];
    if (entry.unit.empty()) return entry.label;
    return entry.label + " [" + entry.unit + "]";
}

std::string read_labels_stream(std::FILE *in, const std::string &path, SlotLabels *labels) {
    const std::string where = "labels file '" + echoed(path, std::string::npos) + "' line ";
    SlotLabels read;
    std::string line;
    std::size_t number = 0;
    for (int got; (got = read_line(in, max_labels_line, &line)) != 0;) {
        ++number;
        const std::string at = where + std::to_string(number);
        if (got < 0) {
            // A negative result can be a read error as well as an overlong line; the error is
            // reported with errno after the loop.
            if (std::ferror(in)) break;
            return at + ": longer than " + std::to_string(max_labels_line) + " bytes";
        }
        const std::vector<std::string> fields = fields_of(line);
        if (fields.empty()) continue;
        int slot = 0;
        if (fields.size() < 2 || fields.size() > 3 || !parse_int(fields[0], &slot) || slot < 1 ||
            slot > RATE_SLOTS - 1) {
            return at + ": wants 'SLOT LABEL [UNIT]' (slots 1 to 100), not '" + echoed(line) + "'";
        }
        std::string problem = read.set(slot, fields[1], fields.size() == 3 ? fields[2] : "");
        if (!problem.empty()) return at + ": " + problem;
    }
    if (std::ferror(in)) {
        return "cannot read the labels file '" + echoed(path, std::string::npos) +
               "': " + std::strerror(errno);
    }
    *labels = read;
    return std::string();
}

std::string read_labels_file(const std::string &path, SlotLabels *labels) {
    std::FILE *in = std::fopen(path.c_str(), "r");
    if (in == nullptr) {
        return "cannot open the labels file '" + echoed(path, std::string::npos) +
               "': " + std::strerror(errno);
    }
    // The message is complete before fclose, which may change errno.
    const std::string problem = read_labels_stream(in, path, labels);
    std::fclose(in);
    return problem;
}

}  // namespace bbn::tool
