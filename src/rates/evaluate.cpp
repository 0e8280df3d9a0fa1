// The nuclear evaluator behind rate_all, rate_all_sampled and rate_all_many.
// Compiled once per instruction set (the dispatch table picks one at run
// time); every copy gives the same bits.
//
//   1. central fits of every slot into f[12..100];
//   2. for the high and low variants, each slot's deviations from its
//      unclamped central value;
//   3. clamp f[s] = max(0, f[s]) (negative, -0 and NaN become +0);
//   4. high: f[s]·|1 + hi_dev|, low: f[s]·|1 + lo_dev|, after the
//      replacement of out-of-range deviations (high_factor, low_factor).
//      A rate clamped to 0 stays 0 whatever its deviation.
//
// Outside the fits' domain, T9 <= 0, infinite or NaN, every rate is +0.
//
// Step 1 at one temperature runs the fits twice, through the tape
// (util/tape.h): once for the arguments of their exponentials, which are
// then evaluated together, four at a time in the AVX2 copy, and once more
// for the values.  The high and low variants run steps 1 and 2 so together:
// each slot's fit and its deviations from the fit's value in one recording
// pass and one replaying pass, and so do the sampled rates, with both sides
// of the deviations; the batch takes the deviations through a tape of their
// own.
//
// The sampled rates replace step 4 by the factor of a deviate q per slot
// (sampling.h), so q = 1, -1 and 0 reproduce the three variants; the powers
// of the factors are the library's own (util/pow.h), evaluated together.
//
// Variants other than 1 and 2 are the central rates, so no deviation is
// computed for them.  Many temperatures go four at a time through the AVX2
// copy's central fits, through the tape as well (the exponentials of the
// four temperatures evaluated together), each lane with the very operations of one
// temperature; one to three left over go one at a time, which costs no more
// than a group with lanes to spare and gives the same bits.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "rates/nuclear.h"
#include "rates/sampling.h"
#include "util/pow.h"

namespace bbn::nuclear {
inline namespace BBN_ISA {

namespace {

// The fits hold for 0 < T9 < inf.
BBN_INLINE bool in_domain(double T9) { return T9 > 0.0 && T9 < HUGE_VAL; }

void zero_rates(double *f) {
    for (int s = first_slot; s <= last_slot; ++s) f[s] = 0.0;
}

#if defined(__AVX2__)
// Steps 3 and 4 of the central variant, four temperatures at once.
BBN_INLINE vec4 clamped(vec4 rate, vec4 T9) {
    const vec4 zero{};
    const vec4 kept = rate > zero ? rate : zero;  // larger(0.0, rate) in each lane
    return ((T9 > zero) & (T9 < HUGE_VAL)) ? kept : zero;
}
#endif

// Steps 3 and 4 of the high and low variants: f[s] = max(0, f[s])·factor[s].
void vary(double *f, const double *factor) {
    int s = first_slot;
#if defined(__AVX2__)
    // Four slots at a time, each lane with the operations of one slot below.
    const vec4 zero{};
    for (; s + 3 <= last_slot; s += 4) {
        vec4 rate, by;
        std::memcpy(&rate, f + s, sizeof rate);
        std::memcpy(&by, factor + s, sizeof by);
        rate = rate > zero ? rate : zero;  // larger(0.0, rate) in each lane
        const vec4 varied = rate * by;
        rate = rate > zero ? varied : zero;
        std::memcpy(f + s, &rate, sizeof rate);
    }
#endif
    for (; s <= last_slot; ++s) {
        const double rate = larger(0.0, f[s]);
        // A zero rate has zero variants, also where a deviation built from
        // it is 0/0.
        f[s] = rate > 0.0 ? rate * factor[s] : 0.0;
    }
}

// Steps 2-4 for one temperature whose unclamped central values are in f.
void finish(int variant, const Powers &p, double *f) {
    if (!in_domain(p.t9)) return zero_rates(f);
    if (variant != 1 && variant != 2) {
        for (int s = first_slot; s <= last_slot; ++s) f[s] = larger(0.0, f[s]);
        return;
    }
    double factor[RATE_SLOTS];
    for_each_group([&](auto group) { group.factors(variant == 1, p, f, factor); });
    vary(f, factor);
}

#if defined(__AVX2__)
// out[s][k], slot s at temperature k, into the four rate vectors v[k·RATE_SLOTS
// + s]: four slots at a time through a 4×4 transpose.
BBN_INLINE void store_transposed(const vec4 *out, double *v) {
    int s = first_slot;
    for (; s + 3 <= last_slot; s += 4) {
        const __m256d a = (__m256d)out[s], b = (__m256d)out[s + 1];
        const __m256d c = (__m256d)out[s + 2], d = (__m256d)out[s + 3];
        const __m256d ab_lo = _mm256_unpacklo_pd(a, b), ab_hi = _mm256_unpackhi_pd(a, b);
        const __m256d cd_lo = _mm256_unpacklo_pd(c, d), cd_hi = _mm256_unpackhi_pd(c, d);
        _mm256_storeu_pd(v + s, _mm256_permute2f128_pd(ab_lo, cd_lo, 0x20));
        _mm256_storeu_pd(v + RATE_SLOTS + s, _mm256_permute2f128_pd(ab_hi, cd_hi, 0x20));
        _mm256_storeu_pd(v + 2 * RATE_SLOTS + s, _mm256_permute2f128_pd(ab_lo, cd_lo, 0x31));
        _mm256_storeu_pd(v + 3 * RATE_SLOTS + s, _mm256_permute2f128_pd(ab_hi, cd_hi, 0x31));
    }
    for (; s <= last_slot; ++s) {
        for (int k = 0; k < 4; ++k) v[k * RATE_SLOTS + s] = out[s][k];
    }
}

// Central values at n temperatures, n a multiple of four, four per pass,
// clamped when `clamp`.
void central_many(int n, const double *T9, double *f, bool clamp) {
    for (int i = 0; i < n; i += 4) {
        vec4 t;
        std::memcpy(&t, T9 + i, sizeof t);
        vec4 out[RATE_SLOTS];
        central_all_taped(powers_of(t), out);
        if (clamp) {
            for (int s = first_slot; s <= last_slot; ++s) out[s] = clamped(out[s], t);
        }
        store_transposed(out, f + static_cast<std::ptrdiff_t>(i) * RATE_SLOTS);
    }
}

// How many of n temperatures go through the batch: whole groups of four.  A
// last group of one to three goes one temperature at a time, each call with
// its exponentials together through the tape: padding a group costs about as
// much as three such calls (bench/rates_bench, rate_all_many against rate_all
// one by one), so a short rest is never slower than the single calls.
int batched_count(int n) { return n - n % 4; }
#else
// No batch in the baseline copy: every temperature goes through rates_one.
void central_many(int, const double *, double *, bool) {}
int batched_count(int) { return 0; }
#endif

}  // namespace

void rates_one(int variant, double T9, double *f) {
    const Powers p(T9);
    if ((variant == 1 || variant == 2) && in_domain(T9)) {
        double factor[RATE_SLOTS];
        varied_all_taped(variant == 1, p, f, factor);
        return vary(f, factor);
    }
    central_all_taped(p, f);
    finish(variant, p, f);
}

void rates_sampled(const double *q, double T9, double *f) {
    if (!in_domain(T9)) return zero_rates(f);
    const Powers p(T9);
    Deviation d[RATE_SLOTS];
    deviated_all_taped(p, f, d);
    // The rates times their factors' powers all together, four at a time in
    // the AVX2 copy, with 1·1^0 in the lanes past the last slot.  A zero rate
    // needs no factor: its base is 1 (a NaN deviation of a zero rate would
    // take the slow path for nothing).
    constexpr int slots = last_slot - first_slot + 1, padded = (slots + 3) / 4 * 4;
    double rate[padded], scale[padded], base[padded], exponent[padded], product[padded];
    for (int k = 0; k < padded; ++k) {
        const int s = first_slot + k;
        rate[k] = s <= last_slot ? larger(0.0, f[s]) : 0.0;
        const bool positive = rate[k] > 0.0;
        scale[k] = positive ? rate[k] : 1.0;
        base[k] = positive ? factor_base(q[s], high_factor(d[s].hi), low_factor(d[s].lo)) : 1.0;
        exponent[k] = s <= last_slot ? factor_exponent(q[s]) : 0.0;
    }
    scaled_pows(padded, scale, base, exponent, product);
    for (int s = first_slot; s <= last_slot; ++s) {
        const int k = s - first_slot;
        // As for the variants, a zero rate stays zero; only a NaN q makes it NaN.
        f[s] = rate[k] > 0.0      ? sampled_rate(q[s], rate[k], base[k], product[k])
               : std::isnan(q[s]) ? q[s]
                                  : 0.0;
    }
}

void scaled_powers(int n, const double *R, const double *F, const double *y, double *out) {
    bbn::scaled_pows(n, R, F, y, out);
}

void rates_many(int variant, int n, const double *T9, double *f) {
    // The batch, with the central variant clamped in the batch itself; the
    // rest one temperature at a time.
    const int batched = batched_count(n);
    const bool central = variant != 1 && variant != 2;
    central_many(batched, T9, f, central);
    if (!central) {
        for (int i = 0; i < batched; ++i) {
            finish(variant, Powers(T9[i]), f + static_cast<std::ptrdiff_t>(i) * RATE_SLOTS);
        }
    }
    for (int i = batched; i < n; ++i)
        rates_one(variant, T9[i], f + static_cast<std::ptrdiff_t>(i) * RATE_SLOTS);
}

void central_counts(double T9, OpCounts *counts) {
    const Powers p(T9);
    for_each_group([&](auto group) { group.count(p, counts); });
}

OpCounts central_count_total(double T9) {
    OpCounts counts[RATE_SLOTS];
    central_counts(T9, counts);
    OpCounts total;
    for (int s = first_slot; s <= last_slot; ++s) {
        total.exp += counts[s].exp;
        total.cbrt += counts[s].cbrt;
        total.log += counts[s].log;
    }
    return total;
}

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
