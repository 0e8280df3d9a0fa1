// SPDX-License-Identifier: BSD-3-Clause
// The generate-history command: options, usage and the written table.
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../bbnrates/jobs.h"
#include "../bbnrates/progress.h"
#include "echoed.h"
#include "history.h"
#include "output_file.h"

namespace bbn::history {

namespace {

// These become the return value of generate_history_command. Code 2 covers a refused command line
// and also a history that generate refuses to make, since both go through usage_error.
constexpr int exit_ok = 0;
constexpr int exit_write = 1;
constexpr int exit_usage = 2;

// Each "%*s" takes two arguments, a width and an empty string, and so prints as many blanks as the
// program name is long. With "gen" the width is 3, which puts the continuation lines under the
// first option. The six such conversions need exactly six indent and "" pairs after program, so a
// new continuation line needs a pair of its own.
void print_usage(const char *program, std::FILE *to) {
    const int indent = static_cast<int>(std::strlen(program));
    std::fprintf(to,
                 "usage: %s [--T9-high X] [--T9-low X] [--rows N]\n"
                 "       %*s [--neutrinos N] [--output FILE] [--jobs J]\n"
                 "       %*s [--quiet] [--extra-radiation X] [--report]\n"
                 "       %*s [--precise [--no-qed | --qed-order N]\n"
                 "       %*s            [--instantaneous-decoupling]\n"
                 "       %*s            [--massless-rates]\n"
                 "       %*s            [--chemical-potentials]]\n"
                 "Writes the thermal history of the standard hot big bang, one row per\n"
                 "temperature, log-spaced from T9-high down to T9-low (T9 in 1e9 K):\n"
                 "  t (s)  T (keV)  dT/dt (keV^2)  T_nu (keV)  H (MeV)  eta/eta_final*1e9\n"
                 "  --T9-high X     first temperature (default 100)\n"
                 "  --T9-low X      last temperature, below T9-high (default 0.01)\n"
                 "  --rows N        number of rows, at least 2 (default 1001)\n"
                 "  --neutrinos N   number of neutrino species, at least 0 (default 3)\n"
                 "  --extra-radiation X\n"
                 "                  free-streaming dark radiation adding X >= 0 to N_eff\n"
                 "                  (default 0)\n"
                 "  --precise       neutrinos that decouple gradually, heated by the pairs, and\n"
                 "                  the plasma's QED pressure to O(e^3); the T_nu column holds\n"
                 "                  T_nu_e (one implicit integration: --jobs does not apply)\n"
                 "  --no-qed        with --precise: an ideal plasma\n"
                 "  --qed-order N   with --precise: the QED pressure to O(e^N), N = 2 or 3\n"
                 "  --instantaneous-decoupling\n"
                 "                  with --precise: no energy flows to the neutrinos\n"
                 "  --massless-rates\n"
                 "                  with --precise: the energy flows at the rates of massless\n"
                 "                  electrons with the tree-level couplings (s_W^2 = 0.223),\n"
                 "                  not the exact rates with the electron's mass and the\n"
                 "                  low-energy couplings\n"
                 "  --chemical-potentials\n"
                 "                  with --precise: each flavour's chemical potential mu/T_nu\n"
                 "                  beside its temperature, the rates taking it as a fugacity\n"
                 "                  (--report prints the late mu/T_nu)\n"
                 "  --output FILE   write the table to FILE (default: standard output)\n"
                 "  --jobs J        threads that make the rows, 1 to 1024, or 0 (the default):\n"
                 "                  one per processor; the table is the same for every J\n"
                 "  --quiet         no progress line (one is shown on standard error, when\n"
                 "                  that is a terminal, for a table that takes over a second,\n"
                 "                  with the rate and the time left)\n"
                 "  --report        print N_eff and the late T_nu/T on standard error\n"
                 "  --help          show this text\n",
                 program, indent, "", indent, "", indent, "", indent, "", indent, "", indent, "");
}

// Returns the exit code as well as printing, so a caller can report and leave in one statement.
// The message is printed as it is; text taken from the command line has to be escaped before it
// gets here.
int usage_error(const char *program, std::FILE *err, const std::string &message) {
    std::fprintf(err, "%s: %s\nTry '%s --help' for the options.\n", program, message.c_str(),
                 program);
    return exit_usage;
}

// The end of the text after `end`, when only blanks follow it, else null:
// blanks around a value are ignored (the conversions skip those before it).
const char *blanks_only(const char *end) {
    while (*end == ' ' || (*end >= '\t' && *end <= '\r')) ++end;
    // Callers use the pointer only as a yes or no. After "5 \t" the loop reaches the terminator
    // and the value passes; after "5 x" it stops at the x and the value is refused.
    return *end == '\0' ? end : nullptr;
}

// A number that fills the whole text, finite; strtod's ERANGE on a result
// below the normal doubles is not a failure unless that result is zero.
bool parse_number(const char *text, double *value) {
    char *end = nullptr;
    // strtod sets errno on a range error but never clears it, so an ERANGE left by an earlier call
    // would make a plain "0" look like an underflow.
    errno = 0;
    const double v = std::strtod(text, &end);
    // end == text catches empty or blank text, where nothing was converted. The isfinite test
    // refuses "inf" and "nan" as well as an overflow such as 1e999, which strtod returns as
    // infinity.
    if (end == text || !blanks_only(end) || !std::isfinite(v) || (errno == ERANGE && v == 0.0)) {
        return false;
    }
    *value = v;
    // *value is written only on this path, so a refused text leaves the caller's default in place.
    return true;
}

// Base 10 is fixed: "010" is ten, while "0x10" and "1e3" stop at the letter and are refused by the
// blanks test.
bool parse_count(const char *text, int *value) {
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // The range has to be tested on the long, before the cast narrows it. Where long has 64 bits,
    // 2147483648 converts without ERANGE but does not fit an int; where it has 32 bits, ERANGE is
    // what catches it.
    if (end == text || !blanks_only(end) || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

// Filled in two stages: parse stores values and flags as it meets them, then precise_model turns
// the flags into the model fields of options. Until that second stage, options does not yet
// reflect --precise.
struct Command {
    Options options;
    // Points into argv, not to a copy, so argv must outlive the Command.
    const char *output = nullptr;  // null: the `out` stream
    bool help = false;
    bool quiet = false;
    int jobs = 0;  // while not given: one per processor
    bool jobs_given = false;
    bool report = false;  // N_eff and the late temperatures on `err`
    // The precise model and the switches that take its ingredients away.
    bool precise = false;
    bool no_qed = false;
    // Tells a typed order from the default in options.qed_order, which the number alone cannot do.
    bool qed_order_given = false;
    bool instantaneous = false;
    bool massless_rates = false;
    bool chemical_potentials = false;
};

// The options that take a value.
constexpr std::array<const char *, 8> value_options = {"--T9-high",   "--T9-low",         "--rows",
                                                       "--neutrinos", "--output",         "--jobs",
                                                       "--qed-order", "--extra-radiation"};

// The flags besides --help, each given at most once: where each is held.
bool *flag(Command *command, const std::string &name) {
    // Handing back the address lets parse test for a repeat and set the flag with a single lookup.
    // Names are compared whole, so "--quiet=1" matches nothing here and ends up as an unknown
    // option.
    if (name == "--quiet") return &command->quiet;
    if (name == "--report") return &command->report;
    if (name == "--precise") return &command->precise;
    if (name == "--no-qed") return &command->no_qed;
    if (name == "--instantaneous-decoupling") return &command->instantaneous;
    if (name == "--massless-rates") return &command->massless_rates;
    if (name == "--chemical-potentials") return &command->chemical_potentials;
    return nullptr;
}

// Guards set_option, which takes every name it does not recognise to be --output. A new entry in
// value_options therefore needs its own branch there, or its value would replace the output path.
bool takes_value(const std::string &name) {
    for (const char *option : value_options) {
        if (name == option) return true;
    }
    return false;
}

// Reads the value of one of the value options into *command; false when the
// value is not one.
bool set_option(Command *command, const std::string &name, const char *value) {
    Options &o = command->options;
    // Only the form of a number is judged here. Its range is left to check_options, which sees all
    // the options together and can compare T9_low with T9_high.
    if (name == "--T9-high") return parse_number(value, &o.T9_high);
    if (name == "--T9-low") return parse_number(value, &o.T9_low);
    if (name == "--rows") return parse_count(value, &o.rows);
    if (name == "--neutrinos") return parse_number(value, &o.neutrino_species);
    if (name == "--extra-radiation") return parse_number(value, &o.extra_radiation);
    if (name == "--qed-order") {
        command->qed_order_given = true;
        return parse_count(value, &o.qed_order);
    }
    if (name == "--jobs") {
        command->jobs_given = true;
        return parse_count(value, &command->jobs);
    }
    command->output = value;  // --output: any text names a file
    return true;
}

// The model the flags ask for: --precise turns on the energy transfer and
// the QED pressure to O(e^3), --qed-order and the --no-* switches take
// parts away again and mean nothing without it.  Empty, or the message.
std::string precise_model(Command *command) {
    // Runs after the whole command line is read, so the order of the options does not matter:
    // "--no-qed --precise" means the same as "--precise --no-qed".
    Options &o = command->options;
    // Picks the first switch in this fixed order, not in the order typed: "--chemical-potentials
    // --no-qed" without --precise is reported as "--no-qed needs --precise".
    const char *switch_given = command->no_qed                ? "--no-qed"
                               : command->instantaneous       ? "--instantaneous-decoupling"
                               : command->qed_order_given     ? "--qed-order"
                               : command->massless_rates      ? "--massless-rates"
                               : command->chemical_potentials ? "--chemical-potentials"
                                                              : nullptr;
    if (switch_given != nullptr && !command->precise) {
        return std::string(switch_given) + " needs --precise";
    }
    // Both options decide qed_order, so neither could be honoured without dropping the other. The
    // two tests below likewise refuse settings of the energy flow when that flow is turned off.
    if (command->no_qed && command->qed_order_given) return "give either --no-qed or --qed-order";
    if (command->instantaneous && command->massless_rates) {
        return "give either --instantaneous-decoupling or --massless-rates";
    }
    if (command->instantaneous && command->chemical_potentials) {
        return "give either --instantaneous-decoupling or --chemical-potentials";
    }
    if (command->precise) {
        o.neutrino_transfer = !command->instantaneous;
        o.massless_rates = command->massless_rates;
        o.chemical_potentials = command->chemical_potentials;
        if (command->no_qed) o.qed_order = 0;
        // The default order applies only when neither option spoke. With "--qed-order 2",
        // set_option has already stored the 2, and it must survive.
        if (!command->qed_order_given && !command->no_qed) o.qed_order = 3;
    }
    // Comes last because one of the checks depends on whether the options are precise: the model
    // fields must be set before the neutrino species are compared with the minimum of one.
    return check_options(o);
}

// Parses "--name value" and "--name=value"; empty on success, else the message.
std::string parse(int argc, const char *const *argv, Command *command) {
    std::vector<std::string> given;
    // Starts at 0 because argv holds the arguments alone; the program name comes separately.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Reading goes on after --help, so a later unknown option or bad value is still an error.
        // Unlike the other flags, it may be repeated.
        if (arg == "--help" || arg == "-h") {
            command->help = true;
            continue;
        }
        if (bool *set = flag(command, arg)) {
            if (*set) return "option '" + arg + "' given twice";
            *set = true;
            continue;
        }
        // Splits at the first '=' only, so "--output=a=b" names the file "a=b". Without one, find
        // gives npos and substr returns the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (!takes_value(name)) {
            return (arg.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") +
                   tool::echoed(arg) + "'";
        }
        // Compares names without their values, so "--rows 5 --rows=6" counts as given twice.
        if (std::find(given.begin(), given.end(), name) != given.end()) {
            return "option '" + name + "' given twice";
        }
        given.push_back(name);
        const char *value = nullptr;
        if (equals != std::string::npos) {
            // Points into argv[i] rather than into arg, because command->output keeps the pointer
            // after arg is destroyed at the end of this pass.
            value = argv[i] + equals + 1;
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like. That lets "--jobs -1" reach the
            // range check below, and it makes "--output --quiet" write to a file called "--quiet".
            // The increment keeps the loop from reading the value as an option.
            value = argv[++i];
        } else {
            return "option '" + name + "' needs a value";
        }
        if (!set_option(command, name, value)) {
            return "bad value '" + tool::echoed(value) + "' for " + name;
        }
    }
    // Help skips the checks between options, so "--no-qed --help" shows the text instead of asking
    // for --precise.
    if (command->help) return std::string();
    // Checked here because jobs is not part of Options, so check_options never sees it.
    if (command->jobs_given && (command->jobs < 0 || command->jobs > tool::max_jobs)) {
        return "--jobs wants a number of threads from 0 (one per processor) to " +
               std::to_string(tool::max_jobs) + ", not " + std::to_string(command->jobs);
    }
    return precise_model(command);
}

// The table on the `out` stream, or in the file that `path` names.
int write(const char *program, const std::vector<Row> &rows, const char *path, std::FILE *out,
          std::FILE *err) {
    const auto table = [&rows](std::FILE *to) { return write_table(to, rows); };
    // The result of write_output goes straight back as the exit code of the command.
    if (path != nullptr) return write_output(program, path, err, table);
    // write_table flushes the stream before it reports success, so an error that shows only when
    // buffered rows are written out still leads to exit_write.
    if (table(out)) return exit_ok;
    std::fprintf(err, "%s: cannot write the table to standard output\n", program);
    return exit_write;
}

// One line: N_eff and the late neutrino temperatures, and with the chemical
// potentials their late mu/T_nu and the N_eff the same run gives without them.
void print_report(const char *program, const Late &late, std::FILE *err,
                  const Late *without_potentials) {
    std::fprintf(err, "%s: N_eff = %.6f (neutrinos %.6f), T_nue/T = %.6f, T_numu/T = %.6f", program,
                 late.neff, late.neff_neutrinos, late.Tnue_over_T, late.Tnumu_over_T);
    // The pointer is null when the run had no chemical potentials, and the line then goes straight
    // on to the temperature. The newline comes only with the last piece, which keeps the report on
    // one line.
    if (without_potentials != nullptr) {
        // The plus sign in the format shows the direction of the shift: 3.045 with the potentials
        // against 3.044 without prints as +0.001000.
        std::fprintf(err, ", mu_nue/T_nue = %.6f, mu_numu/T_numu = %.6f (N_eff %+.6f from them)",
                     late.mu_nue_over_Tnue, late.mu_numu_over_Tnumu,
                     late.neff - without_potentials->neff);
    }
    std::fprintf(err, " at T = %.6g MeV\n", late.T_MeV);
}

}  // namespace

// Parses, makes all the rows in memory, prints the report if asked, and writes the table last. A
// refused command line or a failed integration therefore returns before the output file is handed
// to write_output.
int generate_history_command(const char *program, int argc, const char *const *argv, std::FILE *out,
                             std::FILE *err) {
    Command command;
    const std::string problem = parse(argc, argv, &command);
    if (!problem.empty()) return usage_error(program, err, problem);
    if (command.help) {
        print_usage(program, out);
        return exit_ok;
    }
    std::vector<Row> rows;
    std::string error;
    Late late{};
    bool made = false;
    {
        // The enclosing block ends the life of the progress object before an error or the report
        // is printed on the same stream. made is declared outside it so that the result can be
        // tested afterwards.
        tool::Progress progress(err, program, "rows", command.options.rows,
                                tool::Progress::wanted(err, command.quiet));
        // An explicit 0 and a missing --jobs both lead to default_jobs, while "--jobs 4" passes 4
        // on.
        const int jobs =
            command.jobs_given && command.jobs > 0 ? command.jobs : tool::default_jobs();
        made = generate(
            command.options, &rows, &error, [&progress](int done) { progress.update(done); }, jobs,
            &late);
    }
    if (!made) return usage_error(program, err, error);
    if (command.report) {
        Late without{};
        // A copy of the options that differs only in the chemical potentials, so the difference in
        // N_eff between the two runs comes from them alone.
        Options plain = command.options;
        plain.chemical_potentials = false;
        std::vector<Row> scratch;
        const bool compare = command.options.chemical_potentials;
        // The second run is made only when there is something to compare, with no progress
        // callback. Its rows go to scratch, because only its late values are used. If it fails,
        // the command ends here and the table is not written.
        if (compare && !generate(plain, &scratch, &error, nullptr, 1, &without)) {
            return usage_error(program, err, error);
        }
        print_report(program, late, err, compare ? &without : nullptr);
    }
    // The report is already out by now, so a failed write still leaves it on err, and the exit
    // code tells of the failure.
    return write(program, rows, command.output, out, err);
}

}  // namespace bbn::history
