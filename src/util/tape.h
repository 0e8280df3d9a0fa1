// Lane types that let code written once over a type V (the rate fits)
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
// Recording and Replaying carry one temperature (a double); Recording4 and
// Replaying4, in the AVX2 copy, four (a vec4), for the batch.  There an
// exponential inside a formula waits on the arithmetic around it, while in
// exp_each the four-lane exponentials follow one another without waiting.
//
// The arithmetic of the types is that of a double or a vec4, so step 3
// gives the bits the plain type would.  Both passes keep track of the
// values that depend on an exp: while recording their values are
// placeholders, so an exp, cbrt or log of such a value (an exponential
// inside an exponential) is evaluated on the spot when replaying instead,
// where its argument is known.  A pass with more calls than the tape holds
// wraps around it, so that step 3 must not run on it (overflowed()); the
// caller evaluates such a call otherwise.
//
// The branches of the code must take the same sides in both passes: they
// may compare values that depend on no exponential (T9 and its powers), and
// only those.  Over four lanes a branch whose lanes disagree takes both
// sides, in both passes, as over vec4.  An interrupted pass leaves the tape
// as it is; a new tape starts empty.
#pragma once

#include <cmath>
#include <cstring>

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

    int exps = 0;   // exp calls so far in this pass
    int cbrts = 0;  // cbrt calls so far
    int logs = 0;   // log calls so far
    D exp_arg[exp_capacity];
    D exp_value[exp_capacity];
    D cbrt_value[root_capacity];
    D log_value[root_capacity];

    bool overflowed() const {
        return exps > exp_capacity || cbrts > root_capacity || logs > root_capacity;
    }
    void rewind() { exps = cbrts = logs = 0; }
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

// A double or a vec4 that knows whether it depends on the value of an exp
// call.  The flags follow the same data flow in both passes, so that a call
// whose argument depends on an exp (its value a placeholder while
// recording) is known as such when replaying, where its argument is known
// and it is evaluated on the spot.  After inlining the flags are constants.
template <class Pass, class D = double>
struct TapeLane {
    D v;
    bool pending = false;
    TapeLane(double x = 0.0) : v(lanes<D>(x)) {}  // implicit: a double in every lane
    TapeLane(D x, bool waits) : v(x), pending(waits) {}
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
    return Lane{c.m ? x.v : y.v, x.pending || y.pending};
}
#endif

template <class Pass, class D>
BBN_INLINE TapeLane<Pass, D> sqrt_of(TapeLane<Pass, D> x) {
    return {sqrt_of(x.v), x.pending};
}

// Recording: the argument of an exp goes on the tape, its value is a
// placeholder; a cbrt or log is evaluated and its value goes on the tape.
// The calls on placeholders write 0, which the replay never reads.
template <class D>
BBN_INLINE TapeLane<RecordingPass, D> exp(TapeLane<RecordingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    t.exp_arg[t.exps++ & (TapeOf<D>::exp_capacity - 1)] = x.pending ? D{} : x.v;
    return {D{}, true};
}

template <class D>
BBN_INLINE TapeLane<RecordingPass, D> cbrt_of(TapeLane<RecordingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    const D y = x.pending ? D{} : cbrt_of(x.v);
    t.cbrt_value[t.cbrts++ & (TapeOf<D>::root_capacity - 1)] = y;
    return {y, x.pending};
}

template <class D>
BBN_INLINE TapeLane<RecordingPass, D> log_of(TapeLane<RecordingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    const D y = x.pending ? D{} : log_of(x.v);
    t.log_value[t.logs++ & (TapeOf<D>::root_capacity - 1)] = y;
    return {y, x.pending};
}

// Replaying: each call takes its value from the tape, or evaluates it where
// its argument depends on an exp.
template <class D>
BBN_INLINE TapeLane<ReplayingPass, D> exp(TapeLane<ReplayingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    const int k = t.exps++;
    return {x.pending ? bbn::exp(x.v) : t.exp_value[k], true};
}

template <class D>
BBN_INLINE TapeLane<ReplayingPass, D> cbrt_of(TapeLane<ReplayingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    const int k = t.cbrts++;
    return {x.pending ? cbrt_of(x.v) : t.cbrt_value[k], x.pending};
}

template <class D>
BBN_INLINE TapeLane<ReplayingPass, D> log_of(TapeLane<ReplayingPass, D> x) {
    TapeOf<D> &t = *current_tape<D>();
    const int k = t.logs++;
    return {x.pending ? log_of(x.v) : t.log_value[k], x.pending};
}

}  // namespace BBN_ISA
}  // namespace bbn
