// SPDX-License-Identifier: BSD-3-Clause
// How every command of the tool starts: its arguments split and read into
// its request, --help and usage errors answered, its table loaded.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "tool.h"

namespace bbn::tool {

// Reads a command's request from its split arguments: "" or the message of
// a usage error.
using RequestReader = std::function<std::string(const Arguments &arguments)>;

// `argv` split by `rules` (at most `max_positionals` positional arguments);
// with --help the usage on `out`, status 0; else the request read by
// `read_request`, where a message of either step is a usage error, status 2;
// then, for a command that reads a table, the table at `*table` (the path
// read_request stored) loaded, or the status of load_table.  Nothing when
// the command goes on, else the status the command returns at once.
std::optional<int> start_command(const Command &command, int argc, const char *const *argv,
                                 Streams streams, const std::vector<OptionRule> &rules,
                                 std::size_t max_positionals, const RequestReader &read_request,
                                 const std::string *table = nullptr);

// The same with a command's own reader, read_request(arguments, request).
template <class Request>
std::optional<int> start_command(const Command &command, int argc, const char *const *argv,
                                 Streams streams, const std::vector<OptionRule> &rules,
                                 std::size_t max_positionals,
                                 std::string (*read_request)(const Arguments &, Request *),
                                 Request *request, const std::string *table = nullptr) {
    const RequestReader read = [read_request, request](const Arguments &arguments) {
        return read_request(arguments, request);
    };
    return start_command(command, argc, argv, streams, rules, max_positionals, read, table);
}

}  // namespace bbn::tool
