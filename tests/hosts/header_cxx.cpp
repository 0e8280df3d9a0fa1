// SPDX-License-Identifier: BSD-3-Clause
// A C++ host that includes <ctime> and <algorithm> beside the library's
// headers with no macro of its own; the table's time() is reached as
// bdf_time.  Linked with the C library ahead of bbnrates, so that
// std::time is the C library's; BBNRATES_TEST_TABLE names a table to load.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "bbnrates.h"

int main() {
    double f[RATE_SLOTS] = {}, r[RATE_SLOTS] = {};
    int failures = 0;

    bdf_rates(0, 0, f, r, 2.0, 2.0, 880.0, 1.0);
    if (std::fabs(r[1] / 7.2368e-07 - 1.0) > 1e-4) failures++;
    if (std::max(1, 2) != 2 || (max)(2.0, 1.0) != 2.0 || (min)(2.0, 1.0) != 1.0) failures++;
    if (std::time(nullptr) == static_cast<std::time_t>(-1)) failures++;

    // Temperatures 10, 5, 2.5, 1.25 at times 1, 2, 4, 8.
    bdf_load_cosmo(BBNRATES_TEST_TABLE);
    if (bdf_time(10.0) != 1.0 || std::fabs(bdf_time(6.0) * 0.6 - 1.0) > 1e-15) failures++;
    if (std::fabs(bdf_temperature(3.0) * 0.3 - 1.0) > 1e-15) failures++;
    if (std::time(nullptr) == static_cast<std::time_t>(-1)) failures++;
    bdf_free_cosmo();

    if (failures) std::fprintf(stderr, "%d checks failed\n", failures);
    return failures != 0;
}
