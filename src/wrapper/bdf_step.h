// SPDX-License-Identifier: BSD-3-Clause
// The bdf_rates step over a block of points, the one routine behind
// bdf_rates and bdf_rates_sampled (a block of one) and their array forms
// (bbnrates/host.h).
#pragma once

#include <algorithm>
#include <cstddef>

#include "bbnrates/rates.h"
#include "bbnrates/wrapper.h"

namespace bbn::wrapper {

// Points of one block at most: its scaled temperatures live on the stack.
constexpr int step_block = 64;

// The step at the n points T9[i], Tnu9[i] into the rate vectors f and r
// (RATE_SLOTS entries per point), block by block: every entry 0 but f[1],
// r[1] and f[12..100]; slot_one(f, r, T9, Tnu9) writes f[1] and r[1] of one
// point, nuclear(m, T9, f) f[12..100] of m points.  BDF_SCALE_NP evaluates
// slot 1 at T9/scale and Tnu9/scale and multiplies it by scale;
// BDF_SCALE_NUCLEAR gives the nuclear rates R(T9/scale)/scale², the unscaled
// evaluation skipped.
template <class SlotOne, class Nuclear>
void bdf_step(int scale_flags, int n, const double *T9, const double *Tnu9, double scale, double *f,
              double *r, SlotOne slot_one, Nuclear nuclear) {
    for (int begin = 0; begin < n; begin += step_block) {
        const int m = std::min(n - begin, step_block);
        double nuclear_T9[step_block];
        for (int j = 0; j < m; ++j) {
            const int i = begin + j;
            double *fi = f + static_cast<std::ptrdiff_t>(i) * RATE_SLOTS;
            double *ri = r + static_cast<std::ptrdiff_t>(i) * RATE_SLOTS;
            // Slots 0-11 before the nuclear ones, which write 12-100: in the
            // other order the step over many points ran 15 % slower.
            for (int s = 0; s < 12; ++s) fi[s] = 0.0;
            for (int s = 0; s < RATE_SLOTS; ++s) ri[s] = 0.0;
            if (scale_flags & BDF_SCALE_NP) {
                slot_one(fi, ri, T9[i] / scale, Tnu9[i] / scale);
                fi[1] *= scale;
                ri[1] *= scale;
            } else {
                slot_one(fi, ri, T9[i], Tnu9[i]);
            }
            nuclear_T9[j] = scale_flags & BDF_SCALE_NUCLEAR ? T9[i] / scale : T9[i];
        }
        nuclear(m, nuclear_T9, f + static_cast<std::ptrdiff_t>(begin) * RATE_SLOTS);
        if (scale_flags & BDF_SCALE_NUCLEAR) {
            const double q = scale * scale;
            for (int j = 0; j < m; ++j) {
                double *fi = f + static_cast<std::ptrdiff_t>(begin + j) * RATE_SLOTS;
                for (int s = 12; s < RATE_SLOTS; ++s) fi[s] /= q;
            }
        }
    }
}

// The step of a variant, the nuclear slots through rate_all_many (which
// fills them as rate_all does, to the bit).
inline void bdf_variant_step(int variant, int scale_flags, int n, const double *T9,
                             const double *Tnu9, double tau_n, double scale, double *f, double *r) {
    bdf_step(
        scale_flags, n, T9, Tnu9, scale, f, r,
        [&](double *fi, double *ri, double t, double tnu) {
            rate_pn(variant, fi, ri, t, tnu, tau_n);
        },
        [&](int m, const double *t, double *fm) { rate_all_many(variant, m, t, fm); });
}

// The step of the rates drawn with the deviates q (one per slot).
inline void bdf_sampled_step(const double *q, int scale_flags, int n, const double *T9,
                             const double *Tnu9, double tau_n, double scale, double *f, double *r) {
    bdf_step(
        scale_flags, n, T9, Tnu9, scale, f, r,
        [&](double *fi, double *ri, double t, double tnu) {
            rate_pn_sampled(q[1], fi, ri, t, tnu, tau_n);
        },
        [&](int m, const double *t, double *fm) {
            for (int j = 0; j < m; ++j)
                rate_all_sampled(q, fm + static_cast<std::ptrdiff_t>(j) * RATE_SLOTS, t[j]);
        });
}

}  // namespace bbn::wrapper
