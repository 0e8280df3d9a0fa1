// rate_all: the 89 nuclear rates at one temperature, and rate_all_many at
// many.
//
//   1. central fits of every slot into f[12..100];
//   2. for the high and low variants, each slot's deviations from its
//      unclamped central value;
//   3. clamp f[s] = max(0, f[s]) (negative, -0 and NaN become +0);
//   4. high: f[s]·|1 + hi_dev|, low: f[s]·|1 + lo_dev|, after the
//      replacement of out-of-range deviations (high_factor, low_factor).
//      A rate clamped to 0 stays 0 whatever its deviation.
//
// Outside the fits' domain, T9 <= 0, infinite or NaN, every rate is +0.
//
// rate_all_sampled replaces step 4 by the factor of a deviate q per slot
// (sampling.h), so q = 1, -1 and 0 reproduce the three variants.
//
// Variants other than 1 and 2 are the central rates, so no deviation is
// computed for them.
#include <cmath>

#include "bbnrates/rates.h"
#include "rates/nuclear.h"
#include "rates/sampling.h"
#include "util/export.h"

namespace bbn::nuclear {
namespace {

// The fits hold for 0 < T9 < inf; outside (zero, negative, infinite, NaN)
// every nuclear rate is +0 in every variant.
bool in_domain(double T9) { return T9 > 0.0 && T9 < HUGE_VAL; }

void zero_rates(double *f) {
    for (int s = first_slot; s <= last_slot; ++s) f[s] = 0.0;
}

// Steps 2-4 for one temperature whose unclamped central values are in f;
// the powers of T9 are asked for only where deviations need them.
template <class PowersOfT9>
void finish(int variant, double T9, double *f, PowersOfT9 powers) {
    if (!in_domain(T9)) return zero_rates(f);
    if (variant != 1 && variant != 2) {
        for (int s = first_slot; s <= last_slot; ++s) f[s] = larger(0.0, f[s]);
        return;
    }
    const Powers &p = powers();
    const bool high = variant == 1;
    double factor[RATE_SLOTS];
    factors_12_24(high, p, f, factor);
    factors_25_44(high, p, f, factor);
    factors_45_100(high, p, f, factor);
    for (int s = first_slot; s <= last_slot; ++s) {
        const double rate = larger(0.0, f[s]);
        // A zero rate has zero variants, also where a deviation built from
        // it is 0/0.
        f[s] = rate > 0.0 ? rate * factor[s] : 0.0;
    }
}

// Steps 2-4 with a deviate q[s] per slot in place of the variant.
void finish_sampled(const double *q, const Powers &p, double *f) {
    if (!in_domain(p.t9)) return zero_rates(f);
    Deviation d[RATE_SLOTS];
    deviations_12_24(p, f, d);
    deviations_25_44(p, f, d);
    deviations_45_100(p, f, d);
    for (int s = first_slot; s <= last_slot; ++s) {
        const double rate = larger(0.0, f[s]);
        const double factor = sampled_factor(q[s], high_factor(d[s].hi), low_factor(d[s].lo));
        // As for the variants, a zero rate stays zero; only a NaN q makes it NaN.
        f[s] = rate > 0.0 ? rate * factor : std::isnan(q[s]) ? q[s] : 0.0;
    }
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

}  // namespace
}  // namespace bbn::nuclear

extern "C" BBN_EXPORT void rate_all(int variant, double *f, double T9) {
    using namespace bbn::nuclear;
    const Powers p(T9);
    central_all(p, f);
    finish(variant, T9, f, [&]() -> const Powers & { return p; });
}

extern "C" BBN_EXPORT void rate_all_sampled(const double *q, double *f, double T9) {
    using namespace bbn::nuclear;
    const Powers p(T9);
    central_all(p, f);
    finish_sampled(q, p, f);
}

extern "C" BBN_EXPORT void rate_all_many(int variant, int n, const double *T9, double *f) {
    using namespace bbn::nuclear;
    if (n <= 0) return;
    if (has_avx2()) {
        isa_avx2::central_many(n, T9, f);
    } else {
        isa_base::central_many(n, T9, f);
    }
    for (int i = 0; i < n; ++i) {
        Powers p;
        finish(variant, T9[i], f + static_cast<long>(i) * RATE_SLOTS, [&]() -> const Powers & {
            return p = Powers(T9[i]);
        });
    }
}
