// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target of the freeze-out entry points' arguments: freezeout_run,
// freezeout_run_custom, freezeout_run_sampled and freezeout_monte_carlo over
// arbitrary lifetimes, factors, deviates, milestones, step densities, counts,
// draw indices and thread counts, through the standard history or the same
// table with its rows from cold to hot, each also behind rows hotter than
// the slot-1 fit's range (T9 = 250 and 200, or 1000 down to 200).  Besides the sanitizers'
// checks it traps unless every call gives either status 0 with a finite Y_p
// of 0 or more and rows that make a run forward in time (finite numbers,
// the first row inside the slot-1 fit's range, T9 falling and the time
// rising row by row, fractions from 0 to 1, ending at the bottleneck), or a
// known status with one line of message and the outputs left as they were.
//
// Input layout (missing bytes read as zero):
//   uint8 entry point (bits 0-1), table (bit 4: cold to hot; bits 6-7, 1
//   or 2: the hotter rows first) and rows (bit 5: none), doubles tau_n,
//   factor_np, factor_pn,
//   tau_n_sigma, q0, q1, steps_per_efold, int32 n_milestones (taken as
//   -1..8, or a count past the row count), uint64 seed, first, int32 count
//   (-1..4) and threads, int16 message size, then up to 8 doubles: the
//   milestones.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "bbnrates.h"

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "freezeout_fuzz: %s\n", what);
        __builtin_trap();
    }
}

class Bytes {
  public:
    Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    template <class T>
    T next() {
        T value{};
        unsigned char raw[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T) && at_ < size_; ++i) raw[i] = data_[at_++];
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
    bool left() const { return at_ < size_; }

  private:
    const std::uint8_t *data_;
    std::size_t size_, at_ = 0;
};

// An in-memory file of `text`, by its name.
std::string in_memory(const std::string &text) {
    const int fd = memfd_create("freezeout-fuzz-table", 0);
    check(fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
          "cannot make a table");
    return "/proc/self/fd/" + std::to_string(fd);
}

// Table k = 2 hotter + cold_to_hot: the standard history (its rows from
// cold to hot with cold_to_hot) behind no hotter rows (hotter = 0), rows at
// T9 = 250 and 200 (1), or at T9 = 1000, 500, 300 and 200 (2), earlier in
// time as t ~ 1/T^2; in memory, each made once.
const std::string &table_path(int k) {
    static const std::vector<std::string> paths = [] {
        std::ifstream in(BBNRATES_FUZZ_TABLE);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
        const double first_time = std::strtod(lines[0].c_str(), nullptr);
        const double first_T9 =
            std::strtod(lines[0].c_str() + lines[0].find(' '), nullptr) / (1e3 * HOST_MEV_PER_T9);
        const auto row_at = [&](double T9) {
            std::ostringstream row;
            row.precision(17);
            const double T_keV = T9 * 1e3 * HOST_MEV_PER_T9;
            row << first_time * (first_T9 / T9) * (first_T9 / T9) << " " << T_keV << " -1 " << T_keV
                << " 1 1\n";
            return row.str();
        };
        const std::vector<std::string> hotter[] = {
            {}, {row_at(250), row_at(200)}, {row_at(1000), row_at(500), row_at(300), row_at(200)}};
        std::vector<std::string> made;
        for (int k = 0; k < 6; ++k) {
            std::vector<std::string> rows = lines;
            rows.insert(rows.begin(), hotter[k / 2].begin(), hotter[k / 2].end());
            std::string text;
            if (k & 1) {
                for (auto it = rows.rbegin(); it != rows.rend(); ++it) text += *it;
            } else {
                for (const std::string &row : rows) text += row;
            }
            made.push_back(in_memory(text));
        }
        return made;
    }();
    return paths[static_cast<std::size_t>(k)];
}

void load(int k) {
    static int loaded = -1;
    if (loaded == k) return;
    free_cosmo_data();
    char message[512];
    check(load_cosmo_data_checked(table_path(k).c_str(), message, sizeof message) == 0,
          "the table does not load");
    loaded = k;
}

bool known_status(int status) {
    return status == HOST_NULL_POINTER || status == HOST_BAD_COUNT || status == HOST_BAD_ARGUMENT ||
           (status >= 82 && status <= 85);
}

// The message of a refusal in `room` bytes: one line, ended by its newline
// unless cut to room - 1 bytes.
void check_message(const char *message, int room) {
    const std::size_t length = std::strlen(message);
    const std::size_t most = static_cast<std::size_t>(room) - 1;
    check(length <= most && (length == most || (length > 0 && message[length - 1] == '\n')),
          "a refusal without its message");
    const void *newline = std::memchr(message, '\n', length);
    check(newline == nullptr || newline == message + length - 1, "a message of more than one line");
}

constexpr double untouched = -12345.0;

// One entry point's outcome: a finite Y_p of 0 or more with its rows, or a
// known status with outputs unchanged.
void check_outcome(int status, const char *message, int room, double Y_p, const double *rows,
                   int n_rows, int n_rows_before, int most_rows) {
    if (status != 0) {
        check(known_status(status), "an unknown status");
        if (room > 0) check_message(message, room);
        check(Y_p == untouched, "Y_p written by a refused call");
        check(n_rows == n_rows_before, "n_rows written by a refused call");
        return;
    }
    check(std::isfinite(Y_p) && Y_p >= 0.0, "status 0 with a Y_p that is no finite number >= 0");
    if (room > 0) check(message[0] == '\0', "status 0 with a message");
    if (rows == nullptr) return;
    check(n_rows >= 2 && n_rows <= most_rows, "a row count outside 2 .. n_milestones + 2");
    for (int k = 0; k < n_rows * FREEZEOUT_COLUMNS; ++k) {
        check(std::isfinite(rows[k]), "a row that is no finite number");
    }
    check(rows[0] <= RATE_PN_MAX_T9, "a run that starts hotter than the slot-1 fit's range");
    for (int k = 0; k < n_rows; ++k) {
        const double *row = rows + k * FREEZEOUT_COLUMNS;
        check(row[2] >= 0.0 && row[2] <= 1.0 && row[3] >= 0.0 && row[3] <= 1.0,
              "a neutron fraction outside 0 to 1");
        if (k == 0) continue;
        check(row[0] <= row[-FREEZEOUT_COLUMNS], "a row hotter than the one before it");
        check(row[1] >= row[1 - FREEZEOUT_COLUMNS], "a row earlier than the one before it");
    }
    check(rows[(n_rows - 1) * FREEZEOUT_COLUMNS] == FREEZEOUT_BOTTLENECK_T9,
          "the last row is not the bottleneck");
    check(Y_p == 2.0 * rows[(n_rows - 1) * FREEZEOUT_COLUMNS + 2], "Y_p is not 2 X_n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const auto choice = in.next<std::uint8_t>();
    const double tau_n = in.next<double>(), factor_np = in.next<double>(),
                 factor_pn = in.next<double>(), tau_n_sigma = in.next<double>(),
                 q0 = in.next<double>(), q1 = in.next<double>();
    double steps_per_efold = in.next<double>();
    const auto milestone_word = in.next<std::int32_t>();
    const auto seed = in.next<std::uint64_t>(), first = in.next<std::uint64_t>();
    const auto count_word = in.next<std::int32_t>(), threads = in.next<std::int32_t>();
    const int room = static_cast<int>(in.next<std::uint16_t>() % 600) - 50;
    std::vector<double> milestones;
    while (in.left() && milestones.size() < 8) milestones.push_back(in.next<double>());

    load(((choice & 0x10) != 0 ? 1 : 0) + 2 * ((choice >> 6) % 3));
    // Valid step densities above 2000 make slow runs, not new paths.
    if (steps_per_efold > 2000.0 && steps_per_efold <= FREEZEOUT_MAX_STEPS_PER_EFOLD) {
        steps_per_efold = 2000.0;
    }
    const bool with_rows = (choice & 0x20) == 0;
    std::vector<double> rows((milestones.size() + 2) * FREEZEOUT_COLUMNS, untouched);
    double *rows_out = with_rows ? rows.data() : nullptr;
    int n_rows = -1;
    int *n_rows_out = with_rows ? &n_rows : nullptr;
    double Y_p = untouched;
    std::vector<char> message(room > 0 ? static_cast<std::size_t>(room) : 1, 'x');
    char *message_out = room > 0 ? message.data() : nullptr;
    const int message_room = room > 0 ? room : 0;

    switch (choice % 4) {
        case 0: {
            std::vector<double> standard_rows(FREEZEOUT_ROWS * FREEZEOUT_COLUMNS, untouched);
            const int status = freezeout_run(tau_n, factor_np, factor_pn,
                                             with_rows ? standard_rows.data() : nullptr, n_rows_out,
                                             &Y_p, message_out, room);
            check_outcome(status, message_out, message_room, Y_p,
                          with_rows ? standard_rows.data() : nullptr, n_rows, -1, FREEZEOUT_ROWS);
            break;
        }
        case 1: {
            const int n_milestones = milestone_word < 0             ? -1
                                     : milestone_word >= 0x40000000 ? 0x7ffffffe
                                                                    : milestone_word % 9;
            const bool fits =
                n_milestones >= 0 && n_milestones <= static_cast<int>(milestones.size());
            // counts past what the arrays hold go with arrays the call refuses first
            const int status = freezeout_run_custom(
                tau_n, factor_np, factor_pn, fits ? milestones.data() : nullptr, n_milestones,
                steps_per_efold, fits ? rows_out : nullptr, fits ? n_rows_out : nullptr, &Y_p,
                message_out, room);
            check(fits || status != 0, "a count past the arrays accepted");
            check_outcome(status, message_out, message_room, Y_p, fits ? rows_out : nullptr, n_rows,
                          -1, fits ? n_milestones + 2 : 0);
            break;
        }
        case 2: {
            double q[RATE_SLOTS] = {};
            q[0] = q0;
            q[1] = q1;
            std::vector<double> standard_rows(FREEZEOUT_ROWS * FREEZEOUT_COLUMNS, untouched);
            const int status = freezeout_run_sampled(q, tau_n, tau_n_sigma,
                                                     with_rows ? standard_rows.data() : nullptr,
                                                     n_rows_out, &Y_p, message_out, room);
            check_outcome(status, message_out, message_room, Y_p,
                          with_rows ? standard_rows.data() : nullptr, n_rows, -1, FREEZEOUT_ROWS);
            break;
        }
        default: {
            const int count = count_word % 6 - 1;  // -1 .. 4 (a negative word gives -6 .. -1)
            std::vector<double> Y(4, untouched);
            const int status = freezeout_monte_carlo(seed, first, count, tau_n, tau_n_sigma,
                                                     threads, Y.data(), message_out, room);
            if (status != 0) {
                check(known_status(status), "an unknown status");
                if (message_room > 0) check_message(message_out, message_room);
                break;
            }
            if (message_room > 0) check(message_out[0] == '\0', "status 0 with a message");
            for (int i = 0; i < count; ++i) {
                check(std::isfinite(Y[i]) && Y[i] >= 0.0, "a draw's Y_p is no finite number >= 0");
                double one = untouched;
                check(freezeout_monte_carlo(seed, first + static_cast<std::uint64_t>(i), 1, tau_n,
                                            tau_n_sigma, 1, &one, nullptr, 0) == 0 &&
                          std::memcmp(&one, &Y[i], sizeof one) == 0,
                      "a draw differs from the same draw alone");
            }
            for (int i = count < 0 ? 0 : count; i < 4; ++i) {
                check(Y[i] == untouched, "a Y_p written past count");
            }
        }
    }
    return 0;
}
