// SPDX-License-Identifier: BSD-3-Clause
// The value types of the passes over the tape, which let code written once
// over a type V (the rate fits) evaluate all its exponentials together, in
// vector passes, and still read as one formula after another:
//
//   1. run the code over Recording: each exp call writes its argument to the
//      tape, in call order, and returns a placeholder; cube roots and
//      logarithms are computed on the spot and their values written too;
//   2. exp_each evaluates the tape's arguments, four at a time with AVX2;
//   3. run the code again over Replaying: each call takes its value from the
//      tape, in the same order.
//
// Each call takes the context of its pass first, exp(c, x) (math/lanes.h),
// and the context of a pass over the tape is the tape itself: a pass reads
// and writes no state but the tape it is handed.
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

#include "math/cbrt.h"
#include "math/exp.h"
#include "math/isa.h"
#include "math/lanes.h"

namespace bbn {
inline namespace BBN_ISA {

// The tape of one pass over values of D (double, or vec4 for four
// temperatures).
template <class D>
struct TapeOf {
    static constexpr int exp_capacity = 256;  // powers of two: the indices wrap
    static constexpr int root_capacity = 32;  // cube roots and logarithms each

    int exps = 0;  // exp calls so far in this pass
    int cbrts = 0;
    int logs = 0;
#if defined(BBN_TAPE_COUNTS)
    int late_exps = 0;  // counted in the tests' build alone: a late exp keeps nothing
#endif
    D exp_arg[exp_capacity];
    D exp_value[exp_capacity];
    D cbrt_value[root_capacity];
    D log_value[root_capacity];

    bool overflowed() const {
        return exps > exp_capacity || cbrts > root_capacity || logs > root_capacity;
    }
    void rewind() {
        exps = cbrts = logs = 0;
#if defined(BBN_TAPE_COUNTS)
        late_exps = 0;
#endif
    }
};

// How many exponentials exp_each evaluates at a time.
#if BBN_FOUR_LANES
constexpr int exps_at_once = 4;
#else
constexpr int exps_at_once = 1;
#endif

// y[k] = exp(x[k]) for k < n, with the bits of the scalar exp: four lanes at
// a time with AVX2, where n is a whole number of exps_at_once (the caller pads
// its arguments: evaluate_exps), lane by lane otherwise.
inline void exp_each(const double *x, double *y, int n) {
#if BBN_FOUR_LANES
    for (int k = 0; k < n; k += exps_at_once) {
        vec4 v;
        std::memcpy(&v, x + k, sizeof v);
        v = bbn::exp(v);
        std::memcpy(y + k, &v, sizeof v);
    }
#else
    for (int k = 0; k < n; ++k) y[k] = bbn::exp(x[k]);
#endif
}

#if BBN_FOUR_LANES
// y[k] = exp(x[k]) for k < n, four lanes each.
inline void exp_each(const vec4 *x, vec4 *y, int n) {
    for (int k = 0; k < n; ++k) y[k] = bbn::exp(x[k]);
}
#endif

// ---- The taped values ---------------------------------------------------

#if BBN_FOUR_LANES
// The lanes of a comparison of four-lane taped values: a type of its own, so
// that a branch on it gives taped values of the same pass.
template <class Pass>
struct TapedMask {
    mask4 m;
};
#endif

// A double or a vec4 of one pass: its own type, so that exp, cbrt_of,
// log_of and late_exp on it take the pass's side of the tape.
template <class Pass, class D = double>
struct TapedValue {
    D v;
    TapedValue(double x = 0.0) : v(lanes<D>(x)) {}  // implicit: a double in every lane
    template <class E = D, class = std::enable_if_t<!std::is_same_v<E, double>>>
    explicit TapedValue(D x) : v(x) {}
    explicit operator double() const { return v; }
    friend TapedValue operator+(TapedValue a, TapedValue b) { return TapedValue(a.v + b.v); }
    friend TapedValue operator-(TapedValue a, TapedValue b) { return TapedValue(a.v - b.v); }
    friend TapedValue operator*(TapedValue a, TapedValue b) { return TapedValue(a.v * b.v); }
    friend TapedValue operator/(TapedValue a, TapedValue b) { return TapedValue(a.v / b.v); }
    friend TapedValue operator-(TapedValue a) { return TapedValue(-a.v); }
    // the fits compare with < and <= alone
    friend auto operator<(TapedValue a, TapedValue b) { return lanes_where(a.v < b.v); }
    friend auto operator<=(TapedValue a, TapedValue b) { return lanes_where(a.v <= b.v); }

  private:
    static bool lanes_where(bool c) { return c; }
#if BBN_FOUR_LANES
    static TapedMask<Pass> lanes_where(mask4 c) { return {c}; }
#endif
};

template <class D>
using RecordingOf = TapedValue<struct RecordingPass, D>;
template <class D>
using ReplayingOf = TapedValue<struct ReplayingPass, D>;
using Recording = RecordingOf<double>;
using Replaying = ReplayingOf<double>;
#if BBN_FOUR_LANES
using Recording4 = RecordingOf<vec4>;
using Replaying4 = ReplayingOf<vec4>;

// Both sides only when the lanes disagree, as over vec4.
template <class Pass, class F, class G>
BBN_INLINE TapedValue<Pass, vec4> branch(TapedMask<Pass> c, F a, G b) {
    using Value = TapedValue<Pass, vec4>;
    const int lanes_set = lane_bits(c.m);
    if (lanes_set == 0xf) return Value(a());
    if (lanes_set == 0) return Value(b());
    const Value x = a(), y = b();
    return Value(c.m ? x.v : y.v);
}
#endif

// The context of a pass over the tape: the tape its calls write or read.
template <class Pass, class D>
struct PassContext<TapedValue<Pass, D>> {
    TapeOf<D> *tape;
};

template <class Pass, class D>
BBN_INLINE TapedValue<Pass, D> sqrt_of(TapedValue<Pass, D> x) {
    return TapedValue<Pass, D>(sqrt_of(x.v));
}

namespace tape_detail {

// Recording a call evaluated on the spot: its value y goes on the tape, in
// values[n], and is the call's value.  The index wraps within the tape.
template <class D, int N>
BBN_INLINE TapedValue<RecordingPass, D> record_value(D y, int &n, D (&values)[N]) {
    values[n++ & (N - 1)] = y;
    return TapedValue<RecordingPass, D>(y);
}

// Replaying any call: its value from values[n], the index wrapped as when
// recording, so that a pass that overflowed reads wrong values but within
// the tape.
template <class D, int N>
BBN_INLINE TapedValue<ReplayingPass, D> replay_value(int &n, const D (&values)[N]) {
    return TapedValue<ReplayingPass, D>(values[n++ & (N - 1)]);
}

}  // namespace tape_detail

// Recording: the argument of an exp goes on the tape, its value is a
// placeholder; a cbrt or log is evaluated and its value goes on the tape; a
// late exp is only counted.  The argument's type follows from the context's,
// so that a double argument converts.

template <class D>
BBN_INLINE RecordingOf<D> exp(const PassContext<RecordingOf<D>> &c, nondeduced<RecordingOf<D>> x) {
    TapeOf<D> &t = *c.tape;
    t.exp_arg[t.exps++ & (TapeOf<D>::exp_capacity - 1)] = x.v;
    return RecordingOf<D>(D{});
}

template <class D>
BBN_INLINE RecordingOf<D> cbrt_of(const PassContext<RecordingOf<D>> &c,
                                  nondeduced<RecordingOf<D>> x) {
    TapeOf<D> &t = *c.tape;
    return tape_detail::record_value(cbrt_of(x.v), t.cbrts, t.cbrt_value);
}

template <class D>
BBN_INLINE RecordingOf<D> log_of(const PassContext<RecordingOf<D>> &c,
                                 nondeduced<RecordingOf<D>> x) {
    TapeOf<D> &t = *c.tape;
    return tape_detail::record_value(log_of(x.v), t.logs, t.log_value);
}

template <class D>
BBN_INLINE RecordingOf<D> late_exp([[maybe_unused]] const PassContext<RecordingOf<D>> &c,
                                   nondeduced<RecordingOf<D>>) {
#if defined(BBN_TAPE_COUNTS)
    ++c.tape->late_exps;
#endif
    return RecordingOf<D>(D{});
}

// Replaying: each call takes its value from the tape, but a late exp, which
// is evaluated here.
template <class D>
BBN_INLINE ReplayingOf<D> exp(const PassContext<ReplayingOf<D>> &c, nondeduced<ReplayingOf<D>>) {
    TapeOf<D> &t = *c.tape;
    return tape_detail::replay_value(t.exps, t.exp_value);
}

template <class D>
BBN_INLINE ReplayingOf<D> cbrt_of(const PassContext<ReplayingOf<D>> &c,
                                  nondeduced<ReplayingOf<D>>) {
    TapeOf<D> &t = *c.tape;
    return tape_detail::replay_value(t.cbrts, t.cbrt_value);
}

template <class D>
BBN_INLINE ReplayingOf<D> log_of(const PassContext<ReplayingOf<D>> &c, nondeduced<ReplayingOf<D>>) {
    TapeOf<D> &t = *c.tape;
    return tape_detail::replay_value(t.logs, t.log_value);
}

template <class D>
BBN_INLINE ReplayingOf<D> late_exp([[maybe_unused]] const PassContext<ReplayingOf<D>> &c,
                                   nondeduced<ReplayingOf<D>> x) {
#if defined(BBN_TAPE_COUNTS)
    ++c.tape->late_exps;
#endif
    return ReplayingOf<D>(bbn::exp(x.v));
}

}  // namespace BBN_ISA
}  // namespace bbn
