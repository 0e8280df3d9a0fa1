// Nuclear rate slots 45-100.  (Fits not written yet: the slots are 0.)
#include "rates/nuclear.h"

namespace bbn::nuclear {

void central_45_100(const Powers &, double *f) {
    for (int s = 45; s <= 100; ++s) f[s] = 0.0;
}

void deviations_45_100(const Powers &, const double *, Deviation *d) {
    for (int s = 45; s <= 100; ++s) d[s] = default_deviation;
}

int exp_count_45_100(const Powers &) { return 0; }

}  // namespace bbn::nuclear
