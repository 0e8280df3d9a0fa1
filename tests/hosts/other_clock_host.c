// SPDX-License-Identifier: BSD-3-Clause
/* A host linked -lbbnrates -lother_clock, whose other library calls
 * time(NULL): that call must reach the C library's clock, before a table is
 * loaded (where the table's time would end the process) and after.
 *
 * usage: other_clock_host TABLE */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <time.h>

#include "bbnrates.h"

long long other_clock_seconds(void);

static int near_the_clock(const char *when) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = other_clock_seconds();
    long long off = seconds - (long long)now.tv_sec;
    if (off < -5 || off > 5) {
        fprintf(stderr, "FAILED: %s, the other library's time(NULL) is %lld, the clock %lld\n",
                when, seconds, (long long)now.tv_sec);
        return 0;
    }
    return 1;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s TABLE\n", argv[0]);
        return 2;
    }
    int ok = near_the_clock("with no table loaded");
    bdf_load_cosmo(argv[1]);
    ok &= near_the_clock("with a table loaded");
    bdf_free_cosmo();
    if (ok) puts("the other library's time(NULL) is the C library's clock");
    return ok ? 0 : 1;
}
