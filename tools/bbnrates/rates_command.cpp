// bbnrates rates: the rates of chosen slots at chosen temperatures, in a
// variant or at a deviate per slot.
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "bbnrates/host.h"
#include "bbnrates/rates.h"
#include "options.h"
#include "output.h"
#include "tool.h"

namespace bbn::tool {

const char rates_usage[] =
    "usage: bbnrates rates --T9 LIST|START:STOP:N [--variant central|high|low | --q FILE |\n"
    "                      --draw SEED] [--tau-n S] [--slots SLOTS] [--format text|csv|json]\n"
    "The rates at each temperature, one row per temperature, one column per rate:\n"
    "f[1] the n->p and r[1] the p->n rate (fitted, 1/s), f[2]..f[11] the decay\n"
    "rates (1/s), f[12]..f[100] the nuclear rates (in the network's units).\n"
    "  --T9 LIST|START:STOP:N  photon temperatures in 1e9 K: a comma list, or N points\n"
    "                          log-spaced from START to STOP, both included\n"
    "  --variant V             central (default), high or low\n"
    "  --q FILE                sampled rates at a deviate q per slot: the central rate\n"
    "                          R times F_hi^q (q > 0) or F_lo^-q (q < 0), F_hi and F_lo\n"
    "                          the factors of the high and low variants, so q = 1, -1\n"
    "                          and 0 give the high, low and central rates.  FILE holds\n"
    "                          one q per line for slots 1, 2, 3, ... in turn, or lines\n"
    "                          'SLOT Q'; slots not given have q = 0; '#' starts a comment\n"
    "  --draw SEED             sampled rates at fresh unit-Gaussian deviates, draw 0 of\n"
    "                          SEED (0 to 2^64-1) of the generator of 'bbnrates freezeout\n"
    "                          --samples' and of the Python package\n"
    "  --tau-n S               neutron lifetime in s, for slot 1 (default 879.4)\n"
    "  --slots SLOTS           slots and ranges of slots, e.g. 1,12-24,50 (default 1-100)\n"
    "  --format F              text (aligned, default), csv or json\n"
    "  --help                  show this text\n"
    "Numbers are printed in the shortest form that reads back as the same double.\n";

namespace {

constexpr int first_decay_slot = 2;
constexpr int first_nuclear_slot = 12;

using Deviates = std::array<double, RATE_SLOTS>;

struct RatesRequest {
    std::vector<double> T9;
    int variant = 0;         // the library's numbering: 0 central, 1 high, 2 low
    bool sampled = false;    // at the deviates q instead of the variant
    Deviates q{};            // indexed by slot
    double tau_n = 879.4;
    SlotSet slots{};
    Format format = Format::text;
};

// A line of a q file without its comment, split at blanks.
std::vector<std::string> fields_of(const std::string &line) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    return fields;
}

// The deviates of a q file: lines of one q each, for slots 1, 2, ... in
// turn, or lines "SLOT Q"; blank lines and comments are skipped, and a slot
// not given has q = 0.
std::string read_q_file(const std::string &path, Deviates *q) {
    std::ifstream in(path);
    if (!in) return "cannot open the q file '" + path + "': " + std::strerror(errno);
    const std::string where = "q file '" + path + "' line ";
    Deviates read{};
    std::array<bool, RATE_SLOTS> given{};
    std::size_t pairs = 0, singles = 0, number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> fields = fields_of(line);
        if (fields.empty()) continue;
        const std::string at = where + std::to_string(number);
        int slot = static_cast<int>(singles) + 1;
        double value = 0.0;
        if (fields.size() > 2 ||
            (fields.size() == 2 &&
             !read_count("slot", fields[0], 1, RATE_SLOTS - 1, &slot).empty()) ||
            !read_number("q", fields.back(), &value).empty()) {
            return at + ": wants Q or 'SLOT Q' (slots 1 to 100, finite numbers), not '" + line +
                   "'";
        }
        (fields.size() == 2 ? pairs : singles) += 1;
        if (pairs > 0 && singles > 0) return at + ": mixes single q values and 'SLOT Q' lines";
        if (slot > RATE_SLOTS - 1) return at + ": more than 100 q values";
        if (given[static_cast<std::size_t>(slot)]) {
            return at + ": slot " + std::to_string(slot) + " given twice";
        }
        given[static_cast<std::size_t>(slot)] = true;
        read[static_cast<std::size_t>(slot)] = value;
    }
    if (in.bad()) return "cannot read the q file '" + path + "'";
    *q = read;
    return std::string();
}

std::string read_request(const Arguments &arguments, RatesRequest *request) {
    for (std::size_t s = 1; s < RATE_SLOTS; ++s) request->slots[s] = true;
    std::vector<std::string> choices;  // the options that choose the rates
    for (const auto &[name, value] : arguments.options) {
        std::string problem;
        if (name == "--T9") {
            problem = read_positive_list(name, value, &request->T9);
        } else if (name == "--variant") {
            problem = read_choice(name, value, {"central", "high", "low"}, &request->variant);
        } else if (name == "--q") {
            problem = read_q_file(value, &request->q);
        } else if (name == "--draw") {
            std::uint64_t seed = 0;
            problem = read_seed(name, value, &seed);
            draw_deviates(seed, 0, request->q.data(), nullptr, 0);
        } else if (name == "--tau-n") {
            problem = read_positive(name, value, &request->tau_n);
        } else if (name == "--slots") {
            problem = read_slots(name, value, &request->slots);
        } else if (name == "--format") {
            problem = read_format(name, value, &request->format);
        }
        if (!problem.empty()) return problem;
        if (name == "--variant" || name == "--q" || name == "--draw") choices.push_back(name);
    }
    if (choices.size() > 1) return choices[0] + " and " + choices[1] + " exclude each other";
    request->sampled = !choices.empty() && choices[0] != "--variant";
    return request->T9.empty() ? missing_option("--T9") : std::string();
}

bool any_slot_from(const SlotSet &slots, int first) {
    for (std::size_t s = static_cast<std::size_t>(first); s < RATE_SLOTS; ++s) {
        if (slots[s]) return true;
    }
    return false;
}

std::vector<std::string> column_names(const SlotSet &slots) {
    std::vector<std::string> columns = {"T9"};
    if (slots[1]) {
        columns.push_back("f[1]");
        columns.push_back("r[1]");
    }
    for (std::size_t s = first_decay_slot; s < RATE_SLOTS; ++s) {
        if (slots[s]) columns.push_back("f[" + std::to_string(s) + "]");
    }
    return columns;
}

// The nuclear rate vectors of all temperatures: rate_all_many at once, or
// rate_all_sampled one by one.
std::vector<double> nuclear_rates(const RatesRequest &request) {
    const std::size_t n = request.T9.size();
    std::vector<double> nuclear(n * RATE_SLOTS, 0.0);
    if (!request.sampled) {
        rate_all_many(request.variant, static_cast<int>(n), request.T9.data(), nuclear.data());
        return nuclear;
    }
    for (std::size_t i = 0; i < n; ++i) {
        rate_all_sampled(request.q.data(), &nuclear[i * RATE_SLOTS], request.T9[i]);
    }
    return nuclear;
}

// One row per temperature: slot 1 from rate_pn, slots 2-11 from rate_weak,
// slots 12-100 from rate_all_many over all temperatures at once (their
// sampled forms with --q or --draw).
Table rates_table(const RatesRequest &request) {
    const std::size_t n = request.T9.size();
    std::vector<double> nuclear;
    if (any_slot_from(request.slots, first_nuclear_slot)) nuclear = nuclear_rates(request);
    double decay[RATE_SLOTS] = {};
    if (request.sampled) {
        rate_weak_sampled(request.q.data(), decay);
    } else {
        rate_weak(request.variant, decay);
    }

    Table table;
    table.columns = column_names(request.slots);
    for (std::size_t i = 0; i < n; ++i) {
        const double T9 = request.T9[i];
        std::vector<double> row = {T9};
        if (request.slots[1]) {
            double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {};
            if (request.sampled) {
                rate_pn_sampled(request.q[1], f, r, T9, T9, request.tau_n);
            } else {
                rate_pn(request.variant, f, r, T9, T9, request.tau_n);
            }
            row.push_back(f[1]);
            row.push_back(r[1]);
        }
        for (std::size_t s = first_decay_slot; s < RATE_SLOTS; ++s) {
            if (!request.slots[s]) continue;
            row.push_back(s < first_nuclear_slot ? decay[s] : nuclear[i * RATE_SLOTS + s]);
        }
        table.rows.push_back(row);
    }
    return table;
}

}  // namespace

int rates_command(const Command &command, int argc, const char *const *argv, Streams streams) {
    static const std::vector<OptionRule> rules = {
        {"--T9", true},    {"--variant", true}, {"--q", true},     {"--draw", true},
        {"--tau-n", true}, {"--slots", true},   {"--format", true}};
    Arguments arguments;
    std::string problem = split_arguments(argc, argv, rules, 0, &arguments);
    if (problem.empty() && arguments.help) return show_usage(command, streams);
    RatesRequest request;
    if (problem.empty()) problem = read_request(arguments, &request);
    if (!problem.empty()) return usage_error(command, streams, problem);
    write_table(streams.out, rates_table(request), request.format);
    return exit_ok;
}

}  // namespace bbn::tool
