// The host's per-step entry points.
#define BBNRATES_TABLE_TIME  // this unit names the table's time()
#include "bbnrates/wrapper.h"

#include "bbnrates/cosmo.h"
#include "bbnrates/rates.h"
#include "util/export.h"

namespace {

// The per-step call over its two evaluators: slot_one(f, r, T9, Tnu9) writes
// f[1] and r[1], nuclear(f, T9) writes f[12..100].
template <class SlotOne, class Nuclear>
void rates_step(int scale_flags, double *f, double *r, double T9, double Tnu9, double scale,
                SlotOne slot_one, Nuclear nuclear) {
    // Every entry leaves as 0 but those the evaluators write: f[1], r[1]
    // and f[12..100], which are written in every case.
    for (int s = 0; s < 12; ++s) f[s] = 0.0;
    for (int s = 0; s < RATE_SLOTS; ++s) r[s] = 0.0;

    if (scale_flags & BDF_SCALE_NP) {
        slot_one(f, r, T9 / scale, Tnu9 / scale);
        f[1] *= scale;
        r[1] *= scale;
    } else {
        slot_one(f, r, T9, Tnu9);
    }

    // Rescaled nuclear rates R(T9/scale)/scale²; the evaluators write only
    // slots 12..100, so they can go straight into f, which is why the
    // unscaled evaluation is skipped then.
    if (scale_flags & BDF_SCALE_NUCLEAR) {
        nuclear(f, T9 / scale);
        const double q = scale * scale;
        for (int s = 12; s < RATE_SLOTS; ++s) f[s] /= q;
    } else {
        nuclear(f, T9);
    }
}

}  // namespace

extern "C" BBN_EXPORT void bdf_rates(int variant, int scale_flags, double *f, double *r, double T9,
                                     double Tnu9, double tau_n, double scale) {
    rates_step(
        scale_flags, f, r, T9, Tnu9, scale,
        [&](double *ff, double *rr, double t, double tnu) {
            rate_pn(variant, ff, rr, t, tnu, tau_n);
        },
        [&](double *ff, double t) { rate_all(variant, ff, t); });
}

extern "C" BBN_EXPORT void bdf_rates_sampled(const double *q, int scale_flags, double *f, double *r,
                                             double T9, double Tnu9, double tau_n, double scale) {
    rates_step(
        scale_flags, f, r, T9, Tnu9, scale,
        [&](double *ff, double *rr, double t, double tnu) {
            rate_pn_sampled(q[1], ff, rr, t, tnu, tau_n);
        },
        [&](double *ff, double t) { rate_all_sampled(q, ff, t); });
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

}  // extern "C"
