// bbnrates freezeout: an example host, the neutron fraction through the
// thermal history and the helium-4 mass fraction it leaves.
#include <vector>

#include "bbnrates/cosmo.h"
#include "freezeout.h"
#include "options.h"
#include "output.h"
#include "table_file.h"
#include "tool.h"

namespace bbn::tool {

const char freezeout_usage[] =
    "usage: bbnrates freezeout [FILE] [--tau-n S] [--samples N [--seed S] [--tau-n-sigma S]]\n"
    "Integrates the neutron fraction X_n through the thermal history with the\n"
    "fitted neutron-proton rates of slot 1 (free neutron decay included),\n"
    "  dX_n/dt = -lambda_np X_n + lambda_pn (1 - X_n),\n"
    "from equilibrium at the table's first row; prints X_n at T9 = 10, 3, 1.3, 1\n"
    "beside its equilibrium value lambda_pn / (lambda_np + lambda_pn), and the\n"
    "helium-4 mass fraction Y_p = 2 X_n where the deuterium bottleneck opens,\n"
    "taken at T9 = 0.87 (T = 75 keV).\n"
    "With --samples, a Monte Carlo run instead: sample i = 0..N-1 draws the\n"
    "deviates q of draw i of the seed (q[1] for slot 1, q[0] for the lifetime;\n"
    "the generator of 'bbnrates rates --draw'), multiplies both slot-1 rates by\n"
    "1.0006^q[1] (q[1] > 0) or 0.9994^-q[1] (q[1] < 0), takes the lifetime\n"
    "tau_n + sigma q[0], and the mean and standard deviation of Y_p are printed.\n"
    "  FILE              a six-column table (default: the bundled standard history,\n"
    "                    found as 'bbnrates history --help' tells)\n"
    "  --tau-n S         neutron lifetime in s (default 879.4)\n"
    "  --samples N       Monte Carlo samples, 1 to 1000000\n"
    "  --seed S          seed of the draws, 0 to 2^64-1 (default 0)\n"
    "  --tau-n-sigma S   spread of the lifetime in s, 0 (default) to tau_n / 10\n"
    "  --help            show this text\n";

namespace {

constexpr int max_samples = 1000000;

std::string read_setup(const Arguments &arguments, FreezeoutSetup *setup, Sampling *sampling,
                       std::string *file) {
    bool seeded = false, spread = false;
    for (const auto &[name, value] : arguments.options) {
        std::string problem;
        if (name == "--tau-n") {
            problem = read_positive(name, value, &setup->tau_n);
        } else if (name == "--samples") {
            problem = read_count(name, value, 1, max_samples, &sampling->samples);
        } else if (name == "--seed") {
            problem = read_seed(name, value, &sampling->seed);
            seeded = true;
        } else if (name == "--tau-n-sigma") {
            problem = read_number(name, value, &sampling->tau_n_sigma);
            spread = true;
        }
        if (!problem.empty()) return problem;
    }
    if (sampling->samples == 0 && (seeded || spread)) {
        return std::string(seeded ? "--seed" : "--tau-n-sigma") + " needs --samples";
    }
    const double widest = max_relative_tau_n_sigma * setup->tau_n;
    if (!(sampling->tau_n_sigma >= 0.0 && sampling->tau_n_sigma <= widest)) {
        return "--tau-n-sigma wants a number from 0 to tau_n / 10 = " + format_number(widest, 0) +
               " s, not " + format_number(sampling->tau_n_sigma, 0);
    }
    *file = arguments.positionals.empty() ? bundled_table_path() : arguments.positionals.front();
    return std::string();
}

void print_run(const std::string &file, const FreezeoutSetup &setup, const Freezeout &run,
               std::FILE *out) {
    std::fprintf(out, "Neutron fraction X_n through the thermal history '%s', tau_n = %g s:\n",
                 file.c_str(), setup.tau_n);
    Table table;
    table.columns = {"T9", "T[keV]", "t[s]", "X_n", "X_n(equilibrium)"};
    table.digits = 6;
    std::vector<Milestone> rows = {run.start};
    rows.insert(rows.end(), run.milestones.begin(), run.milestones.end());
    for (const Milestone &m : rows) {
        table.rows.push_back({m.T9, m.T9 * mev_per_t9 * 1e3, m.time, m.X_n, m.X_n_equilibrium});
    }
    write_table(out, table, Format::text);
    std::fprintf(out,
                 "Y_p = 2 X_n = %.4f where the deuterium bottleneck opens, at T9 = %g "
                 "(T = %.0f keV)\n",
                 run.Y_p, setup.bottleneck_T9, setup.bottleneck_T9 * mev_per_t9 * 1e3);
}

void print_samples(const std::string &file, const FreezeoutSetup &setup, const Sampling &sampling,
                   const SampledFreezeout &result, std::FILE *out) {
    std::fprintf(out, "Monte Carlo freeze-out through the thermal history '%s':\n", file.c_str());
    std::fprintf(out,
                 "%d samples of seed %llu: slot-1 rates times 1.0006^q or 0.9994^-q, "
                 "q ~ N(0, 1); tau_n = %s s + %s s x N(0, 1)\n",
                 sampling.samples, static_cast<unsigned long long>(sampling.seed),
                 format_number(setup.tau_n, 0).c_str(),
                 format_number(sampling.tau_n_sigma, 0).c_str());
    std::fprintf(out, "mean Y_p = %s\nstandard deviation of Y_p = %s\n",
                 format_number(result.mean, 0).c_str(),
                 format_number(result.standard_deviation, 0).c_str());
}

}  // namespace

int freezeout_command(const Command &command, int argc, const char *const *argv, Streams streams) {
    static const std::vector<OptionRule> rules = {
        {"--tau-n", true}, {"--samples", true}, {"--seed", true}, {"--tau-n-sigma", true}};
    Arguments arguments;
    std::string problem = split_arguments(argc, argv, rules, 1, &arguments);
    if (problem.empty() && arguments.help) return show_usage(command, streams);
    FreezeoutSetup setup;
    Sampling sampling;
    std::string file;
    if (problem.empty()) problem = read_setup(arguments, &setup, &sampling, &file);
    if (!problem.empty()) return usage_error(command, streams, problem);
    const int loaded = load_table(file, streams);
    if (loaded != exit_ok) return loaded;
    Freezeout run;
    SampledFreezeout samples;
    std::string message;
    const bool done = sampling.samples > 0 ? sample_freezeout(setup, sampling, &samples, &message)
                                           : integrate_freezeout(setup, &run, &message);
    free_cosmo_data();
    if (!done) {
        std::fputs(message.c_str(), streams.err);
        return exit_value;
    }
    if (sampling.samples > 0) {
        print_samples(file, setup, sampling, samples, streams.out);
    } else {
        print_run(file, setup, run, streams.out);
    }
    return exit_ok;
}

}  // namespace bbn::tool
