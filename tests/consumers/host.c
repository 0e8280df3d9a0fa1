// SPDX-License-Identifier: BSD-3-Clause
/* A C host built against an installed bbnrates, through the CMake package
 * (find_package/CMakeLists.txt) or through bbnrates.pc (pkgconfig.cmake).
 * Both link the C library ahead of bbnrates, so the host's time() is the C
 * library's clock; <time.h> sits beside the library's headers, which leave
 * out the table's time, reached as bdf_time.
 *
 * usage: host STANDARD_HISTORY   (the installed share/bbnrates table) */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <bbnrates.h>

/* Photon temperature in MeV, as the table holds it, for T9 = 1. */
static const double mev_per_T9 = 0.08617333262;

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        failures++;
    }
}

static int near(double value, double expected, double tolerance) {
    return fabs(value / expected - 1.0) <= tolerance;
}

/* The clock, checked to be the C library's: a time() bound to the table's
 * would end the process (no table loaded) or return a time of the table. */
static int is_clock(time_t now, time_t start) { return now >= start && now - start < 3600; }

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s STANDARD_HISTORY\n", argv[0]);
        return 2;
    }
    const time_t start = time(NULL);
    check(start > 1500000000, "time(NULL) is the C library's clock");

    double f[RATE_SLOTS], r[RATE_SLOTS];
    bdf_rates(0, 0, f, r, 2.0, 2.0, 880.0, 1.0);
    check(near(f[1], 0.0016702, 5e-5), "n->p rate at T9 = 2, tau_n = 880 s");
    check(near(r[1], 7.2368e-07, 5e-5), "p->n rate at T9 = 2, tau_n = 880 s");
    rate_all(0, f, 10.0);
    check(near(f[19], 6.98e7, 1e-3), "slot 19 at T9 = 10");
    rate_weak(1, f);
    check(near(f[3], 8.27, 1e-15), "high decay rate of slot 3");
    check(near(rate_pn_enu(1, 100, 1.0, 1.0, 0.0), 1.679521597, 1e-9),
          "integrated n->p process 1 at T9 = Tnu9 = 1");

    char message[256];
    check(load_cosmo_data_checked(argv[1], message, sizeof message) == 0,
          "the installed standard history loads");
    check(COSMO_ROWS == 1001, "the standard history has 1001 rows");
    check(near(bdf_time(mev_per_T9), 168.1, 3e-4), "t = 168.1 s at T9 = 1");
    check(near(bdf_time(3.0 * mev_per_T9), 12.67, 4e-4), "t = 12.67 s at T9 = 3");
    check(near(bdf_temperature(bdf_time(mev_per_T9)), mev_per_T9, 1e-13),
          "temperature(time(T)) is T");
    check(is_clock(time(NULL), start), "time(NULL) is the clock with a table loaded");

    ERROR = "host:";
    double y = -1.0;
    check(interp_cosmo_data_checked(COL_TIME, COL_TEMPERATURE, -1.0, &y, message, sizeof message) ==
                  84 &&
              strcmp(message,
                     "host: Cannot perform interpolation: index out of range for x = "
                     "-1.000e+00.\n") == 0 &&
              y == -1.0,
          "a time before the table fails with 84 and the host's ERROR prefix");
    bdf_free_cosmo();
    check(!cosmo_data_loaded, "the table is freed");

    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures != 0;
}
