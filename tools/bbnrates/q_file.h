// SPDX-License-Identifier: BSD-3-Clause
// The q files of `bbnrates rates --q`: a deviate q per rate slot.
//
// One q a line for slots 1, 2, 3, ... in turn, or lines "SLOT Q"; '#' starts
// a comment; blank lines are skipped; a slot not given has q = 0.  Numbers
// are read in the C locale's notation whatever the locale.  A line is at most
// max_q_line bytes long, its newline not counted: a longer one (a file that
// is not a q file, such as /dev/zero) is refused when that many bytes have
// been read, without reading on; so is a file of more than max_q_file bytes
// in all (an endless stream of comments or blank lines).  A q file may be a
// pipe or FIFO (`--q <(program)`): the reader waits for its data, but at
// most q_file_wait_ms at a time (a FIFO that no program opens for writing
// is refused after that long).
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "bbnrates/util.h"

namespace bbn::tool {

using QValues = std::array<double, RATE_SLOTS>;  // indexed by slot; q[0] unused

constexpr std::size_t max_q_line = 4096;
constexpr std::size_t max_q_file = 1 << 20;
constexpr int q_file_wait_ms = 30000;

// Reads the q file at `path`, waiting at most wait_ms for each block of it;
// "" with *q set, or the one-line message (naming the file and the line,
// the line's text shown as echoed() shows it).
std::string read_q_file(const std::string &path, QValues *q, int wait_ms = q_file_wait_ms);

// The same for an open stream, read to its end; `path` names it in messages.
std::string read_q_stream(std::FILE *in, const std::string &path, QValues *q);

// The next line of `in` into *line, without its newline, at most `limit`
// bytes.  Returns 1 for a line, 0 at the end of the stream, -1 for a line
// longer than `limit` (*line then holds its first `limit` bytes) or a read
// error (ferror(in) tells which).
int read_line(std::FILE *in, std::size_t limit, std::string *line);

}  // namespace bbn::tool
