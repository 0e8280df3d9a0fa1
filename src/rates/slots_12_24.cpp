// Nuclear rate slots 12-24.  (Fits not written yet: the slots are 0.)
#include "rates/nuclear.h"

namespace bbn::nuclear {

void central_12_24(const Powers &, double *f) {
    for (int s = 12; s <= 24; ++s) f[s] = 0.0;
}

void deviations_12_24(const Powers &, const double *, Deviation *d) {
    for (int s = 12; s <= 24; ++s) d[s] = default_deviation;
}

int exp_count_12_24(const Powers &) { return 0; }

}  // namespace bbn::nuclear
