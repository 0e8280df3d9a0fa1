// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target of the tool's option parsing: the readers of option values
// (numbers, counts, seeds, START:STOP:N and comma lists, slot lists, choices)
// and the sorting of arguments into options and positionals.  The first
// byte picks the reader, the rest is the text (for the arguments, split at
// NUL bytes).  Besides the sanitizers' checks it traps when a reader accepts
// a value outside its domain, changes its result on a refusal, or gives a
// message that is not one short printable line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "output.h"

namespace {

using namespace bbn::tool;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// A refusal: one line of printable ASCII, of bounded length whatever the
// input (the echoed text is cut short).
void check_message(const std::string &message) {
    check(!message.empty() && message.size() < 400);
    for (const char c : message) check(c >= 0x20 && c < 0x7f);
}

// A sample of the list's points, all positive and finite; a range ends on
// its two numbers exactly and never holds more than max_points.
void check_list(const PositiveList &list) {
    check(list.size() >= 1 && list.size() <= static_cast<std::size_t>(max_points));
    const std::size_t n = list.size();
    for (const std::size_t i : {std::size_t{0}, n / 3, n / 2, n - 1}) {
        const double x = list[i];
        check(std::isfinite(x) && x > 0.0);
    }
}

void read_values(unsigned selector, const std::string &text) {
    const std::string name = "--x";
    switch (selector % 8) {
        case 0: {
            double x = 7.0;
            const std::string problem = read_number(name, text, &x);
            if (problem.empty()) {
                check(std::isfinite(x));
            } else {
                check_message(problem);
                check(x == 7.0);
            }
            break;
        }
        case 1: {
            double x = 7.0;
            const std::string problem = read_positive(name, text, &x);
            if (problem.empty()) {
                check(std::isfinite(x) && x > 0.0);
            } else {
                check_message(problem);
                check(x == 7.0);
            }
            break;
        }
        case 2: {
            int n = -7;
            const std::string problem = read_count(name, text, 1, 1000, &n);
            if (problem.empty()) {
                check(n >= 1 && n <= 1000);
            } else {
                check_message(problem);
                check(n == -7);
            }
            break;
        }
        case 3: {
            std::uint64_t seed = 7;
            const std::string problem = read_seed(name, text, &seed);
            if (!problem.empty()) {
                check_message(problem);
                check(seed == 7);
            }
            break;
        }
        case 4: {
            PositiveList list = PositiveList::of({7.0});
            const std::string problem = read_positive_list(name, text, &list);
            if (problem.empty()) {
                check_list(list);
            } else {
                check_message(problem);
                check(list.size() == 1 && list[0] == 7.0);
            }
            break;
        }
        case 5: {
            SlotSet slots{};
            slots[0] = true;  // slot 0 is never chosen: a refusal leaves it, a success clears it
            const std::string problem = read_slots(name, text, &slots);
            if (problem.empty()) {
                check(!slots[0]);
                bool any = false;
                for (const bool chosen : slots) any = any || chosen;
                check(any);
            } else {
                check_message(problem);
                check(slots[0]);
            }
            break;
        }
        case 6: {
            Format format = Format::json;
            const std::string problem = read_format(name, text, &format);
            if (problem.empty()) {
                // the format's name in any case of its letters
                std::string lower = text;
                for (char &c : lower) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                check((lower == "text" && format == Format::text) ||
                      (lower == "csv" && format == Format::csv) ||
                      (lower == "json" && format == Format::json));
            } else {
                check_message(problem);
                check(format == Format::json);
            }
            break;
        }
        case 7: {
            const std::string shown = echoed(text);
            check(shown.size() <= echo_limit + 3);
            for (const char c : shown) check(c >= 0x20 && c < 0x7f);
            break;
        }
    }
}

void split(const std::string &text) {
    std::vector<std::string> words;
    std::size_t begin = 0;
    for (std::size_t at; (at = text.find('\0', begin)) != std::string::npos; begin = at + 1) {
        words.push_back(text.substr(begin, at - begin));
    }
    words.push_back(text.substr(begin));
    std::vector<const char *> argv;
    for (const std::string &word : words) argv.push_back(word.c_str());
    static const std::vector<OptionRule> rules = {
        {"--T9", true}, {"--quiet", false}, {"--at", true, true}};
    Arguments arguments;
    const std::string problem =
        split_arguments(static_cast<int>(argv.size()), argv.data(), rules, 1, &arguments);
    if (!problem.empty()) {
        check_message(problem);
        return;
    }
    check(arguments.positionals.size() <= 1);
    int T9 = 0, quiet = 0;
    for (const auto &[name, value] : arguments.options) {
        T9 += name == "--T9";
        quiet += name == "--quiet";
        check(name == "--T9" || name == "--quiet" || name == "--at");
        check(name != "--quiet" || value.empty());
    }
    check(T9 <= 1 && quiet <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] >= 0xf0) {
        split(text);
    } else {
        // Option values come from argv: they hold no NUL byte.
        read_values(data[0], text.substr(0, text.find('\0')));
    }
    return 0;
}
