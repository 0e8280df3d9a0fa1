// SPDX-License-Identifier: BSD-3-Clause
/* A host that calls the C library's time(NULL) beside the library's
 * functions, built with the README's link line: its time(NULL) is the
 * clock, with no table loaded and with one. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <time.h>

#include <bbnrates.h>

static int near_the_clock(const char *when) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = (long long)time(NULL);
    long long off = seconds - (long long)now.tv_sec;
    if (off < -5 || off > 5) {
        fprintf(stderr, "FAILED: %s, time(NULL) is %lld, the clock %lld\n", when, seconds,
                (long long)now.tv_sec);
        return 0;
    }
    return 1;
}

int main(void) {
    int ok = near_the_clock("with no table loaded");
    bdf_load_cosmo("data/standard_history.txt");
    ok &= near_the_clock("with the bundled table loaded");
    bdf_free_cosmo();
    if (ok) puts("time(NULL) is the C library's clock");
    return ok ? 0 : 1;
}
