// A C++ host that includes <ctime> and <algorithm> beside the library's
// headers; BBNRATES_NO_TIME leaves out the table's time().
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#define BBNRATES_NO_TIME
#include "bbnrates.h"

int main() {
    double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {};
    int failures = 0;

    bdf_rates(0, 0, f, r, 2.0, 2.0, 880.0, 1.0);
    if (std::fabs(r[1] / 7.2368e-07 - 1.0) > 1e-4) failures++;
    if (std::max(1, 2) != 2 || (max)(2.0, 1.0) != 2.0 || (min)(2.0, 1.0) != 1.0) failures++;
    if (std::time(nullptr) == static_cast<std::time_t>(-1)) failures++;

    if (failures) std::fprintf(stderr, "%d checks failed\n", failures);
    return failures != 0;
}
