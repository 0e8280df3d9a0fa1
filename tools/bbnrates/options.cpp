// SPDX-License-Identifier: BSD-3-Clause
// Command-line arguments and the readers of option values.
#include "options.h"

#include <locale.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bbn::tool {

namespace {

// Turns argv into named option values and positional arguments, and turns the text of those values
// into numbers, lists, choices and slot sets. split_arguments works first and only checks the form
// of the command line against the rules; the readers then interpret the stored strings. They rest
// on parse_double and parse_int, which trim blanks, convert under the C locale and accept a text
// only if it is consumed to the end. Failures travel as message strings, empty for success, and a
// reader writes its result only once the whole text has been accepted.
const OptionRule *find_rule(const std::vector<OptionRule> &rules, const std::string &name) {
    for (const OptionRule &rule : rules) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

std::string bad_value(const std::string &name, const std::string &text) {
    return "bad value '" + echoed(text) + "' for " + name;
}

// The C locale's white space.
constexpr std::string_view blanks = " \t\n\v\f\r";

// The result is a view into the caller's text and must not outlive it. Text of blanks alone gives
// an empty view, which the number parsers refuse.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The C locale, for number conversions that must not follow the locale of
// the thread or the process; made once, never freed.  Should it not be had
// (no memory), the conversions fall back to the thread's locale, which the
// tool sets to the C locale while it runs.
locale_t c_locale() {
    // A function-local static is initialized once even when several threads arrive together. A
    // null result is kept as well, so newlocale is not tried again.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

double c_strtod(const char *text, char **end) {
    return c_locale() != nullptr ? strtod_l(text, end, c_locale()) : std::strtod(text, end);
}

// Base 10 is fixed, so "010" is ten, and "0x10" stops at the x and is then refused by parse_int.
long c_strtol(const char *text, char **end) {
    return c_locale() != nullptr ? strtol_l(text, end, 10, c_locale()) : std::strtol(text, end, 10);
}

bool same_but_case(const std::string &a, const char *b) {
    const std::size_t size = std::strlen(b);
    if (a.size() != size) return false;
    for (std::size_t i = 0; i < size; ++i) {
        // tolower takes an int that must be EOF or fit an unsigned char; a plain char above 127
        // may be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// "unknown option '--t9' (did you mean --T9?)" when an option differs from
// the one typed only in case.
std::string unknown_option(const std::vector<OptionRule> &rules, const std::string &arg,
                           const std::string &name) {
    std::string message = "unknown option '" + echoed(arg) + "'";
    for (const OptionRule &rule : rules) {
        // The comparison uses the name without "=value", while the message shows the whole
        // argument: "--t9=3" still finds --T9.
        if (same_but_case(name, rule.name)) return message + " (did you mean " + rule.name + "?)";
    }
    return message;
}

// Empty parts are kept: "1,,2" gives "1", "" and "2", and an empty text gives one empty part. The
// readers depend on this to refuse stray separators. The parts are views into the text passed in.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (std::size_t at; (at = text.find(separator, begin)) != std::string_view::npos;
         begin = at + 1) {
        parts.push_back(text.substr(begin, at - begin));
    }
    parts.push_back(text.substr(begin));
    return parts;
}

}  // namespace

bool parse_double(std::string_view text, double *value) {
    // The copy supplies the terminating null that strtod needs and a string_view does not promise.
    const std::string number(trimmed(text));
    if (number.empty()) return false;
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would otherwise be mistaken for this call's.
    errno = 0;
    const double v = c_strtod(number.c_str(), &end);
    // ERANGE also marks a result below the normal doubles: one that is not
    // zero is the subnormal number the text names.
    if (end != number.c_str() + number.size() || !std::isfinite(v) ||
        (errno == ERANGE && v == 0.0)) {
        return false;
    }
    *value = v;
    return true;
}

// Text such as "2.0" fails because the conversion stops at the point. A number too large for int
// fails too, so callers report it as a bad value and not as out of range.
bool parse_int(std::string_view text, int *value) {
    const std::string number(trimmed(text));
    if (number.empty()) return false;
    char *end = nullptr;
    errno = 0;
    const long v = c_strtol(number.c_str(), &end);
    // ERANGE covers numbers beyond long; the two comparisons cover those that fit a long wider
    // than int and would change in the cast.
    if (end != number.c_str() + number.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

namespace {

// A positive finite double as the digits of its shortest decimal form,
// without the point, and the power of ten of its last digit:
// 0.0025 is "25" and -4.
void shortest_decimal(double value, std::string *digits, int *exponent) {
    // The longest shortest-form double in scientific notation has 24 characters, so the buffer
    // can't overflow and the error code of to_chars needs no look.
    char text[64];
    const char *end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    const std::string_view written(text, static_cast<std::size_t>(end - text));
    const std::size_t e = written.find('e');
    digits->clear();
    for (const char c : written.substr(0, e)) {
        if (c != '.') digits->push_back(c);
    }
    int power = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over. For 0.0025 the
    // text is "2.5e-03": the power is -3, and one digit after the point makes the exponent -4.
    std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1), written.end(), power);
    *exponent = power - static_cast<int>(digits->size() - 1);
}

}  // namespace

// Tries the exact forms first: stored value, end points, whole decades. Only the remaining points
// are computed with pow, which may be off in the last digits. The index is not checked.
double PositiveList::operator[](std::size_t i) const {
    if (!range_) return values_[i];
    if (i == 0) return start_;
    if (i + 1 == static_cast<std::size_t>(n_)) return stop_;
    const long long steps = n_ - 1;
    const long long shift = static_cast<long long>(i) * decade_span_;
    // For 1:1000:4 there are 3 steps and a span of 3; point 1 has shift 3, which 3 divides, so it
    // is read from "1e1" as exactly 10. For a falling range the shift is negative and the test
    // works the same way.
    if (whole_decades_ && shift % steps == 0) {
        const std::string decimal = digits_ + "e" + std::to_string(exponent_ + shift / steps);
        return c_strtod(decimal.c_str(), nullptr);
    }
    const double fraction = static_cast<double>(i) / static_cast<double>(steps);
    const double ratio = stop_ / start_;
    // The ratio fails this test when it overflows, becomes zero or is subnormal; in the last case
    // it would have lost digits. 1e300 to 1e-300 is such a range.
    if (std::isnormal(ratio)) return start_ * std::pow(ratio, fraction);
    // Beyond 10^308 either way the ratio is not a double, the point still is.
    return std::pow(10.0, log_start_ + fraction * decades_);
}

PositiveList PositiveList::of(std::vector<double> values) {
    PositiveList list;
    list.values_ = std::move(values);
    return list;
}

// Needs positive finite ends and n of at least 2; read_positive_list checks this before calling.
// Logarithms and digits are worked out once here so that each point stays cheap.
PositiveList PositiveList::log_spaced(double start, double stop, int n) {
    PositiveList list;
    list.range_ = true;
    list.start_ = start;
    list.stop_ = stop;
    list.n_ = n;
    list.log_start_ = std::log10(start);
    list.decades_ = std::log10(stop) - list.log_start_;
    std::string stop_digits;
    int stop_exponent = 0;
    shortest_decimal(start, &list.digits_, &list.exponent_);
    shortest_decimal(stop, &stop_digits, &stop_exponent);
    // 2.5 is "25" with exponent -1 and 0.0025 is "25" with exponent -4, so the span is -3 decades.
    // With different digits the span means nothing, and operator[] reads it only behind this flag.
    list.whole_decades_ = stop_digits == list.digits_;
    list.decade_span_ = stop_exponent - list.exponent_;
    return list;
}

// Expects argv without the command's own name, since index 0 is treated like the rest. Results are
// appended to *arguments, so it should start out empty; after a message it may be partly filled.
std::string split_arguments(int argc, const char *const *argv, const std::vector<OptionRule> &rules,
                            std::size_t max_positionals, Arguments *arguments) {
    bool options_ended = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" counts as positional because of the size test.
        const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
        if (!is_option) {
            if (arguments->positionals.size() == max_positionals) {
                return "unexpected argument '" + echoed(arg) + "'";
            }
            arguments->positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // Help only sets a flag and the scan goes on, so a mistake further along is still returned
        // as a message.
        if (arg == "--help" || arg == "-h") {
            arguments->help = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        // Without an equals sign the position is npos and substr yields the whole argument.
        const std::string name = arg.substr(0, equals);
        const OptionRule *rule = find_rule(rules, name);
        if (rule == nullptr) return unknown_option(rules, arg, name);
        if (!rule->repeats) {
            for (const auto &given : arguments->options) {
                if (given.first == name) return "option '" + name + "' given twice";
            }
        }
        if (!rule->takes_value) {
            if (equals != std::string::npos) return "option '" + name + "' takes no value";
            arguments->options.emplace_back(name, std::string());
        } else if (equals != std::string::npos) {
            // "--T9=" stores an empty value here; refusing it is left to the option's reader.
            arguments->options.emplace_back(name, arg.substr(equals + 1));
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, which lets "--offset -0.25" work.
            // It also means that "-h" in this place is a value and not a request for help.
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
    // Parsing into a local keeps *value unchanged when the number is valid but not positive.
    double v = 0.0;
    if (!parse_double(text, &v)) return bad_value(name, text);
    if (!(v > 0.0)) return name + " wants a positive number, not " + echoed(text);
    *value = v;
    return std::string();
}

std::string read_count(const std::string &name, const std::string &text, int low, int high,
                       int *value) {
    int v = 0;
    if (!parse_int(text, &v)) return bad_value(name, text);
    if (v < low || v > high) {
        return name + " wants a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not " + echoed(text);
    }
    *value = v;
    return std::string();
}

std::string read_seed(const std::string &name, const std::string &text, std::uint64_t *seed) {
    const std::string digits(trimmed(text));
    // The digits are checked first because strtoull accepts a minus sign and wraps around: "-1"
    // would become 18446744073709551615. The check also rules out an empty text.
    const bool digits_only =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    if (!digits_only) return bad_value(name, text);
    errno = 0;
    const unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return name + " wants a whole number from 0 to 18446744073709551615, not " + echoed(text);
    }
    *seed = static_cast<std::uint64_t>(v);
    return std::string();
}

// The number of colons decides the form: two make a range, one gets the hint about N, none means a
// comma list. More than two are a bad value.
std::string read_positive_list(const std::string &name, const std::string &text,
                               PositiveList *values) {
    const std::vector<std::string_view> range = split(text, ':');
    if (range.size() == 3) {
        double start = 0.0, stop = 0.0;
        int n = 0;
        if (!parse_double(range[0], &start) || !parse_double(range[1], &stop) ||
            !parse_int(range[2], &n)) {
            return bad_value(name, text);
        }
        if (!(start > 0.0 && stop > 0.0)) {
            return name + " wants positive numbers, not " + echoed(text);
        }
        if (n < 2 || n > max_points) {
            return name + " wants START:STOP:N with N from 2 to " + std::to_string(max_points) +
                   ", not " + echoed(text);
        }
        *values = PositiveList::log_spaced(start, stop, n);
        return std::string();
    }
    if (range.size() == 2) {
        return name + " wants START:STOP:N, not " + echoed(text) +
               ": the number N of points is missing";
    }
    if (range.size() != 1) return bad_value(name, text);
    std::vector<double> list;
    // A single number is a list of one item. Items gather in a local vector, so a bad one late in
    // the text leaves *values as it was.
    for (const std::string_view item : split(text, ',')) {
        double v = 0.0;
        if (!parse_double(item, &v)) return bad_value(name, text);
        if (!(v > 0.0)) return name + " wants positive numbers, not " + echoed(item);
        list.push_back(v);
    }
    *values = PositiveList::of(std::move(list));
    return std::string();
}

std::string read_choice(const std::string &name, const std::string &text,
                        const std::vector<const char *> &choices, int *index, bool any_case) {
    std::string listed;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (text == choices[i] || (any_case && same_but_case(text, choices[i]))) {
            *index = static_cast<int>(i);
            return std::string();
        }
        // The list of choices grows while the search runs and is complete only when nothing
        // matched, as the message needs: "central, high or low".
        listed += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ");
        listed += choices[i];
    }
    return name + " wants " + listed + ", not " + echoed(text);
}

std::string read_slots(const std::string &name, const std::string &text, SlotSet *slots) {
    SlotSet chosen{};
    for (const std::string_view item : split(text, ',')) {
        const std::vector<std::string_view> ends = split(item, '-');
        int low = 0, high = 0;
        // A single slot has one part, so front and back are the same and "7" means 7 to 7. In "-3"
        // the part before the dash is empty and fails to parse.
        if (ends.size() > 2 || !parse_int(ends.front(), &low) || !parse_int(ends.back(), &high)) {
            return bad_value(name, text);
        }
        if (low < 1 || high > RATE_SLOTS - 1 || low > high) {
            return name + " wants slots from 1 to " + std::to_string(RATE_SLOTS - 1) +
                   " and ranges LOW-HIGH, not " + echoed(item);
        }
        // Slots named twice or in overlapping ranges are simply set again. The bounds check above
        // keeps the index inside the array.
        for (int s = low; s <= high; ++s) chosen[static_cast<std::size_t>(s)] = true;
    }
    *slots = chosen;
    return std::string();
}

}  // namespace bbn::tool
