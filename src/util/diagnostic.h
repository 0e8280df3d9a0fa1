// SPDX-License-Identifier: BSD-3-Clause
// Failures and their one-line diagnostics.
//
// A function that can fail reports to its caller: it returns a status (0, or
// the exit code of the failure) and fills a Diagnostic with the message.  Only
// the C entry points turn a failure into print-and-exit, through die().  Every
// message format begins with "%s " and receives the current ERROR text, read
// at the moment the message is made.
#pragma once

#include <cstddef>
#include <cstdio>

#include "bbnrates/util.h"

namespace bbn {

struct Diagnostic {
    int code = 0;
    char text[8192];  // written by report()
};

// Fills `d` (when not null) with code and message; returns code.
template <class... Args>
int report(Diagnostic *d, int code, const char *format, Args... args) {
    if (d != nullptr) {
        d->code = code;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        const int n = std::snprintf(d->text, sizeof d->text, format, ERROR, args...);
#pragma GCC diagnostic pop
        // A cut message (or a failed one, n < 0, which the cast makes huge)
        // still ends its line.
        if (static_cast<std::size_t>(n) >= sizeof d->text) d->text[sizeof d->text - 2] = '\n';
    }
    return code;
}

// Copies the message of a failure (or an empty text for status 0) into a
// caller's buffer of `size` bytes, cut to fit and always terminated; nothing
// is written when the buffer is null or empty.  Returns the status.
inline int copy_message(int status, const Diagnostic &d, char *buffer, int size) {
    if (buffer != nullptr && size > 0) {
        std::size_t n = 0;
        if (status != 0) {
            // report() always ends d.text within its bytes
            while (n + 1 < static_cast<std::size_t>(size) && d.text[n] != '\0') {
                buffer[n] = d.text[n];
                ++n;
            }
        }
        buffer[n] = '\0';
    }
    return status;
}

// Writes the message to standard error and ends the process with its code.
[[noreturn]] void die(const Diagnostic &d);

}  // namespace bbn
