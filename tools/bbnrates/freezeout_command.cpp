// SPDX-License-Identifier: BSD-3-Clause
// bbnrates freezeout: an example host, the neutron fraction through the
// thermal history and the helium-4 mass fraction it leaves, computed by the
// library (bbnrates/host.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "bbnrates/cosmo.h"
#include "bbnrates/host.h"
#include "command_start.h"
#include "freezeout.h"
#include "jobs.h"
#include "options.h"
#include "output.h"
#include "progress.h"
#include "table_file.h"
#include "tool.h"

namespace bbn::tool {

// Carries one bbnrates freezeout call from its options to its printed result. start_command gets
// read_request to turn the arguments into a FreezeoutRequest, and the sample count in it picks the
// path: zero leads through run_freezeout to print_run, more through sample_freezeout to
// print_samples. Both paths read the library's global table, which must stay loaded until the run
// is over and short_of_the_bottleneck has looked at its range for a failure message. Results are
// printed only after a run succeeds; a failed one writes to the error stream alone.
const char freezeout_usage[] =
    "usage: bbnrates freezeout [FILE | --history NAME|FILE] [--tau-n S]\n"
    "                          [--samples N [--seed S] [--tau-n-sigma S] [--jobs J]\n"
    "                          [--quiet]] [--format text|csv|json]\n"
    "Integrates the neutron fraction X_n through the thermal history with the\n"
    "fitted neutron-proton rates of slot 1 (free neutron decay included),\n"
    "  dX_n/dt = -lambda_np X_n + lambda_pn (1 - X_n),\n"
    "each rate times the ratio of the converged Born rates at the table's T_nu\n"
    "and at the standard history's (1 exactly on the standard history),\n"
    "from equilibrium at the table's first row; prints X_n at T9 = 10, 3, 1.3, 1\n"
    "beside its equilibrium value lambda_pn / (lambda_np + lambda_pn), and the\n"
    "helium-4 mass fraction Y_p = 2 X_n where the deuterium bottleneck opens,\n"
    "taken at T9 = 0.87 (T = 75 keV).  That Y_p is an estimate without a\n"
    "network: about 0.004 above network results (about 0.247) from the fixed\n"
    "stop temperature, the neutrons that decay or stay free after it, and no\n"
    "dependence on the baryon density.\n"
    "lambda_pn is 0 at T9 <= 1.16, where its fit is cut off (see 'bbnrates rates\n"
    "--help'), so X_n(equilibrium) is 0 at T9 = 1 and 0.87: there p->n is under\n"
    "1e-6 of n->p, and carried on it would add about 2e-8 to X_n by T9 = 0.87.\n"
    "With --samples, a Monte Carlo run instead: sample i = 0..N-1 draws the\n"
    "deviates q of draw i of the seed (q[1] for slot 1, q[0] for the lifetime;\n"
    "the generator of 'bbnrates rates --draw'), multiplies both slot-1 rates by\n"
    "1.0006^q[1] (q[1] > 0) or 0.9994^-q[1] (q[1] < 0), takes the lifetime\n"
    "tau_n + sigma q[0].  The uncertainty of Y_p is the spread of the draws, their\n"
    "standard deviation: first Y_p = mean +/- standard deviation, rounded to the\n"
    "deviation's second significant digit, then both in full, then the standard\n"
    "error of the mean (how closely the draws fix the mean, not an uncertainty\n"
    "of Y_p).\n"
    "Every sample's Y_p is the same whatever the number of threads.\n"
    "  FILE              a six-column table (default: the bundled standard history,\n"
    "                    found as 'bbnrates history --help' tells)\n"
    "  --history NAME|FILE  a bundled table, standard (the default) or precise,\n"
    "                    or the path of a table (any other text)\n"
    "  --tau-n S         neutron lifetime in s (default 878.4)\n"
    "  --samples N       Monte Carlo samples, 1 to 1000000\n"
    "  --seed S          seed of the draws, 0 to 2^64-1 (default 0)\n"
    "  --tau-n-sigma S   spread of the lifetime in s, 0 to tau_n / 10 (default 0.5,\n"
    "                    or tau_n / 10 where that is less)\n"
    "  --jobs J          threads of the Monte Carlo run, 1 to 1024, or 0 (the\n"
    "                    default): one per processor\n"
    "  --quiet           no progress line (one is shown on standard error, when\n"
    "                    that is a terminal, for a run longer than a second, with\n"
    "                    the rate and the time left)\n"
    "  --format F        text (default); csv or json: the milestone table, or with\n"
    "                    --samples each sample's Y_p (columns sample, Y_p), every\n"
    "                    number in its shortest exact form; Y_p of a single run is\n"
    "                    2 X_n of the last row, in json also given by name:\n"
    "                    {\"Y_p\": Y_P, \"milestones\": [ROWS]}\n"
    "  --help            show this text\n";

namespace {

// The usage text and the range check of --samples state the same limit, so a change here needs one
// there.
constexpr int max_samples = 1000000;

// What the command line asks for. sampling.samples stays 0 unless --samples is given, and that 0
// is what selects the single run.
struct FreezeoutRequest {
    double tau_n = FREEZEOUT_TAU_N;
    Sampling sampling;
    bool quiet = false;
    Format format = Format::text;
    std::string file;
};

// Fills the request from the parsed options and returns the first problem found, or an empty
// string. Checks that involve two options wait until the loop is over, since options may come in
// any order: --tau-n-sigma may stand before the --tau-n that limits it.
std::string read_request(const Arguments &arguments, FreezeoutRequest *request) {
    Sampling &sampling = request->sampling;
    bool seeded = false, spread = false, jobs = false;  // mean nothing without --samples
    for (const auto &[name, value] : arguments.options) {
        std::string problem;
        if (name == "--tau-n") {
            problem = read_positive(name, value, &request->tau_n);
        } else if (name == "--samples") {
            // The lower limit of 1 keeps 0 free to mean that the option was not given.
            problem = read_count(name, value, 1, max_samples, &sampling.samples);
        } else if (name == "--seed") {
            problem = read_seed(name, value, &sampling.seed);
            // A flag is needed because an explicit --seed 0 equals the default and could not be
            // told from it by value.
            seeded = true;
        } else if (name == "--tau-n-sigma") {
            problem = read_number(name, value, &sampling.tau_n_sigma);
            spread = true;
        } else if (name == "--jobs") {
            problem = read_count(name, value, 0, max_jobs, &sampling.jobs);
            jobs = true;
        } else if (name == "--quiet") {
            request->quiet = true;
        } else if (name == "--format") {
            problem = read_format(name, value, &request->format);
        }
        if (!problem.empty()) return problem;
    }
    // With several of these options present, the message names one by fixed rank, not by their
    // order on the line: --jobs 2 --seed 1 complains about --seed.
    if (sampling.samples == 0 && (seeded || spread || jobs)) {
        return std::string(seeded   ? "--seed"
                           : spread ? "--tau-n-sigma"
                                    : "--jobs") +
               " needs --samples";
    }
    // Taken from the final lifetime: the default 878.4 s allows a spread up to 87.84 s, and
    // --tau-n 100 up to 10 s.
    const double widest = FREEZEOUT_MAX_RELATIVE_TAU_N_SIGMA * request->tau_n;
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    // Without --tau-n-sigma the value is still 0 here and passes.
    if (!(sampling.tau_n_sigma >= 0.0 && sampling.tau_n_sigma <= widest)) {
        return "--tau-n-sigma wants a number from 0 to tau_n / 10 = " + format_number(widest, 0) +
               " s, not " + format_number(sampling.tau_n_sigma, 0);
    }
    // A short lifetime pulls the default down to its own limit: --tau-n 3 gives a spread of 0.3 s
    // instead of 0.5 s. An explicit 0 is kept, because the flag and not the value decides.
    if (!spread) sampling.tau_n_sigma = std::min(FREEZEOUT_TAU_N_SIGMA, widest);
    // Resolved here so that the later steps see an actual thread count; sample_freezeout sizes its
    // pieces by it and would count 0 as one thread.
    if (sampling.jobs == 0) sampling.jobs = default_jobs();
    return chosen_table(arguments, &request->file);
}

// Lays out the milestones for write_table, the same columns for every format. digits is 6 for the
// text table and 0 for csv and json, where numbers are written in full.
Table milestone_table(const Freezeout &run, int digits) {
    Table table;
    table.columns = {"T9", "T[keV]", "t[s]", "X_n", "X_n(equilibrium)"};
    table.digits = digits;
    for (const Milestone &m : run.rows) {
        // T9 times MeV per T9 times 1000 gives keV: T9 = 10 becomes 861.733.
        table.rows.push_back({m.T9, m.T9 * mev_per_t9 * 1e3, m.time, m.X_n, m.X_n_equilibrium});
    }
    return table;
}

// Prints a single run. json wraps the table in an object that also names Y_p, csv is the bare
// table, and text adds a heading and the explanations below.
void print_run(const FreezeoutRequest &request, const Freezeout &run, std::FILE *out) {
    // json: {"Y_p": Y_P, "milestones": [the rows as write_table gives them]}
    if (request.format == Format::json) {
        // json has no notation for NaN or infinity, so a value that is not finite becomes null and
        // the output still parses.
        std::fprintf(out, "{\"Y_p\": %s, \"milestones\": ",
                     std::isfinite(run.Y_p) ? format_number(run.Y_p, 0).c_str() : "null");
    }
    if (request.format != Format::text) {
        write_table(out, milestone_table(run, 0), request.format);
        // Closes the object opened before the table; write_table closes only its own array.
        if (request.format == Format::json) std::fputs("}\n", out);
        return;
    }
    // The file name passes through echoed, so a newline or escape sequence in it appears as text
    // such as \x0a. The lifetime is shown in full, so 879.40001 is not shortened.
    std::fprintf(out, "Neutron fraction X_n through the thermal history '%s', tau_n = %s s:\n",
                 echoed(request.file, std::string::npos).c_str(),
                 format_number(request.tau_n, 0).c_str());
    write_table(out, milestone_table(run, 6), Format::text);
    // The fitted p->n rate is 0 at T9 <= 1.16 (its cut-off), and so is the
    // equilibrium there, which a reader expects as about exp(-Q/T).
    const bool cut_off = std::any_of(run.rows.begin(), run.rows.end(),
                                     [](const Milestone &m) { return m.X_n_equilibrium == 0.0; });
    // The note appears only if a zero really stands in the table above it.
    if (cut_off) {
        std::fputs(
            "X_n(equilibrium) is 0 at T9 <= 1.16: the fitted p->n rate is cut off there,\n"
            "where it is under 1e-6 of the n->p rate, too slow to change X_n.\n",
            out);
    }
    std::fprintf(out,
                 "Y_p = 2 X_n = %.4f where the deuterium bottleneck opens, at T9 = %g "
                 "(T = %.0f keV)\n",
                 run.Y_p, FREEZEOUT_BOTTLENECK_T9, FREEZEOUT_BOTTLENECK_T9 * mev_per_t9 * 1e3);
    std::fputs(
        "an estimate without a network, about 0.004 above network results (about 0.247):\n"
        "fixed stop temperature, no neutron decay after it, no baryon-density dependence\n",
        out);
}

// "MEAN +/- SPREAD": the spread to two significant digits and the mean to
// the same decimal place; with no spread, the mean in full.
std::string rounded_mean(double mean, double spread) {
    // One sample has no spread, so its mean is printed in full. The negated test also catches NaN,
    // and log10 below needs a positive finite value.
    if (!(spread > 0.0) || !std::isfinite(spread)) return format_number(mean, 0) + " +/- 0";
    // The exponent of the leading digit fixes the decimals. For 0.00016, log10 is about -3.8 and
    // its floor -4, giving 1 + 4 = 5 decimals: 0.25109 +/- 0.00016. A spread of 10 or more gives
    // zero or less, held at 0.
    const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(spread))));
    // A tiny spread asks for hundreds of decimals: the text gets the room it needs.
    const char *format = "%.*f +/- %.*f";
    // The first snprintf writes nothing and returns the length needed, which sizes the string.
    std::string text(std::snprintf(nullptr, 0, format, decimals, mean, decimals, spread), '\0');
    // The extra one is for the terminating zero, which lands on the string's own terminator.
    std::snprintf(text.data(), text.size() + 1, format, decimals, mean, decimals, spread);
    return text;
}

// Prints a Monte Carlo run. csv and json carry only the individual draws; the mean, deviation and
// standard error appear in text alone.
void print_samples(const FreezeoutRequest &request, const SampledFreezeout &result,
                   std::FILE *out) {
    if (request.format != Format::text) {
        Table table;
        table.columns = {"sample", "Y_p"};
        for (std::size_t i = 0; i < result.Y_p.size(); ++i) {
            // The index shares a table of doubles; at up to a million samples it is held exactly.
            table.rows.push_back({static_cast<double>(i), result.Y_p[i]});
        }
        write_table(out, table, request.format);
        return;
    }
    const Sampling &sampling = request.sampling;
    std::fprintf(out, "Monte Carlo freeze-out through the thermal history '%s':\n",
                 echoed(request.file, std::string::npos).c_str());
    // The thread count is left out of this line, so the text does not vary with --jobs.
    std::fprintf(out,
                 "%d samples of seed %llu, varied: slot-1 rates times 1.0006^q or 0.9994^-q, "
                 "q ~ N(0, 1); tau_n = %s s + %s s x N(0, 1)\n",
                 sampling.samples, static_cast<unsigned long long>(sampling.seed),
                 format_number(request.tau_n, 0).c_str(),
                 format_number(sampling.tau_n_sigma, 0).c_str());
    std::fprintf(out,
                 "Y_p = %s (mean +/- standard deviation of the samples: the uncertainty from "
                 "what was varied)\n",
                 rounded_mean(result.mean, result.standard_deviation).c_str());
    std::fprintf(out, "mean Y_p = %s\nstandard deviation of Y_p = %s\n",
                 format_number(result.mean, 0).c_str(),
                 format_number(result.standard_deviation, 0).c_str());
    std::fprintf(out,
                 "standard error of the mean = %s (how closely the samples fix the mean, not an "
                 "uncertainty of Y_p)\n",
                 format_number(result.standard_error, 2).c_str());
}

// Why a run failed when the loaded table does not reach the bottleneck, or
// starts colder than it: the temperature the run needs and the table's
// range, in T9 as the command prints them; empty when the table holds it.
std::string short_of_the_bottleneck(const FreezeoutRequest &request) {
    // With fewer than two rows there is no range to report, and the library's own message stands
    // alone.
    if (COSMO_ROWS < 2) return std::string();
    const double first = cosmo_data[COL_TEMPERATURE][0] / mev_per_t9;
    const double last = cosmo_data[COL_TEMPERATURE][COSMO_ROWS - 1] / mev_per_t9;
    // Compares the colder end, whichever row holds it, so tables in either direction work. A table
    // from T9 = 3 to 1 has its colder end at 1, above 0.87, and is told it must reach down.
    const bool too_hot = std::min(first, last) > FREEZEOUT_BOTTLENECK_T9;
    // Equality counts as too cold, since a run must start above the bottleneck. A table from 0.5
    // to 0.1 falls here.
    const bool too_cold = std::max(first, last) <= FREEZEOUT_BOTTLENECK_T9;
    if (!too_hot && !too_cold) return std::string();
    return std::string("the run needs the table ") + (too_hot ? "down to" : "from above") +
           " T9 = " + format_number(FREEZEOUT_BOTTLENECK_T9, 0) +
           " (T = " + format_number(FREEZEOUT_BOTTLENECK_T9 * mev_per_t9 * 1e3, 3) +
           " keV), where the deuterium bottleneck opens; the table '" +
           echoed(request.file, std::string::npos) + "' covers T9 from " + format_number(first, 0) +
           (first > last ? " down to " : " up to ") + format_number(last, 0);
}

}  // namespace

int freezeout_command(const Command &command, int argc, const char *const *argv, Streams streams) {
    // The bool tells whether the option takes a value; --quiet=yes is refused.
    static const std::vector<OptionRule> rules = {
        {"--tau-n", true}, {"--samples", true}, {"--seed", true},   {"--tau-n-sigma", true},
        {"--jobs", true},  {"--quiet", false},  {"--format", true}, {"--history", true}};
    FreezeoutRequest request;
    // A returned status means the command ends here, as after a bad option. Otherwise the request
    // is filled and the table is loaded.
    if (const auto status = start_command(command, argc, argv, streams, rules, 1, read_request,
                                          &request, &request.file)) {
        return *status;
    }
    const bool sampled = request.sampling.samples > 0;
    Freezeout run;
    SampledFreezeout samples;
    std::string message;
    bool done = false;
    if (sampled) {
        // Lives only in this block, so its destructor erases a line left by a failed run before
        // any error is printed.
        Progress progress(streams.err, std::string("bbnrates ") + command.name, "samples",
                          request.sampling.samples, Progress::wanted(streams.err, request.quiet));
        done = sample_freezeout(request.tau_n, request.sampling, &progress, &samples, &message);
    } else {
        done = run_freezeout(request.tau_n, &run, &message);
    }
    // Must come before free_cosmo_data, because it reads the table's first and last temperatures.
    const std::string cause = done ? std::string() : short_of_the_bottleneck(request);
    // Released once for both outcomes; the printing below uses only the copied results.
    free_cosmo_data();
    if (!done) {
        library_error(command.name, streams, message, exit_value);
        // Follows the library's message with the temperature the run needed, and is left out when
        // the table's range was not the cause.
        if (!cause.empty()) std::fprintf(streams.err, "bbnrates freezeout: %s\n", cause.c_str());
        return exit_value;
    }
    if (sampled) {
        print_samples(request, samples, streams.out);
    } else {
        print_run(request, run, streams.out);
    }
    return exit_ok;
}

}  // namespace bbn::tool
