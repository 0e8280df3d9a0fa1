// SPDX-License-Identifier: BSD-3-Clause
// The probes of one test-only copy of the slot groups (probes.h), compiled
// with the group units in the copy's namespace and with the direct form.
#include "internal/probes.h"

#include <cstring>

#include "math/log.h"
#include "math/pow.h"
#include "math/tape.h"
#include "nuclear/passes.h"

namespace bbn::probes {
// The build's value of BBN_ISA names this namespace, so the copies made from this source can be
// linked into one program, each with its own probes object.
inline namespace BBN_ISA {

namespace {

using namespace bbn::nuclear;

void direct_central(double T9, double *f) {
    const Powers p(T9);
    for_each_group([&](auto group) {
        group.template direct<Evaluated::fits>(p, nullptr, IntoValues<double>{f});
    });
}

// f must already hold the central values at the same T9, as direct_central leaves them. Entries of
// hi and lo outside first_slot..last_slot are left as they were.
void direct_deviations(double T9, const double *f, double *hi, double *lo) {
    const Powers p(T9);
    Deviation d[RATE_SLOTS];
    for_each_group([&](auto group) {
        group.template direct<Evaluated::deviations>(p, f, IntoDeviations{{nullptr}, d});
    });
    for (int s = first_slot; s <= last_slot; ++s) {
        hi[s] = d[s].hi;
        lo[s] = d[s].lo;
    }
}

void taped_central(double T9, double *f) {
    evaluate_taped<Evaluated::fits>(Powers(T9), nullptr, IntoValues<double>{f});
}

void taped_central4(const double *T9, double *f) {
#if BBN_FOUR_LANES
    const vec4 t{T9[0], T9[1], T9[2], T9[3]};
    vec4 out[RATE_SLOTS];
    evaluate_taped<Evaluated::fits>(powers_of(t), nullptr, IntoValues<vec4>{out});
    for (int k = 0; k < 4; ++k) {
        // The vectors hold one slot at four temperatures, the result one temperature per rate
        // vector, so the copy transposes: lane 2 of slot 12 goes to f[2 * RATE_SLOTS + 12]. f
        // needs room for 4 * RATE_SLOTS values.
        for (int s = first_slot; s <= last_slot; ++s) f[k * RATE_SLOTS + s] = out[s][k];
    }
#else
    (void)T9;
    (void)f;
#endif
}

template <Evaluated what>
void factors_of(bool high, double T9, double *f, double *factor) {
    const Powers p(T9);
    // f is input for Evaluated::deviations, and otherwise the place where the sink puts the
    // central values.
    const double *given = what == Evaluated::deviations ? f : nullptr;
    if (high) {
        evaluate_taped<what>(p, given, IntoFactors<true>{{f}, factor});
    } else {
        evaluate_taped<what>(p, given, IntoFactors<false>{{f}, factor});
    }
}

// Turns the run-time `what` into a template argument; a value other than Evaluated::deviations
// runs the fits as well.
void taped_factors(Evaluated what, bool high, double T9, double *f, double *factor) {
    if (what == Evaluated::deviations)
        return factors_of<Evaluated::deviations>(high, T9, f, factor);
    factors_of<Evaluated::fits_and_deviations>(high, T9, f, factor);
}

void taped_both_factors(double T9, double *f, double *high, double *low) {
    evaluate_taped<Evaluated::fits_and_deviations>(Powers(T9), nullptr,
                                                   IntoBothFactors{{f}, high, low});
}

template <class D>
TapeCalls calls_on(const TapeOf<D> &t) {
    return {t.exps, t.cbrts, t.logs, t.late_exps};
}

// evaluate_taped with the calls of each pass.
template <Evaluated what, class D, class Sink>
PassCalls counted_passes(const PowersOf<D> &p, const double *given, Sink sink) {
    TapeOf<D> tape;
    PassCalls calls;
    for_each_group([&](auto group) { group.template record<what, D, Sink>(p, tape, given); });
    // The same counters are read again after the replay, so the recorded counts have to be copied
    // before the tape is used further.
    calls.recorded = calls_on(tape);
    evaluate_exps(tape);
    for_each_group([&](auto group) { group.template replay<what>(p, tape, given, sink); });
    calls.replayed = calls_on(tape);
    return calls;
}

// The passes of `what` into a sink of one side, the high one where `high`.
template <Evaluated what>
PassCalls one_side_calls(bool high, const Powers &p, const double *given, double *f,
                         double *factor) {
    if (high) return counted_passes<what>(p, given, IntoFactors<true>{{f}, factor});
    return counted_passes<what>(p, given, IntoFactors<false>{{f}, factor});
}

// Combinations without a pass to count, such as four lanes with deviations, give all counts zero.
PassCalls calls(Evaluated what, Sides sides, int lanes, const double *T9) {
    double f[RATE_SLOTS], factor[RATE_SLOTS], low[RATE_SLOTS];
    if (lanes == 4) {
#if BBN_FOUR_LANES
        const vec4 t{T9[0], T9[1], T9[2], T9[3]};
        vec4 out[RATE_SLOTS];
        if (what == Evaluated::fits) {
            return counted_passes<Evaluated::fits>(powers_of(t), nullptr, IntoValues<vec4>{out});
        }
#endif
        return {};
    }
    const Powers p(*T9);
    switch (what) {
        case Evaluated::fits:
            return counted_passes<Evaluated::fits>(p, nullptr, IntoValues<double>{f});
        case Evaluated::deviations:
            // The deviations start from central values, which are computed here on a separate
            // tape, so their calls stay out of the counts.
            taped_central(*T9, f);
            return one_side_calls<Evaluated::deviations>(sides == Sides::high, p, f, f, factor);
        case Evaluated::fits_and_deviations:
            if (sides == Sides::both) {
                return counted_passes<Evaluated::fits_and_deviations>(
                    p, nullptr, IntoBothFactors{{f}, factor, low});
            }
            return one_side_calls<Evaluated::fits_and_deviations>(sides == Sides::high, p, nullptr,
                                                                  f, factor);
    }
    return {};
}

void scaled_powers(int n, const double *R, const double *F, const double *y, double *out) {
    bbn::scaled_pows(n, R, F, y, out);
}

void logs(int n, const double *x, double *out) {
    int i = 0;
#if BBN_FOUR_LANES
    // With n = 11 the groups start at 0 and 4, and the scalar loop takes elements 8 to 10; without
    // four lanes it takes them all from 0. The memcpy calls allow x and out any alignment.
    for (; i + 4 <= n; i += 4) {
        vec4 v;
        std::memcpy(&v, x + i, sizeof v);
        v = bbn::log(v);
        std::memcpy(out + i, &v, sizeof v);
    }
#endif
    for (; i < n; ++i) out[i] = bbn::log(x[i]);
}

#if BBN_FOUR_LANES
constexpr bool four_lanes = true;
#else
constexpr bool four_lanes = false;
#endif

#if defined(__AVX2__)
// AVX2 is tested first, so it decides the name even where BBN_PORTABLE_LANES is defined.
// probes_named compares this string with the library copy's name and aborts when none matches.
constexpr const char *copy_name = "avx2";
#elif defined(BBN_PORTABLE_LANES)
constexpr const char *copy_name = "portable";
#else
constexpr const char *copy_name = "baseline";
#endif

}  // namespace

// A const object at namespace scope has internal linkage unless declared extern, and the
// declarations in probes.h could not link to it. The initialisers go by position: direct_central
// and taped_central have the same type, so swapping them would still compile.
extern const Probes probes = {
    copy_name,     four_lanes,     direct_central, direct_deviations,
    taped_central, taped_central4, taped_factors,  taped_both_factors,
    calls,         scaled_powers,  logs,
};

}  // namespace BBN_ISA
}  // namespace bbn::probes
