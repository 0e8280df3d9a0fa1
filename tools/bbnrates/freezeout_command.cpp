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
    "usage: bbnrates freezeout [FILE] [--tau-n S]\n"
    "Integrates the neutron fraction X_n through the thermal history with the\n"
    "fitted neutron-proton rates of slot 1 (free neutron decay included),\n"
    "  dX_n/dt = -lambda_np X_n + lambda_pn (1 - X_n),\n"
    "from equilibrium at the table's first row; prints X_n at T9 = 10, 3, 1.3, 1\n"
    "beside its equilibrium value lambda_pn / (lambda_np + lambda_pn), and the\n"
    "helium-4 mass fraction Y_p = 2 X_n where the deuterium bottleneck opens,\n"
    "taken at T9 = 0.87 (T = 75 keV).\n"
    "  FILE         a six-column table (default: the bundled standard history,\n"
    "               found as 'bbnrates history --help' tells)\n"
    "  --tau-n S    neutron lifetime in s (default 879.4)\n"
    "  --help       show this text\n";

namespace {

std::string read_setup(const Arguments &arguments, FreezeoutSetup *setup, std::string *file) {
    for (const auto &[name, value] : arguments.options) {
        const std::string problem = read_positive(name, value, &setup->tau_n);  // --tau-n
        if (!problem.empty()) return problem;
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

}  // namespace

int freezeout_command(const Command &command, int argc, const char *const *argv, Streams streams) {
    static const std::vector<OptionSpec> specs = {{"--tau-n", true}};
    Arguments arguments;
    std::string problem = split_arguments(argc, argv, specs, 1, &arguments);
    if (problem.empty() && arguments.help) return show_usage(command, streams);
    FreezeoutSetup setup;
    std::string file;
    if (problem.empty()) problem = read_setup(arguments, &setup, &file);
    if (!problem.empty()) return usage_error(command, streams, problem);
    const int loaded = load_table(file, streams);
    if (loaded != exit_ok) return loaded;
    Freezeout run;
    std::string message;
    const bool done = integrate_freezeout(setup, &run, &message);
    free_cosmo_data();
    if (!done) {
        std::fputs(message.c_str(), streams.err);
        return exit_value;
    }
    print_run(file, setup, run, streams.out);
    return exit_ok;
}

}  // namespace bbn::tool
