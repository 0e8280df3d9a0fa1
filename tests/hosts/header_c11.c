// SPDX-License-Identifier: BSD-3-Clause
/* A C11 host that uses <time.h> beside the library's headers, with no macro
 * of its own: the headers leave out the table's time(), which would clash
 * with the C library's; the host reaches it as bdf_time().  A max
 * macro of the host's own does not disturb the library's max.  The host is
 * linked with the C library ahead of bbnrates, so that its own time() calls
 * reach the C library's; BBNRATES_TEST_TABLE names a table to load. */
#include <math.h>
#include <stdio.h>
#include <time.h>

#define max(a, b) ((a) > (b) ? (a) : (b))
#include "bbnrates.h"

int main(void) {
    double f[RATE_SLOTS] = {0}, r[RATE_SLOTS] = {0};
    int failures = 0;

    bdf_rates(0, BDF_SCALE_NP | BDF_SCALE_NUCLEAR, f, r, 2.0, 2.0, 880.0, 1.0);
    if (fabs(f[1] / 0.0016702 - 1.0) > 1e-4) failures++;
    if ((max)(1.0, 2.0) != 2.0 || max(1, 2) != 2) failures++;
    if (time(NULL) == (time_t)-1) failures++;
    if (use_color) failures++;

    /* Temperatures 10, 5, 2.5, 1.25 at times 1, 2, 4, 8. */
    bdf_load_cosmo(BBNRATES_TEST_TABLE);
    if (bdf_time(10.0) != 1.0) failures++;
    if (fabs(bdf_time(6.0) * 0.6 - 1.0) > 1e-15) failures++;
    if (time(NULL) == (time_t)-1) failures++;
    bdf_free_cosmo();

    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures != 0;
}
