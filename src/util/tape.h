// SPDX-License-Identifier: BSD-3-Clause
// Lane types that let code written once over a type V (the rate fits)
// evaluate all its exponentials together, in vector passes, and still read
// as one formula after another:
//
//   1. run the code over Recording: each exp call writes its argument to the
//      tape, in call order, and returns a placeholder; cube roots and
//      logarithms are computed on the spot and their values written too;
//   2. exp_each evaluates the tape's arguments, four at a time with AVX2;
//   3. run the code again over Replaying: each call takes its value from the
//      tape, in the same order.
//
// Recording and Replaying carry one temperature (a double); Recording4 and
// Replaying4, in the AVX2 copy, four (a vec4), for the batch.  There an
// exponential inside a formula waits on the arithmetic around it, while in
// exp_each the four-lane exponentials follow one another without waiting.
//
// The arithmetic of the types is that of a double or a vec4, so step 3
// gives the bits the plain type would, provided that no argument of an exp,
// cbrt_of or log_of depends on the value of an exp: while recording that
// value is a placeholder.  An exponential whose argument holds the value of
// another is written late_exp: it is not recorded, and is evaluated on the
// spot when replaying, where its argument is known (off the recording's path
// to the vector pass, which would otherwise wait on two exponentials in a
// row).  Any other such call replays a wrong value, which the comparison of
// the taped fits with the direct ones finds.  A pass with more calls than
// the tape holds wraps around it, so that step 3 must not run on it
// (overflowed()).
//
// The branches of the code must take the same sides in both passes: they
// may compare values that depend on no exponential (T9 and its powers), and
// only those.  Over four lanes a branch whose lanes disagree takes both
// sides, in both passes, as over vec4.  An interrupted pass leaves the tape
// as it is; a new tape starts empty.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "util/cbrt.h"
#include "util/exp.h"
#include "util/isa.h"
#include "util/lanes.h"

namespace bbn {
inline namespace BBN_ISA {

// The tape of one pass over lanes of D (double, or vec4 for four
// temperatures).
template <class D>
struct TapeOf {
    static constexpr int exp_capacity = 256;  // powers of two: the indices wrap
    static constexpr int root_capacity = 32;  // cube roots and logarithms each

    int exps = 0;       // exp calls so far in this pass
    int cbrts = 0;      // cbrt calls so far
    int logs = 0;       // log calls so far
    int late_exps = 0;  // late_exp calls so far (they keep nothing)
    D exp_arg[exp_capacity];
    D exp_value[exp_capacity];
    D cbrt_value[root_capacity];
    D log_value[root_capacity];

    bool overflowed() const {
        return exps > exp_capacity || cbrts > root_capacity || logs > root_capacity;
    }
    void rewind() { exps = cbrts = logs = late_exps = 0; }
};

using Tape = TapeOf<double>;

// The tape over D of the pass that runs on this thread.
template <class D = double>
inline TapeOf<D> *&current_tape() {
    static thread_local TapeOf<D> *tape = nullptr;
    return tape;
}

// Makes `tape` the thread's tape over D for its lifetime.
template <class D>
class TapeScopeOf {
  public:
    explicit TapeScopeOf(TapeOf<D> &tape) : previous_(current_tape<D>()) {
        current_tape<D>() = &tape;
    }
    ~TapeScopeOf() { current_tape<D>() = previous_; }
    TapeScopeOf(const TapeScopeOf &) = delete;
    TapeScopeOf &operator=(const TapeScopeOf &) = delete;

  private:
    TapeOf<D> *previous_;
};

using TapeScope = TapeScopeOf<double>;

// How many exponentials exp_each evaluates at a time.
#if defined(__AVX2__)
constexpr int exp_lanes = 4;
#else
constexpr int exp_lanes = 1;
#endif

// y[k] = exp(x[k]) for k < n, with the bits of the scalar exp: four lanes at
// a time with AVX2, where n is a whole number of exp_lanes (the caller pads
// its arguments: evaluate_exps), lane by lane otherwise.
inline void exp_each(const double *x, double *y, int n) {
#if defined(__AVX2__)
    for (int k = 0; k < n; k += exp_lanes) {
        vec4 v;
        std::memcpy(&v, x + k, sizeof v);
        v = bbn::exp(v);
        std::memcpy(y + k, &v, sizeof v);
    }
#else
    for (int k = 0; k < n; ++k) y[k] = bbn::exp(x[k]);
#endif
}

#if defined(__AVX2__)
// y[k] = exp(x[k]) for k < n, four lanes each.
inline void exp_each(const vec4 *x, vec4 *y, int n) {
    for (int k = 0; k < n; ++k) y[k] = bbn::exp(x[k]);
}
#endif

// ---- The lane types ----------------------------------------------------

#if defined(__AVX2__)
// The lanes of a comparison of four-lane tape values: a type of its own, so
// that a branch on it gives tape values of the same pass.
template <class Pass>
struct TapeMask {
    mask4 m;
};
#endif

// A double or a vec4 of one pass: its own type, so that exp, cbrt_of,
// log_of and late_exp on it take the pass's side of the tape.
template <class Pass, class D = double>
struct TapeLane {
    D v;
    TapeLane(double x = 0.0) : v(lanes<D>(x)) {}  // implicit: a double in every lane
    template <class E = D, class = std::enable_if_t<!std::is_same_v<E, double>>>
    explicit TapeLane(D x) : v(x) {}
    explicit operator double() const { return v; }
    friend TapeLane operator+(TapeLane a, TapeLane b) { return TapeLane(a.v + b.v); }
    friend TapeLane operator-(TapeLane a, TapeLane b) { return TapeLane(a.v - b.v); }
    friend TapeLane operator*(TapeLane a, TapeLane b) { return TapeLane(a.v * b.v); }
    friend TapeLane operator/(TapeLane a, TapeLane b) { return TapeLane(a.v / b.v); }
    friend TapeLane operator-(TapeLane a) { return TapeLane(-a.v); }
    // the fits compare with < and <= alone
    friend auto operator<(TapeLane a, TapeLane b) { return lanes_where(a.v < b.v); }
    friend auto operator<=(TapeLane a, TapeLane b) { return lanes_where(a.v <= b.v); }

  private:
    static bool lanes_where(bool c) { return c; }
#if defined(__AVX2__)
    static TapeMask<Pass> lanes_where(mask4 c) { return {c}; }
#endif
};

using Recording = TapeLane<struct RecordingPass>;
using Replaying = TapeLane<struct ReplayingPass>;
#if defined(__AVX2__)
using Recording4 = TapeLane<struct RecordingPass, vec4>;
using Replaying4 = TapeLane<struct ReplayingPass, vec4>;

// Both sides only when the lanes disagree, as over vec4.
template <class Pass, class F, class G>
BBN_INLINE TapeLane<Pass, vec4> branch(TapeMask<Pass> c, F a, G b) {
    using Lane = TapeLane<Pass, vec4>;
    const int lanes_set = _mm256_movemask_pd((__m256d)c.m);
    if (lanes_set == 0xf) return Lane(a());
    if (lanes_set == 0) return Lane(b());
    const Lane x = a(), y = b();
    return Lane(c.m ? x.v : y.v);
}
#endif

template <class Pass, class D>
BBN_INLINE TapeLane<Pass, D> sqrt_of(TapeLane<Pass, D> x) {
    return TapeLane<Pass, D>(sqrt_of(x.v));
}

namespace tape_detail {

// Recording a call evaluated on the spot: its value y goes on the tape, in
// values[n], and is the call's value.
template <class D>
BBN_INLINE TapeLane<RecordingPass, D> kept(D y, int &n, D *values) {
    values[n++ & (TapeOf<D>::root_capacity - 1)] = y;
    return TapeLane<RecordingPass, D>(y);
}

// Replaying any call: its value from values[n].
template <class D>
BBN_INLINE TapeLane<ReplayingPass, D> taken(int &n, const D *values) {
    return TapeLane<ReplayingPass, D>(values[n++]);
}

}  // namespace tape_detail

// Recording: the argument of an exp goes on the tape, its value is a
// placeholder; a cbrt or log is evaluated and its value goes on the tape; a
// late exp is only counted.
template <class D>
BBN_INLINE TapeLane<RecordingPass, D> exp(TapeLane<RecordingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    t.exp_arg[t.exps++ & (TapeOf<D>::exp_capacity - 1)] = x.v;
    return TapeLane<RecordingPass, D>(D{});
}

template <class D>
BBN_INLINE TapeLane<RecordingPass, D> cbrt_of(TapeLane<RecordingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    return tape_detail::kept(cbrt_of(x.v), t.cbrts, t.cbrt_value);
}

template <class D>
BBN_INLINE TapeLane<RecordingPass, D> log_of(TapeLane<RecordingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    return tape_detail::kept(log_of(x.v), t.logs, t.log_value);
}

template <class D>
BBN_INLINE TapeLane<RecordingPass, D> late_exp(TapeLane<RecordingPass, D>) {
    ++current_tape<D>()->late_exps;
    return TapeLane<RecordingPass, D>(D{});
}

// Replaying: each call takes its value from the tape, but a late exp, which
// is evaluated here.
template <class D>
BBN_INLINE TapeLane<ReplayingPass, D> exp(TapeLane<ReplayingPass, D>) {
    TapeOf<D> &t = *current_tape<D>();
    return tape_detail::taken(t.exps, t.exp_value);
}

template <class D>
BBN_INLINE TapeLane<ReplayingPass, D> cbrt_of(TapeLane<ReplayingPass, D>) {
    TapeOf<D> &t = *current_tape<D>();
    return tape_detail::taken(t.cbrts, t.cbrt_value);
}

template <class D>
BBN_INLINE TapeLane<ReplayingPass, D> log_of(TapeLane<ReplayingPass, D>) {
    TapeOf<D> &t = *current_tape<D>();
    return tape_detail::taken(t.logs, t.log_value);
}

template <class D>
BBN_INLINE TapeLane<ReplayingPass, D> late_exp(TapeLane<ReplayingPass, D> x) {
    ++current_tape<D>()->late_exps;
    return TapeLane<ReplayingPass, D>(late_exp(x.v));
}

}  // namespace BBN_ISA
}  // namespace bbn
