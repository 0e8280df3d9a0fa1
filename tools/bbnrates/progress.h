// A progress line on standard error for work that takes a while: shown only
// when the stream is a terminal, only once the work has run for a second,
// redrawn at most ten times a second, and erased when the work is done, so
// that nothing of it stays in the terminal or reaches a file or a pipe.
//
//   \r<what>: <done> of <total> (<percent>%)
#pragma once

#include <unistd.h>

#include <chrono>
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
    Progress(std::FILE *err, std::string what, long long total, bool shown,
             Clock clock = steady_seconds)
        : err_(err),
          what_(std::move(what)),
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
        std::fprintf(err_, "\r%s: %lld of %lld (%.0f%%)", what_.c_str(), done, total_, percent);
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

  private:
    std::FILE *err_;
    std::string what_;
    long long total_;
    bool shown_;
    Clock clock_;
    double start_;
    double last_ = 0.0;
    bool drawn_ = false;
};

}  // namespace bbn::tool
