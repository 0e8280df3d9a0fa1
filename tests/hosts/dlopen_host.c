// SPDX-License-Identifier: BSD-3-Clause
/* A host that loads the library at run time, as ctypes and plug-in hosts
 * do.  It defines max and min of its own, exported into the global scope
 * where the C library's time() already is; the library's internal calls must
 * still reach the library's own definitions.
 *
 * usage: dlopen_host LIBRARY DATA_DIR */
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Deliberately wrong, so that a call bound to them shows. */
double max(double lhs, double rhs) {
    (void)lhs;
    (void)rhs;
    return -1.0;
}
double min(double lhs, double rhs) {
    (void)lhs;
    (void)rhs;
    return -2.0;
}

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        failures++;
    }
}

static void *need(void *lib, const char *name) {
    void *sym = dlsym(lib, name);
    if (sym == NULL) {
        fprintf(stderr, "missing symbol %s: %s\n", name, dlerror());
        exit(1);
    }
    return sym;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s LIBRARY DATA_DIR\n", argv[0]);
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (lib == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }

    double (*lib_max)(double, double) = (double (*)(double, double))need(lib, "max");
    double (*lib_min)(double, double) = (double (*)(double, double))need(lib, "min");
    void (*rate_all)(int, double *, double) =
        (void (*)(int, double *, double))need(lib, "rate_all");
    double (*rate_pn_enu)(int, int, double, double, double) =
        (double (*)(int, int, double, double, double))need(lib, "rate_pn_enu");

    check(lib_max(1.0, 2.0) == 2.0, "the library's max");
    check(lib_min(1.0, 2.0) == 1.0, "the library's min");

    /* The clamp of rate_all goes through max(0, v): bound to the host's max
     * every slot would come out -1. */
    double f[101];
    for (int s = 0; s < 101; ++s) f[s] = 7.0;
    rate_all(1, f, 1.0);
    int clamped = 1;
    for (int s = 12; s <= 100; ++s) clamped &= f[s] >= 0.0;
    check(clamped, "rate_all clamps with its own max");
    check(f[0] == 7.0 && f[11] == 7.0, "rate_all leaves slots 0-11 alone");

    /* The upper energy limit of the integral is a max() as well. */
    double v = rate_pn_enu(1, 100, 1.0, 1.0, 0.0);
    check(fabs(v / 1.679521597 - 1.0) < 1e-9, "rate_pn_enu upper limit from its own max");

    /* bdf_time calls the table's time(): bound to the C library's time(),
     * which is in the global scope before the library, it would crash or
     * return the clock. */
    char table[4096];
    snprintf(table, sizeof table, "%s/cosmo_four_rows.dat", argv[2]);
    void (*load)(const char *) = (void (*)(const char *))need(lib, "bdf_load_cosmo");
    void (*release)(void) = (void (*)(void))need(lib, "bdf_free_cosmo");
    double (*bdf_time)(double) = (double (*)(double))need(lib, "bdf_time");
    double (*table_time)(double) = (double (*)(double))need(lib, "time");
    load(table);
    check(bdf_time(10.0) == 1.0, "bdf_time(10) is the table's first time");
    check(fabs(bdf_time(6.0) * 0.6 - 1.0) < 1e-15, "bdf_time(6) is 5/3");
    check(table_time(6.0) == bdf_time(6.0), "the library's time is bdf_time");
    release();

    dlclose(lib);
    return failures != 0;
}
