// bbnrates rates: the rates of chosen slots at chosen temperatures.
#include <vector>

#include "bbnrates/rates.h"
#include "options.h"
#include "output.h"
#include "tool.h"

namespace bbn::tool {

const char rates_usage[] =
    "usage: bbnrates rates --T9 LIST|START:STOP:N [--variant central|high|low] [--tau-n S]\n"
    "                      [--slots SPEC] [--format text|csv|json]\n"
    "The rates at each temperature, one row per temperature, one column per rate:\n"
    "f[1] the n->p and r[1] the p->n rate (fitted, 1/s), f[2]..f[11] the decay\n"
    "rates (1/s), f[12]..f[100] the nuclear rates (in the network's units).\n"
    "  --T9 LIST|START:STOP:N  photon temperatures in 1e9 K: a comma list, or N points\n"
    "                          log-spaced from START to STOP, both included\n"
    "  --variant V             central (default), high or low\n"
    "  --tau-n S               neutron lifetime in s, for slot 1 (default 879.4)\n"
    "  --slots SPEC            slots and ranges of slots, e.g. 1,12-24,50 (default 1-100)\n"
    "  --format F              text (aligned, default), csv or json\n"
    "  --help                  show this text\n"
    "Numbers are printed in the shortest form that reads back as the same double.\n";

namespace {

constexpr int first_decay_slot = 2;
constexpr int first_nuclear_slot = 12;

struct RatesRequest {
    std::vector<double> T9;
    int variant = 0;  // the library's numbering: 0 central, 1 high, 2 low
    double tau_n = 879.4;
    SlotSet slots{};
    Format format = Format::text;
};

std::string read_request(const Arguments &arguments, RatesRequest *request) {
    for (std::size_t s = 1; s < RATE_SLOTS; ++s) request->slots[s] = true;
    for (const auto &[name, value] : arguments.options) {
        std::string problem;
        if (name == "--T9") {
            problem = read_positive_list(name, value, &request->T9);
        } else if (name == "--variant") {
            problem = read_choice(name, value, {"central", "high", "low"}, &request->variant);
        } else if (name == "--tau-n") {
            problem = read_positive(name, value, &request->tau_n);
        } else if (name == "--slots") {
            problem = read_slots(name, value, &request->slots);
        } else if (name == "--format") {
            problem = read_format(name, value, &request->format);
        }
        if (!problem.empty()) return problem;
    }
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

// One row per temperature: slot 1 from rate_pn, slots 2-11 from rate_weak,
// slots 12-100 from rate_all_many over all temperatures at once.
Table rates_table(const RatesRequest &request) {
    const std::size_t n = request.T9.size();
    std::vector<double> nuclear;
    if (any_slot_from(request.slots, first_nuclear_slot)) {
        nuclear.assign(n * RATE_SLOTS, 0.0);
        rate_all_many(request.variant, static_cast<int>(n), request.T9.data(), nuclear.data());
    }
    double decay[RATE_SLOTS] = {};
    rate_weak(request.variant, decay);

    Table table;
    table.columns = column_names(request.slots);
    for (std::size_t i = 0; i < n; ++i) {
        const double T9 = request.T9[i];
        std::vector<double> row = {T9};
        if (request.slots[1]) {
            double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {};
            rate_pn(request.variant, f, r, T9, T9, request.tau_n);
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
    static const std::vector<OptionSpec> specs = {{"--T9", true},
                                                  {"--variant", true},
                                                  {"--tau-n", true},
                                                  {"--slots", true},
                                                  {"--format", true}};
    Arguments arguments;
    std::string problem = split_arguments(argc, argv, specs, 0, &arguments);
    if (problem.empty() && arguments.help) return show_usage(command, streams);
    RatesRequest request;
    if (problem.empty()) problem = read_request(arguments, &request);
    if (!problem.empty()) return usage_error(command, streams, problem);
    write_table(streams.out, rates_table(request), request.format);
    return exit_ok;
}

}  // namespace bbn::tool
