// Command-line arguments and the readers of option values.
#include "options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace bbn::tool {

namespace {

const OptionRule *find_rule(const std::vector<OptionRule> &rules, const std::string &name) {
    for (const OptionRule &rule : rules) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

std::string bad_value(const std::string &name, const std::string &text) {
    return "bad value '" + text + "' for " + name;
}

// The whole text as a double (strtod's notation), or false.
bool parse_double(const std::string &text, double *value) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// The whole text as a decimal int, or false.
bool parse_int(const std::string &text, int *value) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t at; (at = text.find(separator, begin)) != std::string::npos; begin = at + 1) {
        parts.push_back(text.substr(begin, at - begin));
    }
    parts.push_back(text.substr(begin));
    return parts;
}

// x_i = start (stop/start)^(i/(n-1)), i = 0 .. n-1, the last one exactly stop.
std::vector<double> log_spaced(double start, double stop, int n) {
    std::vector<double> values(static_cast<std::size_t>(n));
    const double ratio = stop / start;
    for (int i = 0; i + 1 < n; ++i) {
        values[static_cast<std::size_t>(i)] =
            start * std::pow(ratio, static_cast<double>(i) / static_cast<double>(n - 1));
    }
    values.back() = stop;
    return values;
}

}  // namespace

std::string split_arguments(int argc, const char *const *argv, const std::vector<OptionRule> &rules,
                            std::size_t max_positionals, Arguments *arguments) {
    bool options_ended = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
        if (!is_option) {
            if (arguments->positionals.size() == max_positionals) {
                return "unexpected argument '" + arg + "'";
            }
            arguments->positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            arguments->help = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionRule *rule = find_rule(rules, name);
        if (rule == nullptr) return "unknown option '" + arg + "'";
        if (!rule->takes_value) {
            if (equals != std::string::npos) return "option '" + name + "' takes no value";
            arguments->options.emplace_back(name, std::string());
        } else if (equals != std::string::npos) {
            arguments->options.emplace_back(name, arg.substr(equals + 1));
        } else if (i + 1 < argc) {
            arguments->options.emplace_back(name, argv[++i]);
        } else {
            return "option '" + name + "' needs a value";
        }
    }
    return std::string();
}

std::string missing_option(const char *name) { return std::string("missing option ") + name; }

std::string read_number(const std::string &name, const std::string &text, double *value) {
    return parse_double(text, value) ? std::string() : bad_value(name, text);
}

std::string read_positive(const std::string &name, const std::string &text, double *value) {
    double v = 0.0;
    if (!parse_double(text, &v)) return bad_value(name, text);
    if (!(v > 0.0)) return name + " wants a positive number, not " + text;
    *value = v;
    return std::string();
}

std::string read_count(const std::string &name, const std::string &text, int low, int high,
                       int *value) {
    int v = 0;
    if (!parse_int(text, &v)) return bad_value(name, text);
    if (v < low || v > high) {
        return name + " wants a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not " + text;
    }
    *value = v;
    return std::string();
}

std::string read_seed(const std::string &name, const std::string &text, std::uint64_t *seed) {
    const bool digits_only =
        !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits_only) return bad_value(name, text);
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return name + " wants a whole number from 0 to 18446744073709551615, not " + text;
    }
    *seed = static_cast<std::uint64_t>(v);
    return std::string();
}

std::string read_positive_list(const std::string &name, const std::string &text,
                               std::vector<double> *values) {
    const std::vector<std::string> range = split(text, ':');
    if (range.size() == 3) {
        double start = 0.0, stop = 0.0;
        int n = 0;
        if (!parse_double(range[0], &start) || !parse_double(range[1], &stop) ||
            !parse_int(range[2], &n)) {
            return bad_value(name, text);
        }
        if (!(start > 0.0 && stop > 0.0)) return name + " wants positive numbers, not " + text;
        if (n < 2 || n > max_points) {
            return name + " wants START:STOP:N with N from 2 to " + std::to_string(max_points) +
                   ", not " + text;
        }
        *values = log_spaced(start, stop, n);
        return std::string();
    }
    if (range.size() != 1) return bad_value(name, text);
    std::vector<double> list;
    for (const std::string &item : split(text, ',')) {
        double v = 0.0;
        if (!parse_double(item, &v)) return bad_value(name, text);
        if (!(v > 0.0)) return name + " wants positive numbers, not " + item;
        list.push_back(v);
    }
    *values = list;
    return std::string();
}

std::string read_choice(const std::string &name, const std::string &text,
                        const std::vector<const char *> &choices, int *index) {
    std::string listed;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (text == choices[i]) {
            *index = static_cast<int>(i);
            return std::string();
        }
        listed += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ");
        listed += choices[i];
    }
    return name + " wants " + listed + ", not " + text;
}

std::string read_slots(const std::string &name, const std::string &text, SlotSet *slots) {
    SlotSet chosen{};
    for (const std::string &item : split(text, ',')) {
        const std::vector<std::string> ends = split(item, '-');
        int low = 0, high = 0;
        if (ends.size() > 2 || !parse_int(ends.front(), &low) || !parse_int(ends.back(), &high)) {
            return bad_value(name, text);
        }
        if (low < 1 || high > RATE_SLOTS - 1 || low > high) {
            return name + " wants slots from 1 to " + std::to_string(RATE_SLOTS - 1) +
                   " and ranges LOW-HIGH, not " + item;
        }
        for (int s = low; s <= high; ++s) chosen[static_cast<std::size_t>(s)] = true;
    }
    *slots = chosen;
    return std::string();
}

}  // namespace bbn::tool
