// SPDX-License-Identifier: BSD-3-Clause
// The probes of one test-only copy of the slot groups (probes.h), compiled
// with the group units in the copy's namespace and with the direct form.
#include "internal/probes.h"

#include "rates/passes.h"
#include "util/tape.h"

namespace bbn::probes {
inline namespace BBN_ISA {

namespace {

using namespace bbn::nuclear;

void direct_central(double T9, double *f) {
    const Powers p(T9);
    for_each_group(
        [&](auto group) { group.template direct<What::fits>(p, nullptr, IntoValues<double>{f}); });
}

void direct_deviations(double T9, const double *f, double *hi, double *lo) {
    const Powers p(T9);
    Deviation d[RATE_SLOTS];
    for_each_group([&](auto group) {
        group.template direct<What::deviations>(p, f, IntoDeviations{{nullptr}, d});
    });
    for (int s = first_slot; s <= last_slot; ++s) {
        hi[s] = d[s].hi;
        lo[s] = d[s].lo;
    }
}

void taped_central(double T9, double *f) {
    evaluate_taped<What::fits>(Powers(T9), nullptr, IntoValues<double>{f});
}

void taped_central4(const double *T9, double *f) {
#if defined(__AVX2__)
    const vec4 t{T9[0], T9[1], T9[2], T9[3]};
    vec4 out[RATE_SLOTS];
    evaluate_taped<What::fits>(powers_of(t), nullptr, IntoValues<vec4>{out});
    for (int k = 0; k < 4; ++k) {
        for (int s = first_slot; s <= last_slot; ++s) f[k * RATE_SLOTS + s] = out[s][k];
    }
#else
    (void)T9;
    (void)f;
#endif
}

template <What what>
void factors_of(bool high, double T9, double *f, double *factor) {
    const Powers p(T9);
    const double *given = what == What::deviations ? f : nullptr;
    if (high) {
        evaluate_taped<what>(p, given, IntoFactors<true>{{f}, factor});
    } else {
        evaluate_taped<what>(p, given, IntoFactors<false>{{f}, factor});
    }
}

void taped_factors(What what, bool high, double T9, double *f, double *factor) {
    if (what == What::deviations) return factors_of<What::deviations>(high, T9, f, factor);
    factors_of<What::fits_and_deviations>(high, T9, f, factor);
}

void taped_both_factors(double T9, double *f, double *high, double *low) {
    evaluate_taped<What::fits_and_deviations>(Powers(T9), nullptr, IntoBothFactors{{f}, high, low});
}

template <class D>
TapeCalls calls_on(const TapeOf<D> &t) {
    return {t.exps, t.cbrts, t.logs, t.late_exps};
}

// evaluate_taped with the calls of each pass.
template <What what, class D, class Sink>
PassCalls counted_passes(const PowersOf<D> &p, const double *given, Sink sink) {
    TapeOf<D> tape;
    const TapeScopeOf<D> scope(tape);
    PassCalls calls;
    for_each_group([&](auto group) { group.template record<what, D, Sink>(p, given); });
    calls.recorded = calls_on(tape);
    evaluate_exps(tape);
    for_each_group([&](auto group) { group.template replay<what>(p, given, sink); });
    calls.replayed = calls_on(tape);
    return calls;
}

// The passes of `what` into a sink of one side, the high one where `high`.
template <What what>
PassCalls one_side_calls(bool high, const Powers &p, const double *given, double *f,
                         double *factor) {
    if (high) return counted_passes<what>(p, given, IntoFactors<true>{{f}, factor});
    return counted_passes<what>(p, given, IntoFactors<false>{{f}, factor});
}

PassCalls calls(What what, Sides sides, int lanes, const double *T9) {
    double f[RATE_SLOTS], factor[RATE_SLOTS], low[RATE_SLOTS];
    if (lanes == 4) {
#if defined(__AVX2__)
        const vec4 t{T9[0], T9[1], T9[2], T9[3]};
        vec4 out[RATE_SLOTS];
        if (what == What::fits) {
            return counted_passes<What::fits>(powers_of(t), nullptr, IntoValues<vec4>{out});
        }
#endif
        return {};
    }
    const Powers p(*T9);
    switch (what) {
        case What::fits:
            return counted_passes<What::fits>(p, nullptr, IntoValues<double>{f});
        case What::deviations:
            taped_central(*T9, f);
            return one_side_calls<What::deviations>(sides == Sides::high, p, f, f, factor);
        case What::fits_and_deviations:
            if (sides == Sides::both) {
                return counted_passes<What::fits_and_deviations>(p, nullptr,
                                                                 IntoBothFactors{{f}, factor, low});
            }
            return one_side_calls<What::fits_and_deviations>(sides == Sides::high, p, nullptr, f,
                                                             factor);
    }
    return {};
}

#if defined(__AVX2__)
constexpr bool four_lanes = true;
#else
constexpr bool four_lanes = false;
#endif

}  // namespace

extern const Probes probes = {
    four_lanes ? "avx2" : "baseline",
    four_lanes,
    direct_central,
    direct_deviations,
    taped_central,
    taped_central4,
    taped_factors,
    taped_both_factors,
    calls,
};

}  // namespace BBN_ISA
}  // namespace bbn::probes
