// SPDX-License-Identifier: BSD-3-Clause
// bbnrates np-integral: one neutron-proton process integrated over the
// charged lepton's energy.
#include <cmath>
#include <vector>

#include "bbnrates/rates.h"
#include "command_start.h"
#include "options.h"
#include "output.h"
#include "tool.h"

namespace bbn::tool {

// Computes one neutron-proton integral from command-line options and prints it as a bare number or
// as a one-row table. np_integral_command gives start_command the option rules and read_request; a
// status coming back ends the command, otherwise the IntegralRequest goes on to the library's
// checked rate function. read_request stops at the first option it can't accept, then looks for
// required options that are absent. The text form skips the table, while csv and json share it,
// with the inputs set beside the result.
const char np_integral_usage[] =
    "usage: bbnrates np-integral --process 1..4 --T9 X --Tnu9 Y [--points N]\n"
    "                            [--offset C] [--format text|csv|json]\n"
    "One of the four neutron-proton processes integrated by the trapezoidal rule over\n"
    "the charged lepton's total energy (in electron masses): the bare dimensionless\n"
    "integral, printed on one line.\n"
    "  --process P  the process type, 1 to 4\n"
    "  --T9 X       photon temperature in 1e9 K\n"
    "  --Tnu9 Y     neutrino temperature in 1e9 K\n"
    "  --points N   number of quadrature points, which also sets the upper end of\n"
    "               the energy range (default 100)\n"
    "  --offset C   added to the lepton energy in the spectral factor of processes 1\n"
    "               and 4, subtracted in 2 and 3, in electron masses (default 0)\n"
    "  --format F   text (default): the integral alone; csv or json: one row of\n"
    "               process, T9, Tnu9, points, offset and integral\n"
    "  --help       show this text\n"
    "Numbers are printed in the shortest form that reads back as the same double.\n";

namespace {

// Zero in process, T9 and Tnu9 means "not given": the readers accept only 1 to 4 for the process
// and numbers above zero for the temperatures. The other defaults are real values and must agree
// with the usage text.
struct IntegralRequest {
    int process = 0;
    double T9 = 0.0, Tnu9 = 0.0;
    int points = 100;
    double offset = 0.0;
    Format format = Format::text;
};

// Returns an empty string on success, else the message for the user. Values are read in the order
// they were typed, so with two bad ones the first is reported.
std::string read_request(const Arguments &arguments, IntegralRequest *request) {
    for (const auto &[name, value] : arguments.options) {
        std::string problem;
        if (name == "--process") {
            problem = read_count(name, value, 1, 4, &request->process);
        } else if (name == "--T9") {
            problem = read_positive(name, value, &request->T9);
        } else if (name == "--Tnu9") {
            problem = read_positive(name, value, &request->Tnu9);
        } else if (name == "--points") {
            problem = read_count(name, value, 1, max_points, &request->points);
        } else if (name == "--offset") {
            problem = read_number(name, value, &request->offset);
        } else if (name == "--format") {
            problem = read_format(name, value, &request->format);
        }
        if (!problem.empty()) return problem;
    }
    // These tests come after the loop because options may stand in any order. A typed zero never
    // gets this far: its reader has already refused it with a message of its own.
    if (request->process == 0) return missing_option("--process");
    if (request->T9 == 0.0) return missing_option("--T9");
    if (request->Tnu9 == 0.0) return missing_option("--Tnu9");
    return std::string();
}

}  // namespace

int np_integral_command(const Command &command, int argc, const char *const *argv,
                        Streams streams) {
    static const std::vector<OptionRule> rules = {{"--process", true}, {"--T9", true},
                                                  {"--Tnu9", true},    {"--points", true},
                                                  {"--offset", true},  {"--format", true}};
    IntegralRequest request;
    if (const auto status =
            start_command(command, argc, argv, streams, rules, 0, read_request, &request)) {
        return *status;
    }
    double integral = 0.0;
    char message[256];
    // A nonzero result means the integral is not to be used, and the text left in message explains
    // why to the user.
    if (rate_pn_enu_checked(request.process, request.points, request.T9, request.Tnu9,
                            request.offset, &integral, message, sizeof message) != 0) {
        return library_error(command.name, streams, message, exit_value);
    }
    if (request.format == Format::text) {
        std::fprintf(streams.out, "%s\n", format_number(integral, 0).c_str());
        // An infinite or NaN integral is still printed and the status stays exit_ok; the warning
        // is an addition to the output, not a replacement.
        warn_if_not_finite(command.name, streams, !std::isfinite(integral));
        return exit_ok;
    }
    Table table;
    table.columns = {"process", "T9", "Tnu9", "points", "offset", "integral"};
    // The row holds doubles, so the two ints are converted. Both convert exactly, points being at
    // most 1000000.
    table.rows = {{static_cast<double>(request.process), request.T9, request.Tnu9,
                   static_cast<double>(request.points), request.offset, integral}};
    write_table(streams.out, table, request.format);
    warn_if_not_finite(command.name, streams, !std::isfinite(integral));
    return exit_ok;
}

}  // namespace bbn::tool
