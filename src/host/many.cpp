// SPDX-License-Identifier: BSD-3-Clause
// The per-point calls for n points at once (bbnrates/host.h), each point
// computed by the very calls of the scalar form.
#include "bbnrates/cosmo.h"
#include "bbnrates/host.h"
#include "bbnrates/rates.h"
#include "bbnrates/wrapper.h"
#include "cosmo/table.h"
#include "host/status.h"
#include "util/export.h"
#include "wrapper/bdf_step.h"

namespace {

using bbn::Diagnostic;
using bbn::host::need_array;

// The checks shared by the forms over T9 (and Tnu9) into outputs: the
// count, then each array in the order of the arguments.  Tnu9 may be null
// where the form allows it.
struct Arrays {
    const char *function;
    int n;
    Diagnostic *d;
    int status = 0;

    Arrays &count() {
        if (status == 0 && n < 0) status = bbn::host::negative_count(d, function, "n", n);
        return *this;
    }
    Arrays &array(const char *name, const void *pointer) {
        if (status == 0) status = need_array(d, function, name, pointer, n);
        return *this;
    }
};

// Slot 1 of slot_one(f, r, T9, Tnu9) at n points into f1 and r1; Tnu9 may
// be null (T9 stands in: the fits do not read it).
template <class SlotOne>
int slot_one_points(const char *function, int n, const double *T9, const double *Tnu9, double *f1,
                    double *r1, char *message, int message_size, SlotOne slot_one) {
    Diagnostic d;
    Arrays check{function, n, &d};
    check.count().array("T9", T9).array("f1", f1).array("r1", r1);
    if (check.status == 0) {
        for (int i = 0; i < n; ++i) {
            double f[2], r[2];
            slot_one(f, r, T9[i], Tnu9 != nullptr ? Tnu9[i] : T9[i]);
            f1[i] = f[1];
            r1[i] = r[1];
        }
    }
    return bbn::copy_message(check.status, d, message, message_size);
}

}  // namespace

extern "C" {

BBN_EXPORT int rate_pn_many(int variant, int n, const double *T9, const double *Tnu9, double tau_n,
                            double *f1, double *r1, char *message, int message_size) {
    return slot_one_points(
        "rate_pn_many", n, T9, Tnu9, f1, r1, message, message_size,
        [=](double *f, double *r, double t, double tnu) { rate_pn(variant, f, r, t, tnu, tau_n); });
}

BBN_EXPORT int rate_pn_sampled_many(double q1, int n, const double *T9, const double *Tnu9,
                                    double tau_n, double *f1, double *r1, char *message,
                                    int message_size) {
    return slot_one_points("rate_pn_sampled_many", n, T9, Tnu9, f1, r1, message, message_size,
                           [=](double *f, double *r, double t, double tnu) {
                               rate_pn_sampled(q1, f, r, t, tnu, tau_n);
                           });
}

BBN_EXPORT int bdf_rates_many(int variant, int scale_flags, int n, const double *T9,
                              const double *Tnu9, double tau_n, double scale, double *f, double *r,
                              char *message, int message_size) {
    Diagnostic d;
    Arrays check{"bdf_rates_many", n, &d};
    check.count().array("T9", T9).array("Tnu9", Tnu9).array("f", f).array("r", r);
    if (check.status == 0) {
        bbn::wrapper::bdf_variant_step(variant, scale_flags, n, T9, Tnu9, tau_n, scale, f, r);
    }
    return bbn::copy_message(check.status, d, message, message_size);
}

BBN_EXPORT int bdf_rates_sampled_many(const double *q, int scale_flags, int n, const double *T9,
                                      const double *Tnu9, double tau_n, double scale, double *f,
                                      double *r, char *message, int message_size) {
    Diagnostic d;
    Arrays check{"bdf_rates_sampled_many", n, &d};
    check.count();
    if (check.status == 0 && q == nullptr)
        check.status = bbn::host::null_pointer(&d, check.function, "q");
    check.array("T9", T9).array("Tnu9", Tnu9).array("f", f).array("r", r);
    if (check.status == 0) {
        bbn::wrapper::bdf_sampled_step(q, scale_flags, n, T9, Tnu9, tau_n, scale, f, r);
    }
    return bbn::copy_message(check.status, d, message, message_size);
}

BBN_EXPORT int rate_pn_enu_many(int ptype, int n_points, int n, const double *T9,
                                const double *Tnu9, double energy_offset, double *result,
                                char *message, int message_size) {
    Diagnostic d;
    Arrays check{"rate_pn_enu_many", n, &d};
    check.count().array("T9", T9).array("Tnu9", Tnu9).array("result", result);
    if (check.status != 0) return bbn::copy_message(check.status, d, message, message_size);
    // An unknown process is refused before any point, with the message of
    // the checked scalar form (which then computes nothing).
    if (n_points >= 1 && (ptype < 1 || ptype > 4)) {
        double unused = 0.0;
        return rate_pn_enu_checked(ptype, n_points, 1.0, 1.0, energy_offset, &unused, message,
                                   message_size);
    }
    for (int i = 0; i < n; ++i)
        result[i] = rate_pn_enu(ptype, n_points, T9[i], Tnu9[i], energy_offset);
    return bbn::copy_message(0, d, message, message_size);
}

BBN_EXPORT int interp_cosmo_data_many(int xcol, int ycol, int n, const double *x, double *y,
                                      char *message, int message_size) {
    Diagnostic d;
    Arrays check{"interp_cosmo_data_many", n, &d};
    check.count().array("x", x).array("y", y);
    int status = check.status;
    // Points in order (a sweep, a run of times) are found next to the one
    // before; the cursor gives each the bracket the bisection would.
    cosmo_cursor cursor{};
    for (int i = 0; status == 0 && i < n; ++i) {
        status = bbn::cosmo::interpolate(&cursor, xcol, ycol, x[i], &y[i], &d);
    }
    return bbn::copy_message(status, d, message, message_size);
}

}  // extern "C"
