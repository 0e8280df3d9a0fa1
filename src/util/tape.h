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
// bits a double would.  Both passes keep track of the values that depend on
// an exp: while recording their values are placeholders, so an exp, cbrt or
// log of such a value (an exponential inside an exponential) is evaluated
// on the spot when replaying instead, where its argument is known.  A pass
// with more calls than the tape holds wraps around it, so that step 3 must
// not run on it (overflowed()); the caller evaluates such a call otherwise.
//
// The branches of the code must take the same sides in both passes: they
// may compare values that depend on no exponential (T9 and its powers), and
// only those.  An interrupted pass leaves the tape as it is; a new Tape
// starts empty.
#pragma once

#include <cmath>
#include <cstring>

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

// How many exponentials exp_each evaluates at a time.
#if defined(__AVX2__)
constexpr int exp_lanes = 4;
#else
constexpr int exp_lanes = 1;
#endif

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

// ---- The lane types ----------------------------------------------------

// A double that knows whether it depends on the value of an exp call.  The
// flags follow the same data flow in both passes, so that a call whose
// argument depends on an exp (its value a placeholder while recording) is
// known as such when replaying, where its argument is known and it is
// evaluated on the spot.  After inlining the flags are constants.
template <class Pass>
struct TapeLane {
    double v;
    bool pending = false;
    TapeLane(double x = 0.0) : v(x) {}  // implicit: a double is one lane
    TapeLane(double x, bool waits) : v(x), pending(waits) {}
    explicit operator double() const { return v; }
    friend TapeLane operator+(TapeLane a, TapeLane b) {
        return {a.v + b.v, a.pending || b.pending};
    }
    friend TapeLane operator-(TapeLane a, TapeLane b) {
        return {a.v - b.v, a.pending || b.pending};
    }
    friend TapeLane operator*(TapeLane a, TapeLane b) {
        return {a.v * b.v, a.pending || b.pending};
    }
    friend TapeLane operator/(TapeLane a, TapeLane b) {
        return {a.v / b.v, a.pending || b.pending};
    }
    friend TapeLane operator-(TapeLane a) { return {-a.v, a.pending}; }
    friend bool operator<(TapeLane a, TapeLane b) { return a.v < b.v; }
    friend bool operator<=(TapeLane a, TapeLane b) { return a.v <= b.v; }
    friend bool operator>(TapeLane a, TapeLane b) { return a.v > b.v; }
    friend bool operator>=(TapeLane a, TapeLane b) { return a.v >= b.v; }
};

using Recording = TapeLane<struct RecordingPass>;
using Replaying = TapeLane<struct ReplayingPass>;

template <class Pass>
BBN_INLINE TapeLane<Pass> sqrt_of(TapeLane<Pass> x) {
    return {std::sqrt(x.v), x.pending};
}

// Recording: the argument of an exp goes on the tape, its value is a
// placeholder; a cbrt or log is evaluated and its value goes on the tape.
// The calls on placeholders write 0, which the replay never reads.
BBN_INLINE Recording exp(Recording x) {
    Tape &t = *current_tape();
    t.exp_arg[t.exps++ & (Tape::exp_capacity - 1)] = x.pending ? 0.0 : x.v;
    return {0.0, true};
}

BBN_INLINE Recording cbrt_of(Recording x) {
    Tape &t = *current_tape();
    const double y = x.pending ? 0.0 : bbn::cbrt(x.v);
    t.cbrt_value[t.cbrts++ & (Tape::root_capacity - 1)] = y;
    return {y, x.pending};
}

BBN_INLINE Recording log_of(Recording x) {
    Tape &t = *current_tape();
    const double y = x.pending ? 0.0 : std::log(x.v);
    t.log_value[t.logs++ & (Tape::root_capacity - 1)] = y;
    return {y, x.pending};
}

// Replaying: each call takes its value from the tape, or evaluates it where
// its argument depends on an exp.
BBN_INLINE Replaying exp(Replaying x) {
    Tape &t = *current_tape();
    const int k = t.exps++;
    return {x.pending ? bbn::exp(x.v) : t.exp_value[k], true};
}

BBN_INLINE Replaying cbrt_of(Replaying x) {
    Tape &t = *current_tape();
    const int k = t.cbrts++;
    return {x.pending ? bbn::cbrt(x.v) : t.cbrt_value[k], x.pending};
}

BBN_INLINE Replaying log_of(Replaying x) {
    Tape &t = *current_tape();
    const int k = t.logs++;
    return {x.pending ? std::log(x.v) : t.log_value[k], x.pending};
}

}  // namespace BBN_ISA
}  // namespace bbn
