// SPDX-License-Identifier: BSD-3-Clause
// Writing the generated table to the file the user names (--output FILE).
//
// What FILE names decides how it is written:
//   - one of this process's open descriptors (/dev/stdout, /dev/stderr,
//     /dev/fd/N, /proc/self/fd/N, or a symbolic link to one of them): the
//     table goes to that descriptor as it is, at its offset and with its
//     flags, so `--output /dev/stdout >> log` appends to the log, and a
//     descriptor open for reading only (or not open) is refused and
//     nothing is changed;
//   - an existing file that is not a regular one (a FIFO, a character
//     device, a socket): opened for writing as it is, without truncation;
//   - a regular file, or a name where none exists yet: the table goes to a
//     new temporary file in the same folder, which is renamed over the
//     file's name only when the whole table is written, so a failure part
//     way (a full disk, a file-size limit, a signal) leaves the old file as
//     it was and no temporary behind.  The new file gets the old one's
//     permission bits and owner.  Through a symbolic link, dangling or not,
//     the file the link points to is replaced (or made) and the link stays;
//     links that lead round in a loop fail (ELOOP) and change nothing.  The
//     temporary name is "." FILE ".tmp-" PID "-" N beside the file, FILE cut
//     short where a longer one would pass NAME_MAX.
//     Three cases are written in place instead, truncated and rewritten,
//     with a note on `err` that the write is not atomic there: a file with
//     other hard links (a new file would leave them with the old table), a
//     file whose folder admits no new file while the file itself is
//     writable, and a file whose owner a new file cannot be given.  ACLs and
//     extended attributes of a replaced file are not carried over.
// While the temporary file exists, SIGINT, SIGTERM, SIGHUP and SIGQUIT
// (those not ignored) remove it and then end the process by the same
// signal.
#pragma once

#include <cstdio>
#include <functional>

namespace bbn::history {

// Writes with `content` (false on a write error, errno telling why) to the
// file at `path`, as described above.  Returns 0, or 1 after one line on
// `err` ("<program>: cannot open '<path>' for writing: <reason>" or
// "<program>: cannot write the table to '<path>': <reason>").
int write_output(const char *program, const char *path, std::FILE *err,
                 const std::function<bool(std::FILE *)> &content);

}  // namespace bbn::history
