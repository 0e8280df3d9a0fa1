// SPDX-License-Identifier: BSD-3-Clause
// A piece of the user's input as a message shows it: bytes that are not
// printable ASCII (control characters, DEL, and every byte of a non-ASCII
// character) as \xHH, cut off with "..." where it would grow past `limit`
// characters.  Shared by the tool's messages and the history generator's, so
// a file name with a newline or an escape sequence never reaches the
// terminal as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bbn::tool {

constexpr std::size_t echo_limit = 80;

inline std::string echoed(std::string_view text, std::size_t limit = echo_limit) {
    std::string shown;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        constexpr char hex[] = "0123456789abcdef";
        const std::string piece = c >= 0x20 && c < 0x7f
                                      ? std::string(1, static_cast<char>(c))
                                      : std::string{'\\', 'x', hex[c >> 4], hex[c & 15]};
        if (shown.size() + piece.size() > limit) break;
        shown += piece;
    }
    if (i < text.size()) shown += "...";
    return shown;
}

}  // namespace bbn::tool
