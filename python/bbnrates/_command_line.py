# SPDX-License-Identifier: BSD-3-Clause
"""What the package's command-line modules (``python3 -m bbnrates.scan``,
``python3 -m bbnrates.plot``) share with the ``bbnrates`` tool: its exit
statuses, its way of showing the user's input in a message, and its one line
for an output that cannot be written."""

from __future__ import annotations

import argparse
import os
import sys

# The tool's exit statuses.
EXIT_OUTPUT = 1  # the output cannot be written, or memory ran out
EXIT_USAGE = 2  # a bad option or value
EXIT_TABLE = 3  # the table file cannot be loaded
EXIT_VALUE = 4  # the library refuses a value (one outside the table)

ECHO_LIMIT = 80  # characters of an option or argument shown in a message


def echoed(text, limit=None) -> str:
    """A piece of the user's input as a message shows it, byte for byte as
    the tool shows it: every byte that is not printable ASCII (control
    characters, DEL, each byte of a non-ASCII character) as \\xHH, cut off
    with "..." where it would grow past `limit` characters (None: never),
    so that a newline or an escape sequence never reaches the terminal."""
    data = os.fsencode(text) if isinstance(text, str) else bytes(text)
    shown = []
    size = 0
    for byte in data:
        piece = chr(byte) if 0x20 <= byte < 0x7F else f"\\x{byte:02x}"
        if limit is not None and size + len(piece) > limit:
            return "".join(shown) + "..."
        shown.append(piece)
        size += len(piece)
    return "".join(shown)


class ArgumentParser(argparse.ArgumentParser):
    """argparse's parser whose messages show the arguments as the tool's
    do: escaped, and an option or argument cut at ECHO_LIMIT characters."""

    _arguments = ()

    def parse_args(self, args=None, namespace=None):
        self._arguments = list(sys.argv[1:] if args is None else args)
        return super().parse_args(args, namespace)

    def error(self, message):
        # the longest first, so that no shorter argument inside one is
        # replaced on its own; the quoted form first, as argparse quotes values
        for argument in sorted(set(self._arguments), key=len, reverse=True):
            shown = echoed(argument, ECHO_LIMIT)
            if argument and shown != argument:
                message = message.replace(repr(argument), f"'{shown}'")
                message = message.replace(argument, shown)
        self.print_usage(sys.stderr)
        self.exit(EXIT_USAGE, f"{self.prog}: error: {echoed(message)}\n")


def failure(program: str, error: BaseException, status: int) -> int:
    """One line on standard error, the reason escaped (a line of its own for
    each of an error's ``message_lines``, as a refused table's second line
    naming the row); returns `status`."""
    for line in getattr(error, "message_lines", (str(error),)):
        sys.stderr.write(f"{program}: {echoed(line)}\n")
    return status


def write_output(program: str, text: str) -> int:
    """Writes text on standard output and flushes it: 0, or the tool's line
    for an output that cannot be written (closed, or a full device) and
    EXIT_OUTPUT.  What could not be written is dropped, so the interpreter's
    own flush at exit finds nothing to complain of."""
    try:
        if sys.stdout is None:  # started with its standard output closed
            raise OSError("no standard output")
        sys.stdout.write(text)
        sys.stdout.flush()
        return 0
    except (OSError, ValueError):
        _drop_standard_output()
        sys.stderr.write(f"{program}: cannot write the output\n")
        return EXIT_OUTPUT


def _drop_standard_output() -> None:
    if sys.stdout is None:
        return
    try:
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, sys.stdout.fileno())
        os.close(null)
    except (OSError, ValueError):
        pass
    sys.stdout = None
