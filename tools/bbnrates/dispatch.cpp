// SPDX-License-Identifier: BSD-3-Clause
// The tool's commands, its own usage, and the choice of command.
#include <locale.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "bbnrates/util.h"
#include "history.h"
#include "options.h"
#include "tool.h"

namespace bbn::tool {

namespace {

// Finds a command by name in a fixed table and runs it on the arguments after the name, or answers
// help, --version and unknown names itself. tool_main serves a process and run_tool a host with
// its own streams; both lead to run_command, which passes a command's status through check_output
// so that lost output is not reported as success. The commands share the error, warning and usage
// printers defined here.
constexpr const char *program = "bbnrates";

// generate-history has a null usage because its runner hands all arguments, --help included, to
// the history code. show_usage would pass that null to fputs, so it must not be called for this
// row.
constexpr std::array<Command, 5> commands = {{
    {"rates", "rates of slots 1-100 at temperatures", rates_usage, rates_command},
    {"history", "the thermal history at times or temperatures", history_usage, history_command},
    {"np-integral", "a neutron-proton process integrated over the lepton energy", np_integral_usage,
     np_integral_command},
    {"freezeout", "the neutron fraction and Y_p, or a Monte Carlo of Y_p", freezeout_usage,
     freezeout_command},
    {"generate-history", "writes the thermal history of the standard hot big bang", nullptr,
     generate_history_tool_command},
}};

void print_tool_usage(std::FILE *to) {
    std::fprintf(to, "usage: %s COMMAND [ARGUMENTS]\n", program);
    std::fputs("Reaction rates and thermal history for big-bang nucleosynthesis.\n", to);
    for (const Command &command : commands) {
        // The longest name, generate-history, has 16 characters; a name of more than 17 would push
        // its summary out of the column.
        std::fprintf(to, "  %-17s %s\n", command.name, command.summary);
    }
    std::fputs(
        "'bbnrates COMMAND --help' or 'bbnrates help COMMAND' shows the options of a\n"
        "command, 'bbnrates --version' the version.\n"
        "Exit status: 0 done, 1 output not written (or out of memory), 2 bad option or\n"
        "value, 3 table file not loaded, 4 value refused by the library (outside the\n"
        "table).\n",
        to);
}

int tool_usage_error(Streams streams, const std::string &message) {
    std::fprintf(streams.err, "%s: %s\nTry '%s --help' for the commands.\n", program,
                 message.c_str(), program);
    return exit_usage;
}

const Command *find_command(const char *name) {
    for (const Command &command : commands) {
        if (std::strcmp(command.name, name) == 0) return &command;
    }
    return nullptr;
}

// A command that printed its results must also have got them out.
int check_output(int status, Streams streams) {
    // A command that failed keeps its own status, even if the output failed too.
    if (status != exit_ok) return status;
    // Buffered text may fail only when it is flushed, for instance on a full disk; ferror also
    // catches a write that failed earlier.
    if (std::fflush(streams.out) == 0 && !std::ferror(streams.out)) return exit_ok;
    std::fprintf(streams.err, "%s: cannot write the output\n", program);
    return exit_output;
}

}  // namespace

int usage_error(const Command &command, Streams streams, const std::string &message) {
    std::fprintf(streams.err, "%s %s: %s\nTry '%s %s --help' for the options.\n", program,
                 command.name, message.c_str(), program, command.name);
    return exit_usage;
}

// Turns a library message into the tail of a one-line error: prefix, final newlines and full stops
// go, and a capitalised first word is lowered. "ERROR  : Unknown n <--> p beta reaction type.\n"
// becomes "unknown n <--> p beta reaction type" before it goes through echoed.
std::string library_reason(const std::string &message) {
    std::string reason = message;
    // The host can replace ERROR, so its length is measured on each call, and a null or empty
    // prefix removes nothing.
    const std::size_t prefix = ERROR == nullptr ? 0 : std::strlen(ERROR);
    if (prefix > 0 && reason.compare(0, prefix, ERROR) == 0) {
        reason.erase(0, reason.size() > prefix && reason[prefix] == ' ' ? prefix + 1 : prefix);
    }
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '.')) reason.pop_back();
    // A capital, then small letters to the word's end: "Could", not "NaN".
    const std::size_t word = std::min(reason.find(' '), reason.size());
    // word is 0 for an empty reason, so the test on its length must come first: it keeps reason[0]
    // and begin() + 1 from being used on an empty string.
    const bool capitalised = word > 1 && reason[0] >= 'A' && reason[0] <= 'Z' &&
                             std::all_of(reason.begin() + 1, reason.begin() + word,
                                         [](char c) { return c >= 'a' && c <= 'z'; });
    if (capitalised) reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return echoed(reason, std::string::npos);
}

int library_error(const char *command, Streams streams, const std::string &message, int status) {
    std::fprintf(streams.err, "%s %s: %s\n", program, command, library_reason(message).c_str());
    return status;
}

void warn_if_not_finite(const char *command, Streams streams, bool not_finite) {
    if (!not_finite) return;
    std::fprintf(streams.err,
                 "%s %s: warning: some of the numbers printed are not finite (inf or nan)\n",
                 program, command);
}

int show_usage(const Command &command, Streams streams) {
    std::fputs(command.usage, streams.out);
    return exit_ok;
}

int generate_history_tool_command(const Command &command, int argc, const char *const *argv,
                                  Streams streams) {
    const std::string name = std::string(program) + " " + command.name;
    return history::generate_history_command(name.c_str(), argc, argv, streams.out, streams.err);
}

namespace {

// argv starts at the command, without the program name, so argv[0] may be read only once argc is
// known not to be 0.
int run_command(int argc, const char *const *argv, Streams streams) {
    if (argc == 0) return tool_usage_error(streams, "missing command");
    const std::string first = argv[0];
    // --help and -h answer whatever follows them, while help with one more word goes on to that
    // command's usage.
    if (first == "--help" || first == "-h" || (first == "help" && argc == 1)) {
        print_tool_usage(streams.out);
        return check_output(exit_ok, streams);
    }
    if (first == "--version") {
        if (argc > 1) return tool_usage_error(streams, "--version takes no arguments");
        std::fprintf(streams.out, "%s %s\n", program, BBNRATES_VERSION);
        return check_output(exit_ok, streams);
    }
    const bool help = first == "help";
    if (help && argc > 2) return tool_usage_error(streams, "help takes one command");
    // With help, argc is exactly 2 here: 1 was answered above and more was refused, so argv[1]
    // exists.
    const char *name = argv[help ? 1 : 0];
    const Command *command = find_command(name);
    if (command == nullptr) {
        const bool option = !help && first.rfind('-', 0) == 0;
        return tool_usage_error(
            streams, (option ? "unknown option '" : "unknown command '") + echoed(name) + "'");
    }
    if (help) {
        // help COMMAND runs the command as if it had been given --help, so both forms share one
        // path.
        const char *const help_argv[] = {"--help"};
        return check_output(command->run(*command, 1, help_argv, streams), streams);
    }
    return check_output(command->run(*command, argc - 1, argv + 1, streams), streams);
}

// The tool reads and writes numbers in the C locale's notation on this
// thread, whatever locale a host that runs it has set; the thread's own
// locale is restored afterwards.
class CNumbersOnThisThread {
  public:
    // uselocale switches the calling thread only. If newlocale fails, both members are null, the
    // thread keeps its locale and the destructor does nothing.
    CNumbersOnThisThread()
        : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))),
          previous_(c_ == nullptr ? nullptr : uselocale(c_)) {}
    ~CNumbersOnThisThread() {
        if (c_ == nullptr) return;
        // The old locale goes back first, because a locale must not be freed while the thread
        // still uses it.
        uselocale(previous_);
        freelocale(c_);
    }
    // A copy would restore and free the same locale a second time.
    CNumbersOnThisThread(const CNumbersOnThisThread &) = delete;
    CNumbersOnThisThread &operator=(const CNumbersOnThisThread &) = delete;

  private:
    // Must stay declared before previous_, whose initializer reads it.
    locale_t c_;
    locale_t previous_;
};

}  // namespace

int run_tool(int argc, const char *const *argv, Streams streams) {
    // Declared outside the try block, so the C locale also covers the handler and is restored on
    // every way out.
    const CNumbersOnThisThread c_numbers;
    try {
        return run_command(argc, argv, streams);
    } catch (const std::bad_alloc &) {
        // What was written may be cut anywhere; the status says it is not whole.
        std::fflush(streams.out);
        std::fprintf(streams.err, "%s: out of memory\n", program);
        return exit_output;
    }
}

int tool_main(int argc, char **argv) {
    // With the signal ignored, a write beyond the file size limit fails with an error instead of
    // killing the process, and check_output can report it. It is set here and not in run_tool,
    // which leaves a host's signal handling alone.
    std::signal(SIGXFSZ, SIG_IGN);
    return run_tool(argc - 1, argv + 1, {stdout, stderr});
}

}  // namespace bbn::tool
