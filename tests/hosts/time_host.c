// SPDX-License-Identifier: BSD-3-Clause
/* A C11 host that does not include <time.h>: it asks for the declaration of
 * the table's time() with BBNRATES_TABLE_TIME and calls it by its own name,
 * on a table it loads from DATA_DIR.
 *
 * usage: time_host DATA_DIR */
#include <math.h>
#include <stdio.h>

#define BBNRATES_TABLE_TIME
#include "bbnrates.h"

/* AddressSanitizer's runtime defines a time() of its own that every module of
 * the process reaches before any library: there the host's own calls of
 * time() cannot be the table's, and only bdf_time is checked. */
#if defined(__SANITIZE_ADDRESS__)
#define TIME_INTERCEPTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIME_INTERCEPTED 1
#endif
#endif

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        failures++;
    }
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
        return 2;
    }
    char table[4096];
    snprintf(table, sizeof table, "%s/cosmo_four_rows.dat", argv[1]);
    bdf_load_cosmo(table);
    check(cosmo_data_loaded && COSMO_ROWS == 4, "the table is loaded");

    /* Temperatures 10, 5, 2.5, 1.25 at times 1, 2, 4, 8. */
    check(bdf_time(10.0) == 1.0, "bdf_time(10) is the first time");
    check(fabs(bdf_time(6.0) * 0.6 - 1.0) < 1e-15, "bdf_time(6) is 5/3");
#ifndef TIME_INTERCEPTED
    check(time(10.0) == 1.0, "time(10) is the first time");
    check(time(6.0) == bdf_time(6.0), "time(6) is bdf_time(6)");
#else
    printf("time() is the sanitizer's in this build: only bdf_time checked\n");
#endif
    check(fabs(temperature(3.0) * 0.3 - 1.0) < 1e-15, "temperature(3) is 10/3");

    bdf_free_cosmo();
    check(!cosmo_data_loaded, "the table is freed");
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures != 0;
}
