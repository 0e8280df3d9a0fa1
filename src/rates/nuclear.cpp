// rate_all: the 89 nuclear rates at one temperature.
//
//   1. central fits of every slot into f[12..100];
//   2. for the high and low variants, each slot's deviations from its
//      unclamped central value;
//   3. clamp f[s] = max(0, f[s]) (negative, -0 and NaN become +0);
//   4. high: f[s]·|1 + hi_dev|, low: f[s]·|1 + lo_dev|, after the
//      replacement of out-of-range deviations (high_factor, low_factor).
//
// Variants other than 1 and 2 are the central rates, so no deviation is
// computed for them.
#include "bbnrates/rates.h"
#include "rates/nuclear.h"
#include "util/export.h"

namespace bbn::nuclear {

int exp_count(double T9) {
    const Powers p(T9);
    return exp_count_12_24(p) + exp_count_25_44(p) + exp_count_45_100(p);
}

}  // namespace bbn::nuclear

extern "C" BBN_EXPORT void rate_all(int variant, double *f, double T9) {
    using namespace bbn::nuclear;
    const Powers p(T9);
    central_12_24(p, f);
    central_25_44(p, f);
    central_45_100(p, f);

    if (variant != 1 && variant != 2) {
        for (int s = first_slot; s <= last_slot; ++s) f[s] = bbn::larger(0.0, f[s]);
        return;
    }

    Deviation d[RATE_SLOTS];
    deviations_12_24(p, f, d);
    deviations_25_44(p, f, d);
    deviations_45_100(p, f, d);
    for (int s = first_slot; s <= last_slot; ++s) {
        const double factor = variant == 1 ? high_factor(d[s].hi) : low_factor(d[s].lo);
        f[s] = bbn::larger(0.0, f[s]) * factor;
    }
}
