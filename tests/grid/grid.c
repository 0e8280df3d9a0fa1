// SPDX-License-Identifier: BSD-3-Clause
// Prints a fixed grid of the library's results, one per line as the bits of
// the double in hex, so that two builds (another architecture, another
// compiler, another copy of the rate code, another C library's paths) can be
// compared with cmp: every rate function in every variant, the sampled
// rates at fixed deviates, the table lookups, the standard freeze-out run
// and the Y_p of 1000 seeded draws.
//   grid TABLE > out.txt
// The grid's own arguments are built with the four basic operations alone,
// which round the same on every machine.
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bbnrates.h"

static unsigned long long lines;

// A NaN prints as nan: the sign of the NaN an invalid operation makes is the
// processor's (set on x86-64, clear on ARM), and no value.
static void put(const char *what, int i, int j, double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    if (x != x) {
        printf("%s %d %d nan\n", what, i, j);
    } else {
        printf("%s %d %d %016" PRIx64 "\n", what, i, j, bits);
    }
    ++lines;
}

// The FNV-1a hash of the bits of v[0..n-1], each NaN as one NaN.
static uint64_t hash_of(const double *v, int n) {
    uint64_t h = 0xcbf29ce484222325u;
    for (int s = 0; s < n; ++s) {
        uint64_t bits = 0x7ff8000000000000u;
        if (v[s] == v[s]) memcpy(&bits, &v[s], sizeof bits);
        for (int b = 0; b < 64; b += 8) h = (h ^ ((bits >> b) & 0xff)) * 0x100000001b3u;
    }
    return h;
}

static void put_vector(const char *what, int i, const double *v, int n) {
    for (int s = 0; s < n; ++s) put(what, i, s, v[s]);
}

static void check(int status, const char *message) {
    if (status != 0) {
        fprintf(stderr, "grid: %s\n", message);
        exit(1);
    }
}

enum { N_T = 1200, N_SPECIAL = 9 };
static double T9[N_T + N_SPECIAL];

// Log-spaced from 1e-3 to about 1e3 by repeated products, the slots'
// thresholds with their neighbours, and values outside the fits' domain.
static int temperatures(void) {
    int n = 0;
    double t = 1e-3;
    for (int i = 0; i < N_T - 96; ++i) {
        T9[n++] = t;
        t *= 1.0116;
    }
    static const double thresholds[] = {
        0.01, 0.02, 0.05, 0.1, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95, 1, 1.25, 1.5,
        1.75, 2,    2.25, 2.5, 2.75, 3,    3.25, 3.75, 4,    4.25, 4.75, 5,    6,    8, 10,   100};
    for (int i = 0; i < 32; ++i) {
        const double x = thresholds[i];
        T9[n++] = x;
        T9[n++] = x * (1.0 - 0x1p-53);
        T9[n++] = x * (1.0 + 0x1p-52);
    }
    static const double special[N_SPECIAL] = {0.0,    -0.0,  -1.0,  1e300, 1e-300,
                                              5e-324, 150.0, 151.0, 1e-8};
    for (int i = 0; i < N_SPECIAL; ++i) T9[n++] = special[i];
    return n;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: grid TABLE\n");
        return 2;
    }
    char message[256];
    const int n = temperatures();
    double f[RATE_SLOTS], r[RATE_SLOTS], q[RATE_SLOTS];

    for (int v = 0; v < 3; ++v) {
        for (int i = 0; i < n; ++i) {
            rate_all(v, f, T9[i]);
            put_vector(v == 0   ? "rate_all.central"
                       : v == 1 ? "rate_all.high"
                                : "rate_all.low",
                       i, f + 12, RATE_SLOTS - 12);
        }
        static double many[(N_T + N_SPECIAL) * RATE_SLOTS];
        rate_all_many(v, n, T9, many);
        for (int i = 0; i < n; ++i)
            put_vector("rate_all_many", v * 10000 + i, many + i * RATE_SLOTS + 12, RATE_SLOTS - 12);
        double vec[RATE_SLOTS];
        rate_weak(v, vec);
        put_vector("rate_weak", v, vec + 2, 10);
        for (int i = 0; i < n; i += 3) {
            rate_pn(v, f, r, T9[i], T9[i] * 0.95, 879.4);
            put("rate_pn.f", v, i, f[1]);
            put("rate_pn.r", v, i, r[1]);
        }
        for (int flags = 0; flags < 4; ++flags) {
            for (int i = 0; i < n; i += 29) {
                bdf_rates(v, flags, f, r, T9[i], T9[i] * 0.95, 879.4, 1.7);
                put_vector("bdf_rates.f", (v * 4 + flags) * 10000 + i, f, RATE_SLOTS);
                put_vector("bdf_rates.r", (v * 4 + flags) * 10000 + i, r, RATE_SLOTS);
            }
        }
    }
    // A dense sweep of the central rates, one hash per temperature: a value
    // that moves only at a few temperatures in 10^5 (a last bit of a
    // logarithm) shows here.
    double t_sweep = 1e-3;
    for (int i = 0; i < 200000; ++i, t_sweep *= 1.0000576) {
        rate_all(0, f, t_sweep);
        printf("rate_all.sweep %d %016" PRIx64 "\n", i, hash_of(f + 12, RATE_SLOTS - 12));
        ++lines;
    }

    // The sampled rates at fixed deviates: 0, +1, -1, and a spread of
    // halves between -3 and 3.
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s < RATE_SLOTS; ++s)
            q[s] = k == 0 ? 0.0 : k == 1 ? 1.0 : k == 2 ? -1.0 : ((s * 37) % 13 - 6) * 0.5;
        for (int i = 0; i < n; i += 2) {
            rate_all_sampled(q, f, T9[i]);
            put_vector("rate_all_sampled", k * 10000 + i, f + 12, RATE_SLOTS - 12);
            rate_pn_sampled(q[1], f, r, T9[i], T9[i] * 0.9, 879.4);
            put("rate_pn_sampled.f", k, i, f[1]);
            put("rate_pn_sampled.r", k, i, r[1]);
        }
        double vec[RATE_SLOTS];
        rate_weak_sampled(q, vec);
        put_vector("rate_weak_sampled", k, vec + 2, 10);
    }
    for (int p = 1; p <= 4; ++p) {
        for (int points = 1; points <= 1000; points *= 10) {
            for (int i = 0; i < n; i += 37) {
                if (!(T9[i] > 0.0 && T9[i] < 1e3)) continue;
                put("rate_pn_enu", p * 10000 + points, i,
                    rate_pn_enu(p, points, T9[i], T9[i] * 0.95, 0.0));
            }
        }
    }

    // The table: its lookups inside its range, by the host's names and by
    // column pairs.
    bdf_load_cosmo(argv[1]);
    double T = 0.00875;
    for (int i = 0; i < 600; ++i, T *= 1.0114) put("bdf_time", i, 0, bdf_time(T));
    double t = 0.011;
    for (int i = 0; i < 600; ++i, t *= 1.031) {
        put("bdf_temperature", i, 0, bdf_temperature(t));
        put("bdf_neutrino_temperature", i, 0, bdf_neutrino_temperature(t));
        put("bdf_nb_eta", i, 0, bdf_nb_eta(t));
        put("dTdt", i, 0, dTdt(t));
    }

    // The standard freeze-out run, at two lifetimes and factors.
    double rows[FREEZEOUT_ROWS * FREEZEOUT_COLUMNS], Y_p = 0.0;
    int n_rows = 0;
    check(freezeout_run(879.4, 1.0, 1.0, rows, &n_rows, &Y_p, message, sizeof message), message);
    put_vector("freezeout_run.rows", 0, rows, n_rows * FREEZEOUT_COLUMNS);
    put("freezeout_run.Y_p", 0, 0, Y_p);
    check(freezeout_run(878.0, 1.01, 0.99, rows, &n_rows, &Y_p, message, sizeof message), message);
    put("freezeout_run.Y_p", 1, 0, Y_p);

    // Seeded draws: their deviates, and the Y_p of 1000 of them.
    for (int i = 0; i < 10; ++i) {
        check(draw_deviates(2027, (uint64_t)i, q, message, sizeof message), message);
        put_vector("draw_deviates", i, q, RATE_SLOTS);
    }
    static double draws[1000];
    check(freezeout_monte_carlo(2027, 0, 1000, 879.4, 0.6, 2, draws, message, sizeof message),
          message);
    put_vector("freezeout_monte_carlo", 0, draws, 1000);
    double mean, sd, se;
    check(sample_statistics(1000, draws, &mean, &sd, &se, message, sizeof message), message);
    put("sample_statistics", 0, 0, mean);
    put("sample_statistics", 0, 1, sd);
    put("sample_statistics", 0, 2, se);
    bdf_free_cosmo();
    fprintf(stderr, "grid: %llu values\n", lines);
    return 0;
}
