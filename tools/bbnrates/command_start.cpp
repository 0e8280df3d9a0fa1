// SPDX-License-Identifier: BSD-3-Clause
#include "command_start.h"

#include "table_file.h"

namespace bbn::tool {

// Takes the steps in a fixed order and stops at the first that settles the command. A problem
// found in splitting wins over --help, and --help wins over reading the request, so a help call
// needs no complete arguments. The table path is read last because read_request may have just
// stored it.
std::optional<int> start_command(const Command &command, int argc, const char *const *argv,
                                 Streams streams, const std::vector<OptionRule> &rules,
                                 std::size_t max_positionals, const RequestReader &read_request,
                                 const std::string *table) {
    Arguments arguments;
    std::string problem = split_arguments(argc, argv, rules, max_positionals, &arguments);
    if (problem.empty() && arguments.help) return show_usage(command, streams);
    if (problem.empty()) problem = read_request(arguments);
    if (!problem.empty()) return usage_error(command, streams, problem);
    if (table == nullptr) return std::nullopt;
    const int loaded = load_table(*table, streams, command.name);
    if (loaded != exit_ok) return loaded;
    return std::nullopt;
}

}  // namespace bbn::tool
