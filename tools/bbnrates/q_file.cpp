// SPDX-License-Identifier: BSD-3-Clause
// The q-file reader.
#include "q_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "options.h"
#include "output.h"

namespace bbn::tool {

namespace {

// A line without its comment, split at blanks.
std::vector<std::string_view> fields_of(std::string_view line) {
    // Without a '#', find gives npos and substr keeps the whole line. The fields are views into
    // the caller's text and last only as long as it stays unchanged.
    line = line.substr(0, line.find('#'));
    constexpr std::string_view blanks = " \t\n\v\f\r";
    std::vector<std::string_view> fields;
    for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;) {
        // The last field may have no blank after it; npos is then cut to the end of the line.
        const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(blanks, end);
    }
    return fields;
}

// A descriptor read by a stream that waits at most wait_ms for each block.
struct WaitingReader {
    int fd;
    int wait_ms;
    bool timed_out = false;
};

// Read function for fopencookie: returns the bytes read, 0 at the end of the data, or -1 on an
// error or a timeout.
extern "C" ssize_t read_waiting(void *cookie, char *buffer, std::size_t size) {
    auto *reader = static_cast<WaitingReader *>(cookie);
    for (;;) {
        pollfd ready = {reader->fd, POLLIN, 0};
        const int events = poll(&ready, 1, reader->wait_ms);
        if (events == 0) {  // read_q_file tells of the wait, not of errno
            reader->timed_out = true;
            return -1;
        }
        if (events < 0 && errno != EINTR) return -1;
        // A signal interrupted the wait, which starts again with the full wait_ms.
        if (events < 0) continue;
        const ssize_t got = read(reader->fd, buffer, size);
        // The descriptor does not block, so read can still find nothing after poll; that goes back
        // to waiting.
        if (got >= 0 || (errno != EAGAIN && errno != EINTR)) return got;
    }
}

}  // namespace

// Returns 1 for a line, 0 at the end and -1 for a line over the limit or a read error, which the
// caller tells apart with ferror.
int read_line(std::FILE *in, std::size_t limit, std::string *line) {
    line->clear();
    for (int c; (c = std::getc(in)) != EOF;) {
        if (c == '\n') return 1;
        // Tested before the character is added, so a line of exactly `limit` bytes passes. An
        // overlong one leaves its beginning in *line for the message.
        if (line->size() == limit) return -1;
        line->push_back(static_cast<char>(c));
    }
    if (std::ferror(in)) return -1;
    // A last line without a newline still counts; an empty line that has one was returned above.
    return line->empty() ? 0 : 1;
}

std::string read_q_stream(std::FILE *in, const std::string &path, QValues *q) {
    const std::string where = "q file '" + echoed(path, std::string::npos) + "' line ";
    // Values gather here and reach *q only once the whole stream has passed, so a failure leaves
    // *q alone.
    QValues read{};
    std::array<bool, RATE_SLOTS> given{};
    std::size_t pairs = 0, singles = 0, number = 0, bytes = 0;
    std::string line;
    for (int got; (got = read_line(in, max_q_line, &line)) != 0;) {
        ++number;
        const std::string at = where + std::to_string(number);
        if (got < 0) {
            // A read error is not an overlong line; it gets its own message after the loop.
            if (std::ferror(in)) break;
            return at + ": longer than " + std::to_string(max_q_line) +
                   " bytes (is it a q file?), starting '" + echoed(line) + "'";
        }
        // The 1 stands for the newline. Blank and comment lines count too, so input made only of
        // them also meets the limit.
        bytes += line.size() + 1;
        if (bytes > max_q_file) {
            return at + ": more than " + std::to_string(max_q_file) +
                   " bytes in all (is it a q file?)";
        }
        const std::vector<std::string_view> fields = fields_of(line);
        if (fields.empty()) continue;
        // A single value takes the next slot, the first one slot 1. On a 'SLOT Q' line parse_int
        // replaces this.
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
        // Tested after counting, so the first line of the other kind is the one reported.
        if (pairs > 0 && singles > 0) return at + ": mixes single q values and 'SLOT Q' lines";
        // Only single values can get here past the last slot, as pairs were checked above. This
        // must come before `slot` is used as an index.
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

std::string read_q_file(const std::string &path, QValues *q, int wait_ms) {
    // Opening does not wait (a FIFO without a writer would hold it); the
    // reads wait at most wait_ms each.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return "cannot open the q file '" + echoed(path, std::string::npos) +
               "': " + std::strerror(errno);
    }
    // The stream keeps a pointer to `reader`, which therefore has to outlive it.
    WaitingReader reader{fd, wait_ms};
    // With no close function given, fclose leaves the descriptor open, so it is closed separately
    // below.
    std::FILE *in = fopencookie(&reader, "r", {read_waiting, nullptr, nullptr, nullptr});
    if (in == nullptr) {
        // Saved first because close may change errno.
        const int error = errno;
        close(fd);
        return "cannot read the q file '" + echoed(path, std::string::npos) +
               "': " + std::strerror(error);
    }
    std::string problem = read_q_stream(in, path, q);
    std::fclose(in);
    close(fd);
    // A timeout reaches read_q_stream as a plain read error, whose errno says nothing of the wait,
    // so its message is replaced. A wait_ms of 2500 is shown as 2.5 s.
    if (reader.timed_out) {
        problem = "no data from the q file '" + echoed(path, std::string::npos) + "' for " +
                  format_number(wait_ms / 1000.0, 0) + " s (a FIFO that nothing writes to?)";
    }
    return problem;
}

}  // namespace bbn::tool
