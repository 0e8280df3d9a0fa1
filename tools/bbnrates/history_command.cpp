// SPDX-License-Identifier: BSD-3-Clause
// bbnrates history: the thermal-history table at chosen times or
// temperatures.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bbnrates/cosmo.h"
#include "command_start.h"
#include "options.h"
#include "output.h"
#include "table_file.h"
#include "tool.h"

namespace bbn::tool {

const char history_usage[] =
    "usage: bbnrates history [FILE | --history NAME|FILE] [--time LIST | --T9 LIST]\n"
    "                        [--format text|csv|json] [--digits N]\n"
    "The thermal history interpolated at the given times or temperatures, as columns\n"
    "  t[s]  T9  Tnu9  dT9/dt[1/s]  eta/eta_final\n"
    "(time in s; photon and neutrino temperatures in 1e9 K; the rate of change of T9\n"
    "per second; the baryon-to-photon ratio over its final value).\n"
    "  FILE         a six-column table (default: the bundled standard history)\n"
    "  --history NAME|FILE  a bundled table: standard (the default) or precise\n"
    "               (neutrinos that decouple gradually, QED plasma; N_eff = 3.0442);\n"
    "               any other text is the path of a table (./precise for a file of\n"
    "               that name)\n"
    "  --time LIST  times in s: a comma list, or START:STOP:N, N points log-spaced\n"
    "  --T9 LIST    photon temperatures in 1e9 K, the same way (default: T9 = 1000,\n"
    "               300, 100, ..., 0.001 where the table holds them)\n"
    "  --format F   text (aligned, default), csv or json, in any case\n"
    "  --digits N   N significant digits (1 to 17) in text and csv\n"
    "  --help       show this text\n"
    "The bundled table is $BBNRATES_DATA_DIR/standard_history.txt when the variable\n"
    "is set, else ../share/bbnrates/standard_history.txt beside the executable's\n"
    "folder when it exists, else the one in the source tree's data/ folder; the\n"
    "precise one is precise_history.txt in the same places.\n"
    "T9 = T[MeV] / 0.08617333262.  Numbers are printed in the shortest form that\n"
    "reads back as the same double (always so in json).\n";

namespace {

// The default temperatures, tried from the hottest down.
constexpr std::array<double, 13> default_T9 = {1000, 300, 100,  30,   10,    3,    1,
                                               0.3,  0.1, 0.03, 0.01, 0.003, 0.001};

struct HistoryRequest {
    std::string file;
    int search_column = COL_TEMPERATURE;  // COL_TIME for --time
    PositiveList at;                      // times in s, or T9
    bool given = false;                   // --time or --T9 given
    Format format = Format::text;
    int digits = 0;
};

std::string read_request(const Arguments &arguments, HistoryRequest *request) {
    bool by_time = false, by_temperature = false;
    for (const auto &[name, value] : arguments.options) {
        std::string problem;
        if (name == "--time" || name == "--T9") {
            (name == "--time" ? by_time : by_temperature) = true;
            problem = read_positive_list(name, value, &request->at);
        } else if (name == "--format") {
            problem = read_format(name, value, &request->format);
        } else if (name == "--digits") {
            problem = read_digits(name, value, &request->digits);
        }
        if (!problem.empty()) return problem;
    }
    if (by_time && by_temperature) return "give either --time or --T9, not both";
    if (by_time) request->search_column = COL_TIME;
    request->given = by_time || by_temperature;
    return chosen_table(arguments, &request->file);
}

// Why the history has no row at `value`: the value, and the range of the
// table, both in the unit the user gave (a lookup at the last row itself
// fails):
//   no history at T9 = 200: the table 'F' covers T9 from 100 down to 0.01, 0.01 excluded
//   no history at t = 1e-09 s: the table 'F' covers t from 0.0099 s to 1.7e+06 s, ... excluded
std::string refusal(const HistoryRequest &request, double value) {
    const bool by_time = request.search_column == COL_TIME;
    const double *column = cosmo_data[request.search_column];
    const double unit = by_time ? 1.0 : mev_per_t9;
    const std::string suffix = by_time ? " s" : "";
    const std::string first = format_number(column[0] / unit, 0) + suffix;
    const std::string last = format_number(column[COSMO_ROWS - 1] / unit, 0) + suffix;
    const std::string at = std::string("no history at ") + (by_time ? "t = " : "T9 = ") +
                           format_number(value, 0) + suffix + ": the table '" +
                           echoed(request.file, std::string::npos) + "'";
    const double x = value * unit, end = column[COSMO_ROWS - 1];
    if (column[0] == column[1] && x >= std::min(column[0], end) && x <= std::max(column[0], end)) {
        return at + " starts with two rows at the same " + (by_time ? "t = " : "T9 = ") + first +
               ", and its lookups, which tell the direction of a column from its first two "
               "rows, find no bracket for it";
    }
    return at + " covers " + (by_time ? "t" : "T9") + " from " + first +
           (column[0] < column[COSMO_ROWS - 1] ? " up to " : " down to ") + last + ", " + last +
           " excluded";
}

// A row t, T9, Tnu9, dT9/dt, eta ratio at x of the searched column (in the
// library's units); false when the library refuses x.
bool history_row(int search_column, double x, double *row) {
    constexpr std::array<int, 5> columns = {COL_TIME, COL_TEMPERATURE, COL_NEUTRINO_TEMPERATURE,
                                            COL_DTDT, COL_NB_ETA};
    std::array<double, 5> y{};
    std::string message;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c] == search_column) {
            y[c] = x;
        } else if (!interpolate(search_column, columns[c], x, &y[c], &message)) {
            return false;
        }
    }
    // dT/dt is held in keV/s, the temperatures in MeV.
    const double values[5] = {y[0], y[1] / mev_per_t9, y[2] / mev_per_t9, y[3] * 1e-3 / mev_per_t9,
                              y[4]};
    std::copy(values, values + 5, row);
    return true;
}

// The default temperatures where the loaded table gives a row: those its
// lookups accept, whichever end of the table is the hottest.
std::vector<double> covered_default_T9() {
    std::vector<double> T9;
    for (double candidate : default_T9) {
        double row[5];
        if (history_row(COL_TEMPERATURE, candidate * mev_per_t9, row)) T9.push_back(candidate);
    }
    return T9;
}

int print_history(const Command &command, const HistoryRequest &request, Streams streams) {
    const bool by_time = request.search_column == COL_TIME;
    const PositiveList at = request.given ? request.at : PositiveList::of(covered_default_T9());
    RowSource table;
    table.columns = {"t[s]", "T9", "Tnu9", "dT9/dt[1/s]", "eta/eta_final"};
    table.rows = at.size();
    table.digits = request.digits;  // json keeps the shortest form
    table.can_fail = true;
    bool not_finite = false;
    table.fill = [&](std::size_t first, std::size_t count, double *cells) {
        double *const written = cells;
        for (std::size_t i = first; i < first + count; ++i, cells += 5) {
            const double value = at[i];
            if (!history_row(request.search_column, by_time ? value : value * mev_per_t9, cells)) {
                return refusal(request, value);
            }
            if (!by_time) cells[1] = value;  // the asked T9 itself, not its round trip through MeV
        }
        not_finite =
            not_finite || !std::all_of(written, cells, [](double x) { return std::isfinite(x); });
        return std::string();
    };
    const std::string problem = write_rows(streams.out, table, request.format);
    warn_if_not_finite(command.name, streams, problem.empty() && not_finite);
    if (problem.empty()) return exit_ok;
    std::fprintf(streams.err, "bbnrates %s: %s\n", command.name, problem.c_str());
    return exit_value;
}

}  // namespace

int history_command(const Command &command, int argc, const char *const *argv, Streams streams) {
    static const std::vector<OptionRule> rules = {{"--time", true},
                                                  {"--T9", true},
                                                  {"--format", true},
                                                  {"--history", true},
                                                  {"--digits", true}};
    HistoryRequest request;
    if (const auto status = start_command(command, argc, argv, streams, rules, 1, read_request,
                                          &request, &request.file)) {
        return *status;
    }
    const int status = print_history(command, request, streams);
    free_cosmo_data();
    return status;
}

}  // namespace bbn::tool
