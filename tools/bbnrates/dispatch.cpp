// The tool's commands, its own usage, and the choice of command.
#include <array>
#include <cstring>

#include "history.h"
#include "tool.h"

namespace bbn::tool {

namespace {

constexpr const char *program = "bbnrates";

constexpr std::array<Command, 5> commands = {{
    {"rates", "rates at temperatures, one column per slot", rates_usage, rates_command},
    {"history", "the thermal history at times or temperatures", history_usage, history_command},
    {"np-integral", "a neutron-proton process integrated over the lepton energy", np_integral_usage,
     np_integral_command},
    {"freezeout", "the neutron fraction through the thermal history, and Y_p", freezeout_usage,
     freezeout_command},
    {"generate-history", "writes the thermal history of the standard hot big bang", nullptr,
     generate_history_tool_command},
}};

void print_tool_usage(std::FILE *to) {
    std::fprintf(to, "usage: %s COMMAND [ARGUMENTS]\n", program);
    std::fputs("Reaction rates and thermal history for big-bang nucleosynthesis.\n", to);
    for (const Command &command : commands) {
        std::fprintf(to, "  %-17s %s\n", command.name, command.summary);
    }
    std::fputs(
        "'bbnrates COMMAND --help' shows the options of a command.\n"
        "Exit status: 0 done, 1 output not written, 2 bad option or value,\n"
        "3 table file not loaded, 4 value refused by the library (outside the table).\n",
        to);
}

int tool_usage_error(Streams streams, const std::string &message) {
    std::fprintf(streams.err, "%s: %s\n", program, message.c_str());
    print_tool_usage(streams.err);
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
    if (status != exit_ok) return status;
    if (std::fflush(streams.out) == 0 && !std::ferror(streams.out)) return exit_ok;
    std::fprintf(streams.err, "%s: cannot write the output\n", program);
    return exit_output;
}

}  // namespace

int usage_error(const Command &command, Streams streams, const std::string &message) {
    std::fprintf(streams.err, "%s %s: %s\n", program, command.name, message.c_str());
    std::fputs(command.usage, streams.err);
    return exit_usage;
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

int run_tool(int argc, const char *const *argv, Streams streams) {
    if (argc == 0) return tool_usage_error(streams, "missing command");
    const std::string first = argv[0];
    if (first == "--help" || first == "-h") {
        print_tool_usage(streams.out);
        return check_output(exit_ok, streams);
    }
    const Command *command = find_command(argv[0]);
    if (command == nullptr) {
        return tool_usage_error(
            streams,
            (first.rfind('-', 0) == 0 ? "unknown option '" : "unknown command '") + first + "'");
    }
    return check_output(command->run(*command, argc - 1, argv + 1, streams), streams);
}

}  // namespace bbn::tool
