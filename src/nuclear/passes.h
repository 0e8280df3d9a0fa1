// SPDX-License-Identifier: BSD-3-Clause
// The passes over the slots (nuclear/fits.h) through the tape (math/tape.h):
// one recording pass and one replaying pass of What, over one temperature or
// four, written once; the sinks a replay fills; evaluate_taped, which runs a
// pair over every group of slots.
//
// The passes of a group are instantiated in its unit, the one place that
// knows its slots: each group unit ends with BBN_SLOT_GROUP_PASSES(, First,
// Last), the one list of the passes the evaluator runs, and every other unit
// sees the same list declared extern at the end of this header.
#pragma once

#include <type_traits>
#include <utility>

#include "math/isa.h"
#include "math/tape.h"
#include "nuclear/fits.h"

namespace bbn::nuclear {

// What a pass over the slots evaluates of each: its central fit, its
// deviations from given central values, or both, the deviations from the
// fit's own value.
enum class Evaluated { fits, deviations, fits_and_deviations };

// The sides of the deviations a pass evaluates, as its sink takes them: a
// variant's pass evaluates its own side alone.
enum class Sides { none, high, low, both };

inline namespace BBN_ISA {

// The value a lane carries: one temperature's, or four in a vec4.
BBN_INLINE double value_of(double x) { return x; }
template <class Pass, class D>
BBN_INLINE D value_of(TapedValue<Pass, D> x) {
    return x.v;
}

// Where a pass puts what it evaluates of slot s: value(s, R) gets its
// central value, deviation(s, d) its deviations, of the sides `sides`: one
// side's value, or both as a DeviationOf.

// The central values into f (double or vec4), and no deviation.
template <class D>
struct IntoValues {
    static constexpr Sides sides = Sides::none;
    D *f;
    template <class V>
    BBN_INLINE void value(int s, V R) {
        f[s] = value_of(R);
    }
};

// The central values into f and the factor of the high or the low variant
// into factor, from that side of each deviation.
template <bool high>
struct IntoFactors : IntoValues<double> {
    static constexpr Sides sides = high ? Sides::high : Sides::low;
    double *factor;
    template <class V>
    BBN_INLINE void deviation(int s, V dev) {
        factor[s] = variant_factor<high>(dev);
    }
};

#if defined(BBN_DIRECT_FORM)
// The central values into f and both sides of the deviations into d (the
// direct form of the tests).
struct IntoDeviations : IntoValues<double> {
    static constexpr Sides sides = Sides::both;
    Deviation *d;
    template <class V>
    BBN_INLINE void deviation(int s, const DeviationOf<V> &dev) {
        d[s] = Deviation(dev);
    }
};
#endif

// The central values into f and the factors of both variants into high and
// low, for the sampled rates.
struct IntoBothFactors : IntoValues<double> {
    static constexpr Sides sides = Sides::both;
    double *high;
    double *low;
    template <class V>
    BBN_INLINE void deviation(int s, const DeviationOf<V> &d) {
        high[s] = variant_factor<true>(d.hi);
        low[s] = variant_factor<false>(d.lo);
    }
};

// The recording pass of a replay into Sink keeps nothing but the tape, of
// the same sides.
template <class Sink>
struct DiscardingSink {
    static constexpr Sides sides = Sink::sides;
    template <class V>
    BBN_INLINE void value(int, V) {}
    template <class V>
    BBN_INLINE void deviation(int, V) {}
};

// The drivers of one group of slots, First..Last: each pass evaluates What
// of every slot of the group (nuclear/passes.h defines them, and each group
// unit instantiates its group there; other units only call them).
template <int First, int Last>
struct SlotGroup {
    static constexpr int size = Last - First + 1;

    // The recording pass of `what` for a replay into Sink, at one
    // temperature (D = double) or four (D = vec4, fits only): the group's
    // calls on tape.  given holds the central values the deviations start
    // from where what is Evaluated::deviations, and is not read otherwise.
    template <Evaluated what, class D, class Sink>
    static void record(const PowersOf<D> &p, TapeOf<D> &tape, const double *given);

    // The replaying pass of the same `what` after the tape's exponentials
    // were evaluated: the group's values into sink.
    template <Evaluated what, class D, class Sink>
    static void replay(const PowersOf<D> &p, TapeOf<D> &tape, const double *given, Sink sink);

#if defined(BBN_DIRECT_FORM)
    // The tests' reference, outside the library: the same formulas over
    // double, one exp call after another.
    template <Evaluated what, class Sink>
    static void direct(const Powers &p, const double *given, Sink sink);
#endif
};

// Runs f(group) for each group, in slot order.
template <class F>
BBN_INLINE void for_each_group(F f) {
    f(SlotGroup<12, 24>{});
    f(SlotGroup<25, 44>{});
    f(SlotGroup<45, 100>{});
}

// The exponentials a recording pass wrote, evaluated together into the
// tape's values, which is then rewound for the replaying pass.  One
// temperature's arguments are padded with zeros to a whole number of
// exps_at_once (a partial group would cost more than a full one).  A pass beyond
// the capacity (which the tests rule out) leaves wrong values, read within
// the tape.
template <class D>
inline void evaluate_exps(TapeOf<D> &tape) {
    int n = tape.exps < TapeOf<D>::exp_capacity ? tape.exps : TapeOf<D>::exp_capacity;
    if constexpr (std::is_same_v<D, double>) {
        for (; n % exps_at_once != 0; ++n) tape.exp_arg[n] = 0.0;  // the capacity is whole groups
    }
    exp_each(tape.exp_arg, tape.exp_value, n);
    tape.rewind();
}

// One pair of passes over the tape (math/tape.h) at one temperature or four:
// the recording pass of `what` over every group, the exponentials it wrote
// evaluated together, four at a time in the AVX2 copy, and the replaying
// pass into sink.  The bits of the same formulas over double, one exp call
// after another, lane by lane.
template <Evaluated what, class D, class Sink>
inline void evaluate_taped(const PowersOf<D> &p, const double *given, Sink sink) {
    TapeOf<D> tape;
    for_each_group([&](auto group) { group.template record<what, D, Sink>(p, tape, given); });
    evaluate_exps(tape);
    for_each_group([&](auto group) { group.template replay<what>(p, tape, given, sink); });
}

// ---- The passes ---------------------------------------------------------

// The powers of one temperature or four as the taped values of a pass, with
// the pass's tape as their context.
template <class Pass, class D>
BBN_INLINE PowersOf<TapedValue<Pass, D>> taped_powers(const PowersOf<D> &p, TapeOf<D> &tape) {
    const auto as = [](D x) { return TapedValue<Pass, D>(x); };
    return {{&tape},    as(p.t9),  as(p.inv),  as(p.t2),   as(p.t3),   as(p.t13),
            as(p.t23),  as(p.t43), as(p.t53),  as(p.tm13), as(p.tm23), as(p.t12),
            as(p.tm12), as(p.t32), as(p.tm32), as(p.ln)};
}

// The sides of slot S's deviations from R that sink takes, into sink.
template <int S, class V, class Sink>
BBN_INLINE void deviate(const PowersOf<V> &p, V R, Sink &sink) {
    if constexpr (Sink::sides == Sides::both) {
        sink.deviation(S, deviations_of<S>(p, R));
    } else if constexpr (Sink::sides != Sides::none) {
        sink.deviation(S, deviation_of<S, Sink::sides == Sides::high>(p, R));
    }
}

// What a pass evaluates of slot S, over V, into sink.  A slot's central
// value is R to its deviations as it comes from the fit.
template <Evaluated what, int S, class V, class Sink>
BBN_INLINE void evaluate_slot(const PowersOf<V> &p, const double *given, Sink &sink) {
    if constexpr (what == Evaluated::deviations) {
        deviate<S>(p, V(given[S]), sink);
    } else {
        const V R = lanes_of<V>(Slot<S>::central(p));
        sink.value(S, R);
        if constexpr (what == Evaluated::fits_and_deviations) deviate<S>(p, R, sink);
    }
}

template <Evaluated what, int First, class V, class Sink, int... K>
BBN_INLINE void evaluate_slots(const PowersOf<V> &p, const double *given, Sink &sink,
                               std::integer_sequence<int, K...>) {
    (evaluate_slot<what, First + K>(p, given, sink), ...);
}

// Flattened, with the lane powers made inside, so that the recording pass
// keeps only what the arguments of the exponentials need, and a replaying
// pass only what its sink takes.
template <int First, int Last>
template <Evaluated what, class D, class Sink>
[[gnu::flatten]] void SlotGroup<First, Last>::record(const PowersOf<D> &p, TapeOf<D> &tape,
                                                     const double *given) {
    DiscardingSink<Sink> sink;
    evaluate_slots<what, First>(taped_powers<RecordingPass>(p, tape), given, sink,
                                std::make_integer_sequence<int, size>{});
}

template <int First, int Last>
template <Evaluated what, class D, class Sink>
[[gnu::flatten]] void SlotGroup<First, Last>::replay(const PowersOf<D> &p, TapeOf<D> &tape,
                                                     const double *given, Sink sink) {
    evaluate_slots<what, First>(taped_powers<ReplayingPass>(p, tape), given, sink,
                                std::make_integer_sequence<int, size>{});
}

#if defined(BBN_DIRECT_FORM)
template <int First, int Last>
template <Evaluated what, class Sink>
void SlotGroup<First, Last>::direct(const Powers &p, const double *given, Sink sink) {
    evaluate_slots<what, First>(static_cast<const PowersOf<double> &>(p), given, sink,
                                std::make_integer_sequence<int, size>{});
}
#endif

}  // namespace BBN_ISA
}  // namespace bbn::nuclear

// The order of the placed code of one call in each copy (BBN_PLACED sorts
// it by these keys): each pair of passes, its recording pass, then its
// replay, each over the groups in slot order, and rates_one between the low
// and the high variants' pairs.  The one list of the keys.
#define BBN_PLACE_LOW_VARIANT "1"
#define BBN_PLACE_RATES_ONE "2"
#define BBN_PLACE_HIGH_VARIANT "3"
#define BBN_PLACE_CENTRAL "4"
#define BBN_PLACE_SAMPLED "5"
#define BBN_PLACE_HIGH_OF_GIVEN "6"
#define BBN_PLACE_LOW_OF_GIVEN "7"
#define BBN_PLACE_BATCH "8"

// The passes the evaluator runs (evaluate.cpp), for the group First..Last:
// for each sink a replay fills, at one temperature, and for the central fits
// of four at once in the AVX2 copy, the recording pass and the replay;
// explicitly instantiated where `prefix` is empty, declared so where it is
// extern.  (A macro, so that the list is written once for the three groups
// and both uses.)
#define BBN_SLOT_GROUP_PASSES(prefix, First, Last)                                                 \
    BBN_PASSES(prefix, BBN_PLACE_LOW_VARIANT, First, Last, Evaluated::fits_and_deviations, double, \
               IntoFactors<false>)                                                                 \
    BBN_PASSES(prefix, BBN_PLACE_HIGH_VARIANT, First, Last, Evaluated::fits_and_deviations,        \
               double, IntoFactors<true>)                                                          \
    BBN_PASSES(prefix, BBN_PLACE_CENTRAL, First, Last, Evaluated::fits, double,                    \
               IntoValues<double>)                                                                 \
    BBN_PASSES(prefix, BBN_PLACE_SAMPLED, First, Last, Evaluated::fits_and_deviations, double,     \
               IntoBothFactors)                                                                    \
    BBN_PASSES(prefix, BBN_PLACE_HIGH_OF_GIVEN, First, Last, Evaluated::deviations, double,        \
               IntoFactors<true>)                                                                  \
    BBN_PASSES(prefix, BBN_PLACE_LOW_OF_GIVEN, First, Last, Evaluated::deviations, double,         \
               IntoFactors<false>)                                                                 \
    BBN_FOUR_LANE_PASSES(prefix, First, Last)                                                      \
    BBN_DIRECT_PASSES(prefix, First, Last)

#define BBN_PASSES(prefix, place, First, Last, what, D, Sink)                       \
    prefix template BBN_PLACED(place ".record." #First) void                        \
    SlotGroup<First, Last>::record<what, D, Sink>(const PowersOf<D> &, TapeOf<D> &, \
                                                  const double *);                  \
    prefix template BBN_PLACED(place ".replay." #First) void                        \
    SlotGroup<First, Last>::replay<what, D, Sink>(const PowersOf<D> &, TapeOf<D> &, \
                                                  const double *, Sink);

#if BBN_FOUR_LANES
#define BBN_FOUR_LANE_PASSES(prefix, First, Last) \
    BBN_PASSES(prefix, BBN_PLACE_BATCH, First, Last, Evaluated::fits, vec4, IntoValues<vec4>)
#else
#define BBN_FOUR_LANE_PASSES(prefix, First, Last)
#endif

#if defined(BBN_DIRECT_FORM)
#define BBN_DIRECT_PASSES(prefix, First, Last)                                                  \
    prefix template void SlotGroup<First, Last>::direct<Evaluated::fits, IntoValues<double>>(   \
        const Powers &, const double *, IntoValues<double>);                                    \
    prefix template void SlotGroup<First, Last>::direct<Evaluated::deviations, IntoDeviations>( \
        const Powers &, const double *, IntoDeviations);
#else
#define BBN_DIRECT_PASSES(prefix, First, Last)
#endif

namespace bbn::nuclear {
inline namespace BBN_ISA {

// Instantiated in the group units alone.
BBN_SLOT_GROUP_PASSES(extern, 12, 24)
BBN_SLOT_GROUP_PASSES(extern, 25, 44)
BBN_SLOT_GROUP_PASSES(extern, 45, 100)

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
