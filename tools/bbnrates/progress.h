// SPDX-License-Identifier: BSD-3-Clause
// A progress line on standard error for work that takes a while: shown only
// when the stream is a terminal, only once the work has run for a second,
// redrawn at most ten times a second, and erased when the work is done, so
// that nothing of it stays in the terminal or reaches a file or a pipe.
//
//   \r<command>: <done> of <total> <unit> (<percent>%), <rate>/s, <time> left\e[K
//
// with <command> the name the command's messages begin with ("bbnrates
// freezeout"), the rate the units done per second since the start, and the
// time the rest takes at that rate, rounded up: "N s" below 100 s, then "N
// min" below 100 min, then "N h".  The line ends by erasing what a longer
// line before it left.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace bbn::tool {

class Progress {
  public:
    using Clock = std::function<double()>;  // seconds from any fixed moment

    // Whether a progress line is wanted on `err`: a terminal, not --quiet.
    static bool wanted(std::FILE *err, bool quiet) {
        if (quiet || err == nullptr) return false;
        const int descriptor = fileno(err);
        return descriptor >= 0 && isatty(descriptor) == 1;
    }

    static double steady_seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // `shown` as wanted() tells; a line that is not shown is never written.
    Progress(std::FILE *err, std::string command, std::string unit, long long total, bool shown,
             Clock clock = steady_seconds)
        : err_(err),
          command_(std::move(command)),
          unit_(std::move(unit)),
          total_(total),
          shown_(shown),
          clock_(std::move(clock)),
          start_(clock_()) {}

    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;
    ~Progress() { finish(); }

    bool shown() const { return shown_; }

    void update(long long done) {
        if (!shown_) return;
        const double now = clock_();
        if (now - start_ < delay || (drawn_ && now - last_ < interval)) return;
        const double percent =
            total_ > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total_) : 100.0;
        const double rate = static_cast<double>(done) / (now - start_);
        std::fprintf(err_, "\r%s: %lld of %lld %s (%.0f%%), %.*f/s, %s left\033[K",
                     command_.c_str(), done, total_, unit_.c_str(), percent, rate < 10.0 ? 1 : 0,
                     rate, time_left(static_cast<double>(total_ - done) / rate).c_str());
        std::fflush(err_);
        drawn_ = true;
        last_ = now;
    }

    // Erases the line, if one was drawn.
    void finish() {
        if (!drawn_) return;
        std::fputs("\r\033[K", err_);
        std::fflush(err_);
        drawn_ = false;
    }

    static constexpr double delay = 1.0;     // s before the first line
    static constexpr double interval = 0.1;  // s between redraws

    // "N s", "N min" or "N h", N rounded up; "?" before anything is done.
    static std::string time_left(double seconds) {
        if (!std::isfinite(seconds)) return "?";
        const double minutes = seconds / 60.0, hours = minutes / 60.0;
        char text[32];
        if (seconds < 100.0) {
            std::snprintf(text, sizeof text, "%.0f s", std::ceil(seconds));
        } else if (minutes < 100.0) {
            std::snprintf(text, sizeof text, "%.0f min", std::ceil(minutes));
        } else {
            std::snprintf(text, sizeof text, "%.0f h", std::ceil(hours));
        }
        return text;
    }

  private:
    std::FILE *err_;
    std::string command_, unit_;
    long long total_;
    bool shown_;
    Clock clock_;
    double start_;
    double last_ = 0.0;
    bool drawn_ = false;
};

}  // namespace bbn::tool
