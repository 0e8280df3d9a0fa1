// Command-line arguments: options "--name VALUE" or "--name=VALUE", flags,
// positional arguments, and readers for the values the commands take.
//
// Every reader returns "" when the text is a value of its kind and stores
// it, else the one-line message for the user:
//   "bad value 'TEXT' for --name"        the text is not of the kind at all
//   "--name wants ..., not TEXT"         it is, but outside what is allowed
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bbnrates/util.h"

namespace bbn::tool {

// An option of a command, "--name VALUE" when it takes a value, else a flag.
struct OptionRule {
    const char *name;
    bool takes_value;
};

struct Arguments {
    std::vector<std::string> positionals;
    // (name, value) in the order given; a flag has an empty value.
    std::vector<std::pair<std::string, std::string>> options;
    bool help = false;  // --help or -h anywhere
};

// Sorts argv into options and positional arguments ("--" ends the options).
// Returns "" or the message: an unknown option, a value missing, a flag given
// a value, or more than `max_positionals` positional arguments.
std::string split_arguments(int argc, const char *const *argv, const std::vector<OptionRule> &rules,
                            std::size_t max_positionals, Arguments *arguments);

// "missing option --name"
std::string missing_option(const char *name);

// A finite number.
std::string read_number(const std::string &name, const std::string &text, double *value);

// A finite number above zero.
std::string read_positive(const std::string &name, const std::string &text, double *value);

// A whole number from `low` to `high`.
std::string read_count(const std::string &name, const std::string &text, int low, int high,
                       int *value);

// A seed of the deviate generator: a whole number from 0 to 2^64 - 1.
std::string read_seed(const std::string &name, const std::string &text, std::uint64_t *seed);

// Positive numbers as a comma list "A,B,C", or as "START:STOP:N": N points
// log-spaced from START to STOP, both included exactly (N from 2 to
// max_points).
constexpr int max_points = 1000000;
std::string read_positive_list(const std::string &name, const std::string &text,
                               std::vector<double> *values);

// One of `choices`; *index is its position.
std::string read_choice(const std::string &name, const std::string &text,
                        const std::vector<const char *> &choices, int *index);

// Rate slots 1-100 as a comma list of slots and ranges, "1,12-24,50".
// slots[s] is true for every slot s named; slot 0 is never set.
using SlotSet = std::array<bool, RATE_SLOTS>;
std::string read_slots(const std::string &name, const std::string &text, SlotSet *slots);

}  // namespace bbn::tool
