// Two lane types that let code written once over a type V (the rate fits)
// evaluate all its exponentials together, in vector passes, and still read
// as one formula after another:
//
//   1. run the code over Recording: each exp call writes its argument to the
//      tape, in call order, and returns a placeholder; cube roots and
//      logarithms are computed on the spot and their values written too;
//   2. exp_each evaluates the tape's arguments, four at a time with AVX2;
//   3. run the code again over Replaying: each exp, cbrt and log call takes
//      its value from the tape, in the same order.
//
// The arithmetic of both types is that of a double, so step 3 gives the
// bits a double would.  Step 1 keeps track of the values that depend on a
// placeholder: an exp, cbrt or log of such a value (an exponential inside
// an exponential) is marked NaN on the tape and computed in step 3 instead,
// where its argument is known.  A NaN on the tape is only ever recomputed:
// these functions give NaN for a NaN only, and the same NaN again.  A pass
// with more calls than the tape holds wraps around it, so that step 3 must
// not run on it (overflowed()); the caller evaluates such a call otherwise.
//
// The branches of the code must take the same sides in both passes: they
// may compare values that depend on no exponential (T9 and its powers), and
// only those.  An interrupted pass leaves the tape as it is; a new Tape
// starts empty.
#pragma once

#include <cmath>
#include <limits>

#include "util/cbrt.h"
#include "util/exp.h"
#include "util/isa.h"

namespace bbn {
inline namespace BBN_ISA {

struct Tape {
    static constexpr int exp_capacity = 256;  // powers of two: the indices wrap
    static constexpr int root_capacity = 32;  // cube roots and logarithms each

    int exps = 0;   // exp calls so far in this pass
    int cbrts = 0;  // cbrt calls so far
    int logs = 0;   // log calls so far
    double exp_arg[exp_capacity];
    double exp_value[exp_capacity];
    double cbrt_value[root_capacity];
    double log_value[root_capacity];

    bool overflowed() const {
        return exps > exp_capacity || cbrts > root_capacity || logs > root_capacity;
    }
    void rewind() { exps = cbrts = logs = 0; }
};

// The tape of the pass that runs on this thread.
inline Tape *&current_tape() {
    static thread_local Tape *tape = nullptr;
    return tape;
}

// Makes `tape` the thread's tape for its lifetime.
class TapeScope {
  public:
    explicit TapeScope(Tape &tape) : previous_(current_tape()) { current_tape() = &tape; }
    ~TapeScope() { current_tape() = previous_; }
    TapeScope(const TapeScope &) = delete;
    TapeScope &operator=(const TapeScope &) = delete;

  private:
    Tape *previous_;
};

// y[k] = exp(x[k]) for k < n, with the bits of the scalar exp: four lanes at
// a time with AVX2, lane by lane otherwise.
inline void exp_each(const double *x, double *y, int n) {
    int k = 0;
#if defined(__AVX2__)
    for (; k + 4 <= n; k += 4) {
        vec4 v;
        std::memcpy(&v, x + k, sizeof v);
        v = bbn::exp(v);
        std::memcpy(y + k, &v, sizeof v);
    }
    if (k < n) {
        vec4 v{};
        for (int j = 0; k + j < n; ++j) v[j] = x[k + j];
        v = bbn::exp(v);
        for (int j = 0; k + j < n; ++j) y[k + j] = v[j];
    }
#else
    for (; k < n; ++k) y[k] = bbn::exp(x[k]);
#endif
}

// ---- Recording ---------------------------------------------------------

// A double that knows whether it depends on an exponential not yet
// evaluated (a placeholder).
struct Recording {
    double v;
    bool pending = false;
    Recording(double x = 0.0) : v(x) {}  // implicit: a double is one lane
    Recording(double x, bool waits) : v(x), pending(waits) {}
    explicit operator double() const { return v; }
    friend Recording operator+(Recording a, Recording b) {
        return {a.v + b.v, a.pending || b.pending};
    }
    friend Recording operator-(Recording a, Recording b) {
        return {a.v - b.v, a.pending || b.pending};
    }
    friend Recording operator*(Recording a, Recording b) {
        return {a.v * b.v, a.pending || b.pending};
    }
    friend Recording operator/(Recording a, Recording b) {
        return {a.v / b.v, a.pending || b.pending};
    }
    friend Recording operator-(Recording a) { return {-a.v, a.pending}; }
    friend bool operator<(Recording a, Recording b) { return a.v < b.v; }
    friend bool operator<=(Recording a, Recording b) { return a.v <= b.v; }
    friend bool operator>(Recording a, Recording b) { return a.v > b.v; }
    friend bool operator>=(Recording a, Recording b) { return a.v >= b.v; }
};

namespace tape_detail {
constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
}

BBN_INLINE Recording exp(Recording x) {
    Tape &t = *current_tape();
    t.exp_arg[t.exps++ & (Tape::exp_capacity - 1)] = x.pending ? tape_detail::unknown : x.v;
    return {0.0, true};
}

BBN_INLINE Recording cbrt_of(Recording x) {
    Tape &t = *current_tape();
    const double y = x.pending ? tape_detail::unknown : bbn::cbrt(x.v);
    t.cbrt_value[t.cbrts++ & (Tape::root_capacity - 1)] = y;
    return {y, x.pending};
}

BBN_INLINE Recording log_of(Recording x) {
    Tape &t = *current_tape();
    const double y = x.pending ? tape_detail::unknown : std::log(x.v);
    t.log_value[t.logs++ & (Tape::root_capacity - 1)] = y;
    return {y, x.pending};
}

BBN_INLINE Recording sqrt_of(Recording x) { return {std::sqrt(x.v), x.pending}; }

// ---- Replaying ---------------------------------------------------------

struct Replaying {
    double v;
    Replaying(double x = 0.0) : v(x) {}  // implicit: a double is one lane
    explicit operator double() const { return v; }
    friend Replaying operator+(Replaying a, Replaying b) { return a.v + b.v; }
    friend Replaying operator-(Replaying a, Replaying b) { return a.v - b.v; }
    friend Replaying operator*(Replaying a, Replaying b) { return a.v * b.v; }
    friend Replaying operator/(Replaying a, Replaying b) { return a.v / b.v; }
    friend Replaying operator-(Replaying a) { return -a.v; }
    friend bool operator<(Replaying a, Replaying b) { return a.v < b.v; }
    friend bool operator<=(Replaying a, Replaying b) { return a.v <= b.v; }
    friend bool operator>(Replaying a, Replaying b) { return a.v > b.v; }
    friend bool operator>=(Replaying a, Replaying b) { return a.v >= b.v; }
};

namespace tape_detail {
// The calls the tape could not answer, out of the way of the usual path.
[[gnu::noinline, gnu::cold]] inline double exp_now(double x) { return bbn::exp(x); }
[[gnu::noinline, gnu::cold]] inline double cbrt_now(double x) { return bbn::cbrt(x); }
[[gnu::noinline, gnu::cold]] inline double log_now(double x) { return std::log(x); }
}  // namespace tape_detail

BBN_INLINE Replaying exp(Replaying x) {
    Tape &t = *current_tape();
    const double y = t.exp_value[t.exps++];
    if (__builtin_expect(y != y, 0)) return tape_detail::exp_now(x.v);
    return y;
}

BBN_INLINE Replaying cbrt_of(Replaying x) {
    Tape &t = *current_tape();
    const double y = t.cbrt_value[t.cbrts++];
    if (__builtin_expect(y != y, 0)) return tape_detail::cbrt_now(x.v);
    return y;
}

BBN_INLINE Replaying log_of(Replaying x) {
    Tape &t = *current_tape();
    const double y = t.log_value[t.logs++];
    if (__builtin_expect(y != y, 0)) return tape_detail::log_now(x.v);
    return y;
}

BBN_INLINE Replaying sqrt_of(Replaying x) { return std::sqrt(x.v); }

}  // namespace BBN_ISA
}  // namespace bbn
