// The passes over the slots of one group (SlotGroup, rates/fits.h): one
// recording pass and one replaying pass of What, over one temperature or
// four, written once.  Only the group units include this header: each ends
// with BBN_SLOT_GROUP_PASSES(First, Last), the one list of the passes the
// evaluator runs, which instantiates them for its group.
#pragma once

#include <utility>

#include "rates/fits.h"
#include "util/isa.h"
#include "util/tape.h"

namespace bbn::nuclear {
inline namespace BBN_ISA {

// The powers of one temperature or four as the lane type of a pass.
template <class Pass, class D>
BBN_INLINE PowersOf<TapeLane<Pass, D>> lane_powers(const PowersOf<D> &p) {
    const auto as = [](D x) { return TapeLane<Pass, D>(x); };
    return {as(p.t9),  as(p.inv),  as(p.t2),  as(p.t3),   as(p.t13),
            as(p.t23), as(p.t43),  as(p.t53), as(p.tm13), as(p.tm23),
            as(p.t12), as(p.tm12), as(p.t32), as(p.tm32), as(p.ln)};
}

// What a pass evaluates of slot S, over V, into sink.  A slot's central
// value is R to its deviations as it comes from the fit.
template <What what, int S, class V, class Sink>
BBN_INLINE void evaluate_slot(const PowersOf<V> &p, const double *given, Sink &sink) {
    if constexpr (what == What::deviations) {
        sink.deviation(S, deviation_of<S>(p, V(given[S])));
    } else {
        const V R = lanes_of<V>(Slot<S>::central(p));
        sink.value(S, R);
        if constexpr (what == What::fits_and_deviations) sink.deviation(S, deviation_of<S>(p, R));
    }
}

template <What what, int First, class V, class Sink, int... K>
BBN_INLINE void evaluate_slots(const PowersOf<V> &p, const double *given, Sink &sink,
                               std::integer_sequence<int, K...>) {
    (evaluate_slot<what, First + K>(p, given, sink), ...);
}

// Flattened, with the lane powers made inside, so that the recording pass
// keeps only what the arguments of the exponentials need, and a replaying
// pass only what its sink takes.
template <int First, int Last>
template <What what, class D>
[[gnu::flatten]] void SlotGroup<First, Last>::record(const PowersOf<D> &p, const double *given) {
    Nowhere sink;
    evaluate_slots<what, First>(lane_powers<RecordingPass>(p), given, sink,
                                std::make_integer_sequence<int, size>{});
}

template <int First, int Last>
template <What what, class D, class Sink>
[[gnu::flatten]] void SlotGroup<First, Last>::replay(const PowersOf<D> &p, const double *given,
                                                     Sink sink) {
    evaluate_slots<what, First>(lane_powers<ReplayingPass>(p), given, sink,
                                std::make_integer_sequence<int, size>{});
}

#if defined(BBN_DIRECT_FORM)
template <int First, int Last>
template <What what, class Sink>
void SlotGroup<First, Last>::direct(const Powers &p, const double *given, Sink sink) {
    evaluate_slots<what, First>(static_cast<const PowersOf<double> &>(p), given, sink,
                                std::make_integer_sequence<int, size>{});
}
#endif

}  // namespace BBN_ISA
}  // namespace bbn::nuclear

// The passes the evaluator runs (evaluate.cpp), instantiated for the group
// First..Last in its unit: each What with each sink its replay fills, at one
// temperature, and the central fits of four at once in the AVX2 copy.  (A
// macro, so that the list is written once and each group unit instantiates
// it with its own bounds.)
#define BBN_SLOT_GROUP_PASSES(First, Last)                                         \
    BBN_RECORD(First, Last, What::fits, double)                                    \
    BBN_REPLAY(First, Last, What::fits, double, IntoValues<double>)                \
    BBN_RECORD(First, Last, What::fits_and_deviations, double)                     \
    BBN_REPLAY(First, Last, What::fits_and_deviations, double, IntoFactors<true>)  \
    BBN_REPLAY(First, Last, What::fits_and_deviations, double, IntoFactors<false>) \
    BBN_REPLAY(First, Last, What::fits_and_deviations, double, IntoDeviations)     \
    BBN_RECORD(First, Last, What::deviations, double)                              \
    BBN_REPLAY(First, Last, What::deviations, double, IntoFactors<true>)           \
    BBN_REPLAY(First, Last, What::deviations, double, IntoFactors<false>)          \
    BBN_FOUR_LANE_PASSES(First, Last)                                              \
    BBN_DIRECT_PASSES(First, Last)

#define BBN_RECORD(First, Last, what, D) \
    template void SlotGroup<First, Last>::record<what, D>(const PowersOf<D> &, const double *);
#define BBN_REPLAY(First, Last, what, D, Sink)                                       \
    template void SlotGroup<First, Last>::replay<what, D, Sink>(const PowersOf<D> &, \
                                                                const double *, Sink);

#if defined(__AVX2__)
#define BBN_FOUR_LANE_PASSES(First, Last)     \
    BBN_RECORD(First, Last, What::fits, vec4) \
    BBN_REPLAY(First, Last, What::fits, vec4, IntoValues<vec4>)
#else
#define BBN_FOUR_LANE_PASSES(First, Last)
#endif

#if defined(BBN_DIRECT_FORM)
#define BBN_DIRECT_PASSES(First, Last)                                              \
    template void SlotGroup<First, Last>::direct<What::fits, IntoValues<double>>(   \
        const Powers &, const double *, IntoValues<double>);                        \
    template void SlotGroup<First, Last>::direct<What::deviations, IntoDeviations>( \
        const Powers &, const double *, IntoDeviations);
#else
#define BBN_DIRECT_PASSES(First, Last)
#endif
