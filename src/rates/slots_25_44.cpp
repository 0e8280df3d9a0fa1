// Nuclear rate slots 25-44.  (Fits not written yet: the slots are 0.)
#include "rates/nuclear.h"

namespace bbn::nuclear {

void central_25_44(const Powers &, double *f) {
    for (int s = 25; s <= 44; ++s) f[s] = 0.0;
}

void deviations_25_44(const Powers &, const double *, Deviation *d) {
    for (int s = 25; s <= 44; ++s) d[s] = default_deviation;
}

int exp_count_25_44(const Powers &) { return 0; }

}  // namespace bbn::nuclear
