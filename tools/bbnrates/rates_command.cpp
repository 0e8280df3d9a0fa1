// SPDX-License-Identifier: BSD-3-Clause
// bbnrates rates: the rates of chosen slots at chosen temperatures, in a
// variant or at a deviate per slot.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bbnrates/host.h"
#include "bbnrates/rates.h"
#include "command_start.h"
#include "options.h"
#include "output.h"
#include "q_file.h"
#include "slot_labels.h"
#include "tool.h"

namespace bbn::tool {

// Turns the command line into a table of reaction rates. read_request fills a RatesRequest from
// the options, RatesRows computes rows of numbers from it, and write_rows asks for those rows
// through the fill callback while it prints, so the request has to outlive the writing. One column
// order ties the parts together: T9, then f[1] and r[1] side by side, then the other chosen slots
// ascending. The headers, the long form's texts and the cells are built separately and must keep
// to it. Warnings go to the error stream after the table, because one of them depends on the
// values that were computed.
const char rates_usage[] =
    "usage: bbnrates rates --T9 LIST|START:STOP:N\n"
    "                      [--variant central|high|low | --q FILE\n"
    "                       | --draw SEED[:INDEX]]\n"
    "                      [--tau-n S] [--slots SLOTS] [--labels FILE]\n"
    "                      [--format text|long|csv|json] [--digits N]\n"
    "The rates at each temperature: f[1] the n->p and r[1] the p->n rate (fitted,\n"
    "1/s), f[2]..f[11] the decay rates (1/s), f[12]..f[100] the nuclear rates (in\n"
    "the network's units).\n"
    "r[1] is 0 at T9 <= 1.16 (z = m_e c^2/kT >= 5.11), where the fit of the p->n\n"
    "rate is cut off: below that p->n is under 1e-6 of n->p, too slow to change\n"
    "the neutron fraction (by about 2e-8 in X_n down to T9 = 0.87).\n"
    "  --T9 LIST|START:STOP:N  photon temperatures in 1e9 K: a comma list, or N\n"
    "                          points log-spaced from START to STOP, both included\n"
    "  --variant V             central (default), high or low\n"
    "  --q FILE                sampled rates at a deviate q per slot: the central\n"
    "                          rate R times F_hi^q (q > 0) or F_lo^-q (q < 0), F_hi\n"
    "                          and F_lo the factors of the high and low variants,\n"
    "                          so q = 1, -1 and 0 give the high, low and central\n"
    "                          rates.  FILE holds one q per line for slots 1, 2,\n"
    "                          3, ... in turn, or lines 'SLOT Q'; slots not given\n"
    "                          have q = 0; '#' starts a comment\n"
    "  --draw SEED[:INDEX]     sampled rates at fresh unit-Gaussian deviates, draw\n"
    "                          INDEX (default 0) of SEED (both 0 to 2^64-1) of the\n"
    "                          generator of 'bbnrates freezeout --samples' (its\n"
    "                          sample i is draw i) and of the Python package\n"
    "  --tau-n S               neutron lifetime in s, for slot 1 (default 878.4)\n"
    "  --slots SLOTS           slots and ranges of slots, e.g. 1,12-24,50\n"
    "                          (default 1-100)\n"
    "  --labels FILE           names of the slots, shown in the headers: lines\n"
    "                          'SLOT LABEL [UNIT]'; '#' starts a comment\n"
    "  --format F              text: one row per temperature, one column per rate\n"
    "                          (the default for up to 8 rates); long: one line per\n"
    "                          rate, T9 slot variant [label] value (the default\n"
    "                          for more); csv or json: one row per temperature\n"
    "                          (any case: CSV is csv)\n"
    "  --digits N              N significant digits (1 to 17) in text, long and csv\n"
    "  --help                  show this text\n"
    "Numbers are printed in the shortest form that reads back as the same double\n"
    "(always so in json).\n";

namespace {

// These two bounds decide where a cell comes from: row() reads slots 2 to 11 from decay_ and slots
// 12 and up from nuclear_. Moving one of them without the matching library call would print the
// zeros left in the wrong array.
constexpr int first_decay_slot = 2;
constexpr int first_nuclear_slot = 12;

// The initial values are the defaults of options that are not given. Two members have no default
// here: an empty T9 is how read_request notices a missing --T9, and slots gets its full range
// there too.
struct RatesRequest {
    PositiveList T9;
    int variant = 0;       // the library's numbering: 0 central, 1 high, 2 low
    bool sampled = false;  // at the deviates q instead of the variant
    QValues q{};           // indexed by slot
    double tau_n = FREEZEOUT_TAU_N;
    SlotSet slots{};
    Format format = Format::text;
    // Needed because Format::text is both the default and a possible choice: only a format that
    // was not asked for may be changed to the long form.
    bool format_given = false;
    // 0 asks for the shortest form that reads back as the same double.
    int digits = 0;
    std::string variant_name = "central";
    SlotLabels labels;
};

// The rates the default text shows as columns; more are shown one a line.
constexpr std::size_t widest_default_text = 8;

// --draw SEED or SEED:INDEX.
std::string read_draw(const std::string &name, const std::string &text, double *q) {
    // Without a colon, substr(0, npos) is the whole text and index stays 0, so "7" and "7:0" mean
    // the same draw. Only the first colon splits: "7:1:2" leaves "1:2" as the index, which
    // read_seed refuses.
    const std::size_t colon = text.find(':');
    std::uint64_t seed = 0, index = 0;
    std::string problem = read_seed(name, text.substr(0, colon), &seed);
    if (problem.empty() && colon != std::string::npos) {
        problem = read_seed(name, text.substr(colon + 1), &index);
    }
    // The deviates are drawn only after both numbers have been read, so a bad index leaves q as it
    // was.
    if (!problem.empty()) return problem;
    draw_deviates(seed, index, q, nullptr, 0);
    return std::string();
}

// start_command calls this with the parsed options. It returns an empty string on success,
// otherwise the message of the first problem met, and the request may then be partly filled.
std::string read_request(const Arguments &arguments, RatesRequest *request) {
    // Slots 1 to 100 are chosen before the options are looked at, so --slots can replace the
    // default set. Index 0 is no slot and stays off.
    for (std::size_t s = 1; s < RATE_SLOTS; ++s) request->slots[s] = true;
    std::vector<std::string> choices;  // the options that choose the rates
    for (const auto &[name, value] : arguments.options) {
        std::string problem;
        if (name == "--T9") {
            problem = read_positive_list(name, value, &request->T9);
        } else if (name == "--variant") {
            // The position in this list becomes the library's variant number, so the order
            // matters: "high" is stored as 1 and "low" as 2.
            problem = read_choice(name, value, {"central", "high", "low"}, &request->variant);
        } else if (name == "--q") {
            // --q and --draw fill the same array. Given together, the later one would overwrite
            // the earlier; the check after the loop refuses that pair.
            problem = read_q_file(value, &request->q);
        } else if (name == "--draw") {
            problem = read_draw(name, value, request->q.data());
        } else if (name == "--tau-n") {
            problem = read_positive(name, value, &request->tau_n);
        } else if (name == "--slots") {
            problem = read_slots(name, value, &request->slots);
        } else if (name == "--format") {
            problem = read_format(name, value, &request->format, true);
            request->format_given = true;
        } else if (name == "--digits") {
            problem = read_digits(name, value, &request->digits);
        } else if (name == "--labels") {
            problem = read_labels_file(value, &request->labels);
        }
        if (!problem.empty()) return problem;
        // Copied only once read_choice has accepted the value, so the long form prints one of the
        // three known names.
        if (name == "--variant") request->variant_name = value;
        if (name == "--variant" || name == "--q" || name == "--draw") choices.push_back(name);
    }
    // Checked after the loop, so a bad value is reported ahead of a clash. The names come in the
    // order of the options read: --draw 1 --variant low gives "--draw and --variant exclude each
    // other".
    if (choices.size() > 1) return choices[0] + " and " + choices[1] + " exclude each other";
    // At most one choice is left here. No choice at all means the central variant, not sampled
    // rates at q = 0.
    request->sampled = !choices.empty() && choices[0] != "--variant";
    return request->T9.empty() ? missing_option("--T9") : std::string();
}

// Tells RatesRows whether the nuclear rates are needed at all: with first = 12, slots 1-3 give
// false and slots 3,13 give true. first must not be negative, since it is cast to an unsigned
// index.
bool any_slot_from(const SlotSet &slots, int first) {
    for (std::size_t s = static_cast<std::size_t>(first); s < RATE_SLOTS; ++s) {
        if (slots[s]) return true;
    }
    return false;
}

// The rate columns: the slot and whether it is r[1].
std::vector<std::pair<int, bool>> rate_columns(const SlotSet &slots) {
    // Slots 1 and 3 give (1, false), (1, true), (3, false), that is f[1], r[1], f[3].
    // RatesRows::row writes its cells in this order on its own, so a change here needs the same
    // change there.
    std::vector<std::pair<int, bool>> columns;
    for (int s = 1; s < RATE_SLOTS; ++s) {
        if (!slots[static_cast<std::size_t>(s)]) continue;
        columns.emplace_back(s, false);
        if (s == 1) columns.emplace_back(s, true);
    }
    return columns;
}

std::string rate_name(int slot, bool reverse) {
    return (reverse ? "r[" : "f[") + std::to_string(slot) + "]";
}

// The wide form's headers: "f[12]", or with a label "f[12] d(p,g)3He".
std::vector<std::string> column_names(const RatesRequest &request) {
    // T9 takes the first place, as in each row of cells; the number of rates is therefore the size
    // of this list less one.
    std::vector<std::string> columns = {"T9"};
    for (const auto &[slot, reverse] : rate_columns(request.slots)) {
        const std::string label = slot_label_text(request.labels, slot);
        columns.push_back(rate_name(slot, reverse) + (label.empty() ? "" : " " + label));
    }
    return columns;
}

// The long form's texts of each rate: its name, the variant (or the
// deviate q of a sampled rate) and, with labels, the label.
void long_form(const RatesRequest &request, RowSource *table) {
    // Only the headers between T9 and the value are listed. long_texts gets one entry per rate
    // column, in the order of the wide form's columns without T9.
    table->long_headers = {"slot", "variant"};
    const bool labelled = !request.labels.empty();
    if (labelled) table->long_headers.push_back("label");
    for (const auto &[slot, reverse] : rate_columns(request.slots)) {
        // f[1] and r[1] share slot 1 and so show the same deviate.
        std::vector<std::string> texts = {
            rate_name(slot, reverse),
            request.sampled ? "q=" + format_number(request.q[static_cast<std::size_t>(slot)], 0)
                            : request.variant_name};
        // An unlabelled slot still adds its empty text, which keeps the texts in step with the
        // headers.
        if (labelled) texts.push_back(slot_label_text(request.labels, slot));
        table->long_texts.push_back(texts);
    }
}

// The rows of the table, a block of temperatures at a time: slot 1 from
// rate_pn, slots 2-11 from rate_weak, slots 12-100 from rate_all_many over
// the block's temperatures (their sampled forms with --q or --draw).
class RatesRows {
  public:
    // The decay rates take no temperature, so they are computed once here and reused for the whole
    // table.
    explicit RatesRows(const RatesRequest &request)
        : request_(request), nuclear_wanted_(any_slot_from(request.slots, first_nuclear_slot)) {
        if (request.sampled) {
            rate_weak_sampled(request.q.data(), decay_);
        } else {
            rate_weak(request.variant, decay_);
        }
    }

    // Writes rows first to first + count - 1 one after another. cells needs room for count times
    // the number of columns; row() hands back the place where the next row starts. The empty
    // string means no problem.
    std::string operator()(std::size_t first, std::size_t count, double *cells) {
        T9_.resize(count);
        for (std::size_t i = 0; i < count; ++i) T9_[i] = request_.T9[first + i];
        // Skipped when no slot from 12 up is chosen. nuclear_ then stays empty, which is fine
        // because row() reads it only for such a slot.
        if (nuclear_wanted_) nuclear_rates();
        for (std::size_t i = 0; i < count; ++i) cells = row(i, cells);
        return std::string();
    }

  private:
    void nuclear_rates() {
        // One stretch of RATE_SLOTS numbers per temperature: slot s at temperature i is at i *
        // RATE_SLOTS + s. With 101 entries a stretch, slot 13 of the third temperature is at 2 *
        // 101 + 13 = 215.
        nuclear_.assign(T9_.size() * RATE_SLOTS, 0.0);
        if (!request_.sampled) {
            rate_all_many(request_.variant, static_cast<int>(T9_.size()), T9_.data(),
                          nuclear_.data());
            return;
        }
        // The sampled call takes a single temperature, so it is given the start of that
        // temperature's stretch.
        for (std::size_t i = 0; i < T9_.size(); ++i) {
            rate_all_sampled(request_.q.data(), &nuclear_[i * RATE_SLOTS], T9_[i]);
        }
    }

    // Row i of the block into `cells`; the end of what it wrote.
    double *row(std::size_t i, double *cells) const {
        const double T9 = T9_[i];
        *cells++ = T9;
        if (request_.slots[1]) {
            // The library writes into arrays indexed by slot, hence the full length, although only
            // entry 1 of each is used.
            double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {};
            if (request_.sampled) {
                rate_pn_sampled(request_.q[1], f, r, T9, T9, request_.tau_n);
            } else {
                rate_pn(request_.variant, f, r, T9, T9, request_.tau_n);
            }
            *cells++ = f[1];
            *cells++ = r[1];
        }
        // Goes up through the slots as rate_columns does, skipping the same ones, so that the
        // cells stay under their headers.
        for (std::size_t s = first_decay_slot; s < RATE_SLOTS; ++s) {
            if (!request_.slots[s]) continue;
            *cells++ = s < first_nuclear_slot ? decay_[s] : nuclear_[i * RATE_SLOTS + s];
        }
        return cells;
    }

    // A reference, not a copy: the request must live as long as this object and any copy of it,
    // including the one kept in table.fill.
    const RatesRequest &request_;
    const bool nuclear_wanted_;
    double decay_[RATE_SLOTS] = {};
    std::vector<double> T9_, nuclear_;
};

// The temperatures hotter than the slot-1 fit's range, named on `err`: the
// table keeps the fit's values there, machine-readable as any other.
void warn_beyond_the_slot_1_fit(const Command &command, const PositiveList &T9, Streams streams) {
    std::size_t beyond = 0;
    double lowest = 0.0, highest = 0.0;
    for (std::size_t i = 0; i < T9.size(); ++i) {
        const double t = T9[i];
        // The limit itself is within the range: T9 = 150 gives no warning.
        if (!(t > RATE_PN_MAX_T9)) continue;
        // The list may be in any order, so the ends are sought: 196,300,100 gives lowest 196,
        // highest 300 and a count of 2.
        lowest = beyond == 0 ? t : std::min(lowest, t);
        highest = beyond == 0 ? t : std::max(highest, t);
        ++beyond;
    }
    if (beyond == 0) return;
    const std::string where = beyond == 1
                                  ? format_number(lowest, 0)
                                  : format_number(lowest, 0) + " to " + format_number(highest, 0) +
                                        " (" + std::to_string(beyond) + " temperatures)";
    std::fprintf(streams.err,
                 "bbnrates %s: warning: f[1] and r[1] at T9 = %s are the slot-1 fit's values "
                 "outside its range, which ends at T9 = %s\n",
                 command.name, where.c_str(), format_number(RATE_PN_MAX_T9, 0).c_str());
}

}  // namespace

// The columns must be set before the fill callback is made, since it takes the row width from
// them, and the format is settled after that because it depends on how many there are.
int rates_command(const Command &command, int argc, const char *const *argv, Streams streams) {
    static const std::vector<OptionRule> rules = {
        {"--T9", true},     {"--variant", true}, {"--q", true},
        {"--draw", true},   {"--tau-n", true},   {"--slots", true},
        {"--format", true}, {"--digits", true},  {"--labels", true}};
    RatesRequest request;
    if (const auto status =
            start_command(command, argc, argv, streams, rules, 0, read_request, &request)) {
        return *status;
    }
    RowSource table;
    table.columns = column_names(request);
    table.rows = request.T9.size();
    table.digits = request.digits;  // json keeps the shortest form
    bool not_finite = false;
    // The callback owns its RatesRows and changes its buffers, hence mutable. not_finite is held
    // by reference, so it has its final value only when write_rows has returned.
    table.fill = [rows = RatesRows(request), width = table.columns.size(), &not_finite](
                     std::size_t first, std::size_t count, double *cells) mutable {
        std::string problem = rows(first, count, cells);
        // Looks at the T9 cells as well as the rates. Once a number that is not finite has been
        // found, later blocks are not scanned again.
        not_finite = not_finite || !std::all_of(cells, cells + count * width,
                                                [](double x) { return std::isfinite(x); });
        return problem;
    };
    Format format = request.format;
    // Columns are counted, not slots: slots 12-19 are 8 rates and stay in text, 12-20 are 9 and go
    // to the long form, and slots 1-7 are already 8 because slot 1 has two columns.
    if (!request.format_given && table.columns.size() - 1 > widest_default_text) {
        format = Format::long_text;
    }
    if (format == Format::long_text) long_form(request, &table);
    write_rows(streams.out, table, format);
    // The fit's range concerns f[1] and r[1] alone, so a hot temperature without slot 1 gives no
    // warning. Neither warning changes the exit status.
    if (request.slots[1]) warn_beyond_the_slot_1_fit(command, request.T9, streams);
    warn_if_not_finite(command.name, streams, not_finite);
    return exit_ok;
}

}  // namespace bbn::tool
