// SPDX-License-Identifier: BSD-3-Clause
// The bbnrates command-line tool: shared pieces of its commands.
//
// Every command takes its own arguments (after the command's name), writes
// its results on `out` and its diagnostics on `err`, and returns the exit
// status:
//   0  done
//   1  the output cannot be written, or memory ran out ("bbnrates: out of
//      memory"; what was written before may be cut anywhere)
//   2  a bad option or value: one line, then one line pointing to the
//      command's --help, on `err`
//   3  the table file cannot be loaded: "bbnrates <command>: " and the
//      library's reason (library_error) on `err`
//   4  the library refuses a value (a time or temperature outside the table):
//      the same, or the command's own line
#pragma once

#include <cstdio>
#include <string>

namespace bbn::tool {

constexpr int exit_ok = 0;
constexpr int exit_output = 1;
constexpr int exit_usage = 2;
constexpr int exit_table = 3;
constexpr int exit_value = 4;

struct Streams {
    std::FILE *out;
    std::FILE *err;
};

// A command of the tool: its name after "bbnrates", a one-line summary for
// the tool's own usage, its usage text (null for a command that prints its
// own), and the function that runs it.
struct Command {
    const char *name;
    const char *summary;
    const char *usage;
    int (*run)(const Command &command, int argc, const char *const *argv, Streams streams);
};

// "bbnrates <name>: <message>", then "Try 'bbnrates <name> --help' for the
// options.", on `err`; returns 2.
int usage_error(const Command &command, Streams streams, const std::string &message);

// The reason a diagnostic line of the library gives, as the tool's own
// messages put it: the library's ERROR prefix, the line's end and a final
// period dropped, the first letter of a leading word in lower case, and
// every byte that is not printable ASCII (of a file name, say) shown as
// echoed() shows it:
//   "ERROR  : Could not open file 'a\nb': No such file or directory.\n"
//   -> "could not open file 'a\x0ab': No such file or directory"
std::string library_reason(const std::string &message);

// "bbnrates <command>: <library_reason(message)>" on `err`; returns `status`.
int library_error(const char *command, Streams streams, const std::string &message, int status);

// "bbnrates <command>: warning: some of the numbers printed are not finite
// (inf or nan)" on `err` when `not_finite`, after a table that holds them.
void warn_if_not_finite(const char *command, Streams streams, bool not_finite);

// The command's usage on `out`; returns 0.
int show_usage(const Command &command, Streams streams);

// The usage texts of the commands, shown by --help and after a bad option.
extern const char rates_usage[];
extern const char history_usage[];
extern const char np_integral_usage[];
extern const char freezeout_usage[];

int rates_command(const Command &command, int argc, const char *const *argv, Streams streams);
int history_command(const Command &command, int argc, const char *const *argv, Streams streams);
int np_integral_command(const Command &command, int argc, const char *const *argv, Streams streams);
int freezeout_command(const Command &command, int argc, const char *const *argv, Streams streams);
int generate_history_tool_command(const Command &command, int argc, const char *const *argv,
                                  Streams streams);

// The whole tool: `argv` holds the arguments after the program's name.
// Numbers are read and written in the C locale's notation, on this thread
// only (its locale is set back on return); an allocation that fails ends
// the command with status 1 and one line.
int run_tool(int argc, const char *const *argv, Streams streams);

// The program: run_tool on the standard streams.  A file-size limit makes a
// write fail instead of ending the process (SIGXFSZ is ignored), so that a
// table cut short is never left in place of the old one.
int tool_main(int argc, char **argv);

}  // namespace bbn::tool
