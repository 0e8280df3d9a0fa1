// SPDX-License-Identifier: BSD-3-Clause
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
// Steps 1 and 2 run as one pair of passes over the tape (evaluate_taped,
// nuclear/fits.h): the formulas once for the arguments of their
// exponentials, which are then evaluated together, four at a time in the
// AVX2 copy, and once more for the values.  The central variant's pair
// evaluates Evaluated::fits, the high and low variants' and the sampled rates'
// Evaluated::fits_and_deviations (each slot's fit and its deviations from the
// fit's value), and the batch, whose fits ran four temperatures at a time,
// Evaluated::deviations of the values it has.
//
// The sampled rates replace step 4 by the factor of a deviate q per slot
// (sampling.h), so q = 1, -1 and 0 reproduce the three variants; the powers
// of the factors are the library's own (math/pow.h), evaluated together.
//
// Variants other than 1 and 2 are the central rates, so no deviation is
// computed for them.  Many temperatures go four at a time through the AVX2
// copy's central fits, through the tape as well (the exponentials of the
// four temperatures evaluated together), each lane with the very operations
// of one temperature; one to three left over go one at a time, which costs no more
// than a group with lanes to spare and gives the same bits.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "math/log.h"
#include "math/pow.h"
#include "nuclear/evaluate.h"
#include "nuclear/passes.h"
#include "weak/sampling.h"

namespace bbn::nuclear {
inline namespace BBN_ISA {

namespace {

// The fits hold for 0 < T9 < inf.
BBN_INLINE bool in_domain(double T9) { return T9 > 0.0 && T9 < HUGE_VAL; }

void zero_rates(double *f) {
    for (int s = first_slot; s <= last_slot; ++s) f[s] = 0.0;
}

#if BBN_FOUR_LANES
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
#if BBN_FOUR_LANES
    // Four slots at a time, each lane with the operations of one slot below.
    const vec4 zero{};
    for (; s + 3 <= last_slot; s += 4) {
        vec4 rate, by;
        std::memcpy(&rate, f + s, sizeof rate);
        std::memcpy(&by, factor + s, sizeof by);
        const vec4 varied = rate * by;
        rate = rate > zero ? varied : zero;
        std::memcpy(f + s, &rate, sizeof rate);
    }
#endif
    // A rate not above 0 (or NaN) has zero variants, also where a deviation
    // built from it is 0/0.
    for (; s <= last_slot; ++s) f[s] = f[s] > 0.0 ? f[s] * factor[s] : 0.0;
}

// The high (1) and low (2) variants; every other is the central one.
BBN_INLINE bool deviated(int variant) { return variant == 1 || variant == 2; }

// Steps 2-4 for one temperature whose unclamped central values are in f.
void finish(int variant, const Powers &p, double *f) {
    if (!in_domain(p.t9)) return zero_rates(f);
    if (!deviated(variant)) {
        for (int s = first_slot; s <= last_slot; ++s) f[s] = larger(0.0, f[s]);
        return;
    }
    double factor[RATE_SLOTS];
    if (variant == 1) {
        evaluate_taped<Evaluated::deviations>(p, f, IntoFactors<true>{{f}, factor});
    } else {
        evaluate_taped<Evaluated::deviations>(p, f, IntoFactors<false>{{f}, factor});
    }
    vary(f, factor);
}

#if BBN_FOUR_LANES
// out[s][k], slot s at temperature k, into the four rate vectors v[k·RATE_SLOTS
// + s]: four slots at a time through a 4×4 transpose with AVX2, one by one
// in the portable copy.
BBN_INLINE void store_transposed(const vec4 *out, double *v) {
    int s = first_slot;
#if defined(__AVX2__)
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
#endif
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
        evaluate_taped<Evaluated::fits>(powers_of(t), nullptr, IntoValues<vec4>{out});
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

// The slots the steps around the sampled rates' powers take at a time: four
// in a vec4 in the AVX2 copy, one otherwise.
#if BBN_FOUR_LANES
using SlotsAtOnce = vec4;
#else
using SlotsAtOnce = double;
#endif
constexpr int slots_at_once = sizeof(SlotsAtOnce) / sizeof(double);

template <class D>
BBN_INLINE D load(const double *x) {
    D v;
    std::memcpy(&v, x, sizeof v);
    return v;
}

template <class D>
BBN_INLINE void store(double *x, D v) {
    std::memcpy(x, &v, sizeof v);
}

// The inputs of R·F^|q| from the unclamped central value f, the deviate q
// and the factors of the high and low variants, lane by lane and without a
// branch: the rate larger(0.0, f); a zero rate needs no factor, so its scale
// and base are 1 (a NaN deviation of a zero rate would take the slow path
// for nothing); the base the high factor for q > 0, the low one otherwise,
// the exponent |q|.
template <class D>
BBN_INLINE void sampled_inputs(D f, D q, D high, D low, D &rate, D &scale, D &base, D &exponent) {
    const D zero = lanes<D>(0.0), one = lanes<D>(1.0);
    rate = f > zero ? f : zero;
    const auto positive = rate > zero;
    scale = positive ? rate : one;
    base = positive ? (q > zero ? high : low) : one;
    exponent = q < zero ? -q : q;
}

// The sampled rate from its inputs and product = R·base^exponent, lane by
// lane and without a branch: the product, which at q = ±1 and 0 is the
// variants' own R·base and R (the powers base^1 and base^0 are exact), and
// R·q (NaN) for a NaN q, also where base^NaN is 1; as for the variants a
// zero rate stays zero, and only a NaN q makes it NaN.
template <class D>
BBN_INLINE D sampled_of(D q, D rate, D product) {
    const D zero = lanes<D>(0.0);
    const D nonzero = q == q ? product : rate * q;
    return rate > zero ? nonzero : q != q ? q : zero;
}

}  // namespace

// Placed among the passes it runs, between the low and the high variants' pairs
// (nuclear/passes.h).
BBN_PLACED(BBN_PLACE_RATES_ONE) void rates_one(int variant, double T9, double *f) {
    const Powers p(T9);
    if (deviated(variant) && in_domain(T9)) {
        double factor[RATE_SLOTS];
        if (variant == 1) {
            evaluate_taped<Evaluated::fits_and_deviations>(p, nullptr,
                                                           IntoFactors<true>{{f}, factor});
        } else {
            evaluate_taped<Evaluated::fits_and_deviations>(p, nullptr,
                                                           IntoFactors<false>{{f}, factor});
        }
        return vary(f, factor);
    }
    evaluate_taped<Evaluated::fits>(p, nullptr, IntoValues<double>{f});
    finish(variant, p, f);
}

void rates_sampled(const double *q, double T9, double *f) {
    if (!in_domain(T9)) return zero_rates(f);
    // The slots from 12 on, padded to a whole number of slots_at_once with the rates 0
    // and the deviates 0 (factors 1·1^0).
    constexpr int slots = last_slot - first_slot + 1;
    constexpr int padded = (slots + slots_at_once - 1) / slots_at_once * slots_at_once;
    double high[first_slot + padded], low[first_slot + padded];
    evaluate_taped<Evaluated::fits_and_deviations>(Powers(T9), nullptr,
                                                   IntoBothFactors{{f}, high, low});
    for (int k = slots; k < padded; ++k) high[first_slot + k] = low[first_slot + k] = 1.0;
    // The lanes of slot first_slot + k: in f and q themselves, but for the
    // last, partial group, read from and written to copies padded with the
    // rates 0 and the deviates 0.
    constexpr int whole = slots / slots_at_once * slots_at_once;
    double tail_rate[slots_at_once] = {};
    double tail_deviate[slots_at_once] = {};
    std::memcpy(tail_rate, f + first_slot + whole, (slots - whole) * sizeof(double));
    std::memcpy(tail_deviate, q + first_slot + whole, (slots - whole) * sizeof(double));
    double *const central = f + first_slot;
    const double *const deviate = q + first_slot;
    const auto rates_at = [&](int k) { return k < whole ? central + k : tail_rate; };
    const auto deviates_at = [&](int k) { return k < whole ? deviate + k : tail_deviate; };
    // The rates times their factors' powers all together, four at a time in
    // the AVX2 copy (math/pow.h), the steps around them four slots at a time
    // as well.
    double rate[padded];
    double scale[padded];
    double base[padded];
    double exponent[padded];
    double product[padded];
    for (int k = 0; k < padded; k += slots_at_once) {
        SlotsAtOnce r, sc, b, e;
        sampled_inputs(load<SlotsAtOnce>(rates_at(k)), load<SlotsAtOnce>(deviates_at(k)),
                       load<SlotsAtOnce>(high + first_slot + k),
                       load<SlotsAtOnce>(low + first_slot + k), r, sc, b, e);
        store(rate + k, r);
        store(scale + k, sc);
        store(base + k, b);
        store(exponent + k, e);
    }
    scaled_pows(padded, scale, base, exponent, product);
    for (int k = 0; k < padded; k += slots_at_once) {
        store(rates_at(k), sampled_of(load<SlotsAtOnce>(deviates_at(k)),
                                      load<SlotsAtOnce>(rate + k), load<SlotsAtOnce>(product + k)));
    }
    std::memcpy(central + whole, tail_rate, (slots - whole) * sizeof(double));
}

void rates_many(int variant, int n, const double *T9, double *f) {
    // The batch, with the central variant clamped in the batch itself; the
    // rest one temperature at a time.
    const int batched = batched_count(n);
    const bool central = !deviated(variant);
    central_many(batched, T9, f, central);
    if (!central) {
        for (int i = 0; i < batched; ++i) {
            finish(variant, Powers(T9[i]), f + static_cast<std::ptrdiff_t>(i) * RATE_SLOTS);
        }
    }
    for (int i = batched; i < n; ++i)
        rates_one(variant, T9[i], f + static_cast<std::ptrdiff_t>(i) * RATE_SLOTS);
}

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
