// SPDX-License-Identifier: BSD-3-Clause
// The bundled table's place, and the library's table without fatal exits.
#include "table_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "options.h"
#include "q_file.h"

#include "bbnrates/cosmo.h"

namespace bbn::tool {

namespace {

// Room for one diagnostic line of the library (a file name included).
constexpr int message_room = 4096;

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool readable(const std::string &path) { return access(path.c_str(), R_OK) == 0; }

// A bare name lies in "."; a file directly under the root gives "", which still makes a valid path
// once "/..." is appended.
std::string folder_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string executable_path() {
    char buffer[4096];
    // readlink writes no terminating NUL, so the string is built from the returned length. A
    // failure returns -1 and gives "", which makes bundled_table_path skip the installed place.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::string bundled_table_path(const char *data_dir, const std::string &executable,
                               const char *file) {
    if (data_dir != nullptr && *data_dir != '\0') return std::string(data_dir) + "/" + file;
    if (!executable.empty()) {
        // For /usr/bin/bbnrates this is /usr/bin/../share/bbnrates/ and the file name.
        const std::string installed = folder_of(executable) + "/../share/bbnrates/" + file;
        if (readable(installed)) return installed;
    }
    // The last resort is returned without a check, so callers must be ready for a path that does
    // not open.
    return std::string(BBNRATES_SOURCE_DATA_DIR) + "/" + file;
}

std::string bundled_table_path(const char *file) {
    return bundled_table_path(std::getenv("BBNRATES_DATA_DIR"), executable_path(), file);
}

const char *bundled_table_file(const std::string &name) {
    // Exactly these words name the bundled tables; every other text is a
    // path, so "./precise" is a file of that name.
    if (name == "standard") return bundled_table_name;
    if (name == "precise") return "precise_history.txt";
    return nullptr;
}

std::string chosen_table(const Arguments &arguments, std::string *path) {
    const char *file = bundled_table_name;
    std::string given = arguments.positionals.empty() ? "" : arguments.positionals.front();
    for (const auto &[name, value] : arguments.options) {
        if (name != "--history") continue;
        if (!arguments.positionals.empty()) return "give either a table FILE or --history";
        if (value.empty()) return "--history wants standard, precise or the path of a table";
        // The name becomes null only for a value that is then stored in `given`, and that value is
        // not empty, so bundled_table_path below is never handed a null name.
        file = bundled_table_file(value);
        if (file != nullptr) continue;
        struct stat status {};
        // Only a path that does not exist is refused here, which answers a misspelt "precise" with
        // the list of choices; other stat failures are left to the loading of the table.
        if (stat(value.c_str(), &status) != 0 && errno == ENOENT) {
            return "--history wants standard, precise or the path of a table; there is no file '" +
                   echoed(value) + "'";
        }
        given = value;
    }
    *path = given.empty() ? bundled_table_path(file) : given;
    return std::string();
}

// Compares the row count with the newlines. Two rows followed by "abc" without a newline hold 2
// newlines: with `rows` at 2 the "abc" was left out, while 3 would mean that the last line was
// read as a row.
bool last_line_ignored(const std::string &path, int rows) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    std::FILE *in = std::fopen(path.c_str(), "r");
    if (in == nullptr) return false;
    // Most tables end in a newline: their last byte tells, and no more is read.
    bool ended = std::fseek(in, -1, SEEK_END) != 0 || std::fgetc(in) == '\n';
    long long newlines = 0;
    bool text_after_the_last = false;
    // In an empty file the seek to one byte before the end fails, so it counts as ended and the
    // scan is skipped.
    if (!ended && std::fseek(in, 0, SEEK_SET) == 0) {
        char block[16384];
        std::size_t size;
        while ((size = std::fread(block, 1, sizeof block, in)) > 0) {
            const char *end = block + size, *after = block;
            for (const char *p = block; p != end; ++p) {
                if (*p == '\n') {
                    ++newlines;
                    after = p + 1;
                    text_after_the_last = false;
                }
            }
            // The flag carries over from block to block: a newline clears it and text after the
            // block's last newline sets it, so a last line that spans several blocks is judged as
            // a whole.
            text_after_the_last =
                text_after_the_last || std::any_of(after, end, [](char c) { return !is_blank(c); });
        }
    }
    std::fclose(in);
    return text_after_the_last && newlines == rows;
}

int load_table(const std::string &path, Streams streams, const char *command) {
    char message[message_room];
    if (load_cosmo_data_checked(path.c_str(), message, message_room) != 0) {
        library_error(command, streams, message, exit_table);
        const std::string hint = table_row_hint(path);
        if (!hint.empty()) std::fprintf(streams.err, "bbnrates %s: %s\n", command, hint.c_str());
        return exit_table;
    }
    // Copied before free_cosmo_data, since the message after it still needs the count.
    const int rows = COSMO_ROWS;
    const bool ignored = last_line_ignored(path, rows);
    if (rows >= 2) {
        if (ignored) {
            std::fprintf(streams.err,
                         "bbnrates %s: warning: the last line of the table '%s' has no newline "
                         "and is not a row of six numbers: it is ignored\n",
                         command, echoed(path, std::string::npos).c_str());
        }
        return exit_ok;
    }
    // The short table is released before the failure is returned, so the caller is not left with a
    // loaded table of fewer than two rows.
    free_cosmo_data();
    std::fprintf(streams.err, "bbnrates %s: %s\n", command,
                 short_table_cause(path, rows, ignored).c_str());
    return exit_table;
}

std::string table_row_hint(const std::string &path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::string();
    std::FILE *in = std::fopen(path.c_str(), "r");
    if (in == nullptr) return std::string();
    std::string hint, line;
    std::size_t number = 0;
    constexpr std::size_t longest_line = 65536;
    // Ends at the first hint, at the end of the file or at a negative result of read_line, so the
    // hint can stay empty although the library refused the file.
    for (int got; hint.empty() && (got = read_line(in, longest_line, &line)) > 0;) {
        ++number;
        const std::string shown =
            "'" + echoed(line.size() > 40 ? line.substr(0, 40) + "..." : line) + "'";
        const std::string at = "line " + std::to_string(number) + ", " + shown;
        const std::size_t first = line.find_first_not_of(" \t\r\v\f");
        // Tested before the numbers, because a '#' line would otherwise get the general message
        // about six numbers.
        if (first != std::string::npos && line[first] == '#') {
            hint = at + ", is a comment: the table has no comments or header lines";
            break;
        }
        int numbers = 0;
        char *rest = nullptr;
        // The loader's own reading: the first six numbers of the line.
        for (const char *at_field = line.c_str(); numbers < 6; at_field = rest, ++numbers) {
            // strtod skips leading white space and sets `rest` back to its start when it finds no
            // number. "1 2 x" stops with `numbers` at 2 and gets a hint; "1 2 3 4 5 6 7" reaches 6
            // and passes, as the text after the sixth number is not looked at.
            std::strtod(at_field, &rest);
            if (rest == at_field) break;
        }
        if (numbers == 6) continue;
        hint = at + (first == std::string::npos
                         ? ", is blank: every line of the table is a row of six numbers"
                         : ", does not begin with six numbers: every line of the table is a "
                           "row of six numbers");
    }
    std::fclose(in);
    return hint;
}

// The causes are tried in order and the first that fits is reported, so each later test may rely
// on the earlier ones having failed.
std::string short_table_cause(const std::string &path, int rows, bool last_line_ignored) {
    // The first bytes tell a file without newlines from one with carriage
    // returns for line ends; the library has counted the newlines.
    constexpr std::size_t looked_at = 65536;
    std::string start(looked_at, '\0');
    std::size_t size = 0;
    const std::string table = "the table '" + echoed(path, std::string::npos) + "'";
    const std::string rows_read = rows == 0 ? " has no complete row" : " has only one complete row";
    // Only a regular file can be read again for a look (a pipe is drained).
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return table + rows_read;
    if (std::FILE *in = std::fopen(path.c_str(), "r")) {
        size = std::fread(&start[0], 1, looked_at, in);
        std::fclose(in);
    }
    // Cutting the buffer to the bytes read drops its zero filling, which the search for NUL bytes
    // below would otherwise find.
    start.resize(size);
    if (size == 0) return table + " is empty";
    // A NUL byte is in no text: the carriage returns of such a file are no
    // line ends.
    if (start.find('\0') != std::string::npos) {
        return table + rows_read + ": it holds NUL bytes, so it is not a text table";
    }
    // Lines ended by a carriage return alone are one line, at most one row.
    if (start.find('\n') == std::string::npos && start.find('\r') != std::string::npos) {
        return table + rows_read +
               ": its lines end in a carriage return alone, and every row must end in a newline";
    }
    if (rows == 0) {
        return table + rows_read +
               ": its one line does not end in a newline and is not a row of six numbers";
    }
    return table + rows_read + " (at least two are needed)" +
           (last_line_ignored
                ? ", and its last line does not end in a newline and is not a row of six numbers"
                : "");
}

// *message is written only when the library refuses; on success it keeps its old content.
bool interpolate(int xcol, int ycol, double x, double *y, std::string *message) {
    char text[message_room];
    if (interp_cosmo_data_checked(xcol, ycol, x, y, text, message_room) == 0) return true;
    *message = text;
    return false;
}

}  // namespace bbn::tool
