// SPDX-License-Identifier: BSD-3-Clause
// Command-line arguments: options "--name VALUE" or "--name=VALUE", flags,
// positional arguments, and readers for the values the commands take.
//
// Every reader returns "" when the text is a value of its kind and stores
// it, else the one-line message for the user:
//   "bad value 'TEXT' for --name"        the text is not of the kind at all
//   "--name wants ..., not TEXT"         it is, but outside what is allowed
// TEXT is shown as echoed() shows it.
//
// Numbers are read in the C locale's notation whatever the locale of the
// calling thread or process (a decimal point, never a comma), and blanks
// (white space) around a number, or around each item of a list, are ignored:
// " 1" and "1 " are both the number 1.
#pragma once

#include "echoed.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bbnrates/util.h"

namespace bbn::tool {

// An option of a command, "--name VALUE" when it takes a value, else a flag.
// An option is given at most once unless `repeats` says it may be given again.
struct OptionRule {
    const char *name;
    bool takes_value;
    bool repeats = false;
};

struct Arguments {
    std::vector<std::string> positionals;
    // (name, value) in the order given; a flag has an empty value.
    std::vector<std::pair<std::string, std::string>> options;
    bool help = false;  // --help or -h anywhere
};

// Sorts argv into options and positional arguments ("--" ends the options).
// Returns "" or the message: an unknown option (naming the option it
// differs from only in case, "--t9" for "--T9"), a value missing, a flag given
// a value, an option given twice that does not repeat, or more than
// `max_positionals` positional arguments.
std::string split_arguments(int argc, const char *const *argv, const std::vector<OptionRule> &rules,
                            std::size_t max_positionals, Arguments *arguments);

// "missing option --name"
std::string missing_option(const char *name);

// The whole text (blanks around it ignored) as a finite double in strtod's
// notation under the C locale; false for anything else.  The parsers behind
// the readers below, for callers that give their own messages.
bool parse_double(std::string_view text, double *value);
// The same for a decimal int.
bool parse_int(std::string_view text, int *value);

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
// max_points; "START:STOP" is told that N is missing).  A range is not
// stored: each point is computed when asked for, so a list takes the same
// memory for any N.
constexpr int max_points = 1000000;
class PositiveList {
  public:
    std::size_t size() const { return range_ ? static_cast<std::size_t>(n_) : values_.size(); }
    bool empty() const { return size() == 0; }
    // Point i of a range: x_i = start (stop/start)^(i/(n-1)); formed in the
    // logarithm, 10^(log10(start) + i/(n-1) D) with D = log10(stop) -
    // log10(start), where stop/start is not a normal double, so that any two
    // positive doubles bound a range (1e-300:1e300:3 has the middle point
    // 1).  When START and STOP have the same decimal digits (2.5 and
    // 0.0025), a point a whole number of decades from START is that decimal
    // number, the double its digits read as (1:1000:4 is 1, 10, 100, 1000;
    // 3:0.003:4 is 3, 0.3, 0.03, 0.003).  The ends are START and STOP.
    double operator[](std::size_t i) const;
    double front() const { return (*this)[0]; }
    double back() const { return (*this)[size() - 1]; }

    static PositiveList of(std::vector<double> values);
    static PositiveList log_spaced(double start, double stop, int n);

  private:
    std::vector<double> values_;
    bool range_ = false;
    double start_ = 0.0, stop_ = 0.0;
    int n_ = 0;
    double log_start_ = 0.0, decades_ = 0.0;  // log10(start), D
    // START's shortest decimal as DIGITS "e" exponent, and the whole number
    // of decades from START to STOP, when STOP has the same digits.
    std::string digits_;
    int exponent_ = 0;
    bool whole_decades_ = false;
    int decade_span_ = 0;
};
std::string read_positive_list(const std::string &name, const std::string &text,
                               PositiveList *values);

// One of `choices` (in any case of its letters when `any_case`); *index is
// its position.
std::string read_choice(const std::string &name, const std::string &text,
                        const std::vector<const char *> &choices, int *index,
                        bool any_case = false);

// Rate slots 1-100 as a comma list of slots and ranges, "1,12-24,50".
// slots[s] is true for every slot s named; slot 0 is never set.
using SlotSet = std::array<bool, RATE_SLOTS>;
std::string read_slots(const std::string &name, const std::string &text, SlotSet *slots);

}  // namespace bbn::tool
