// SPDX-License-Identifier: BSD-3-Clause
// The host's per-step entry points.
#define BBNRATES_TABLE_TIME  // this unit names the table's time()
#include "bbnrates/wrapper.h"

#include "bbnrates/cosmo.h"
#include "bbnrates/rates.h"
#include "util/export.h"
#include "weak/sampling.h"
#include "wrapper/bdf_step.h"

extern "C" BBN_EXPORT void bdf_rates(int variant, int scale_flags, double *f, double *r, double T9,
                                     double Tnu9, double tau_n, double scale) {
    bbn::wrapper::bdf_variant_step(variant, scale_flags, 1, &T9, &Tnu9, tau_n, scale, f, r);
}

extern "C" BBN_EXPORT void bdf_rates_sampled(const double *q, int scale_flags, double *f, double *r,
                                             double T9, double Tnu9, double tau_n, double scale) {
    double copy[RATE_SLOTS];
    bbn::wrapper::bdf_sampled_step(bbn::deviates_apart_from(q, {f, r}, copy), scale_flags, 1, &T9,
                                   &Tnu9, tau_n, scale, f, r);
}

// The table's entry points under the host's names.  bdf_time reaches the
// table's own time(), never the C library's: the library's calls of its
// exported functions are bound to its own definitions at link time.
extern "C" {

BBN_EXPORT void bdf_load_cosmo(const char *filename) { load_cosmo_data(filename); }
BBN_EXPORT void bdf_free_cosmo(void) { free_cosmo_data(); }
BBN_EXPORT double bdf_time(double x) { return time(x); }
BBN_EXPORT double bdf_temperature(double x) { return temperature(x); }
BBN_EXPORT double bdf_neutrino_temperature(double x) { return neutrino_temperature(x); }
BBN_EXPORT double bdf_nb_eta(double x) { return nb_eta_final_ratio(x); }

// The same forwards through a caller-held lookup cursor (declared beside it,
// in bbnrates/cosmo.h).
BBN_EXPORT double bdf_time_cursor(cosmo_cursor *cursor, double x) {
    return interp_cosmo_data_cursor(cursor, COL_TEMPERATURE, COL_TIME, x);
}
BBN_EXPORT double bdf_temperature_cursor(cosmo_cursor *cursor, double x) {
    return interp_cosmo_data_cursor(cursor, COL_TIME, COL_TEMPERATURE, x);
}
BBN_EXPORT double bdf_neutrino_temperature_cursor(cosmo_cursor *cursor, double x) {
    return interp_cosmo_data_cursor(cursor, COL_TIME, COL_NEUTRINO_TEMPERATURE, x);
}
BBN_EXPORT double bdf_nb_eta_cursor(cosmo_cursor *cursor, double x) {
    return interp_cosmo_data_cursor(cursor, COL_TIME, COL_NB_ETA, x);
}

}  // extern "C"
