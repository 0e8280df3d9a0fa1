// The nuclear-rate evaluator's building blocks: the powers of T9 shared by
// all slot fits, the fit vocabulary, the deviation forms, and the shape of a
// slot unit.
//
// A slot is one specialisation of Slot<S>, stating its formula and nothing
// else:
//
//   template <> struct Slot<21> {
//       template <class V>
//       static V central(const PowersOf<V> &p) {
//           return gamow(p, 22000.0, 3.869) * poly_thirds(p, 0.108, 1.68, 1.26, 0.551, 1.06);
//       }
//       static Deviation deviation(const Powers &, double) { return {0.2, -0.2}; }
//   };
//
// central() is the fit at T9, over V = double (one temperature), a vector of
// four (the batch of the AVX2 copy), Counted (which counts its costly calls)
// or Recording and Replaying (which evaluate the exponentials of all slots
// together, util/tape.h): the same text gives the same bits in every form.
// A slot with two formulas names the T9 where they switch `threshold` and
// branches with branch(p.t9 < threshold, [&] {...}, [&] {...}) (or <=); its
// branches compare T9 alone, never a value computed from an exponential.  A
// central() that does not depend on T9 may simply return a double.  deviation() gets the
// unclamped central value R of one temperature and returns (hi_dev, lo_dev);
// a slot without deviations of its own inherits DefaultDeviation.
//
// The slot groups (slots_12_24.cpp, slots_25_44.cpp, slots_45_100.cpp) define
// their specialisations and end by instantiating their SlotGroup.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "bbnrates/util.h"
#include "util/cbrt.h"
#include "util/exp.h"
#include "util/isa.h"
#include "util/lanes.h"
#include "util/minmax.h"
#include "util/tape.h"

namespace bbn::nuclear {

constexpr int first_slot = 12;
constexpr int last_slot = 100;

inline namespace BBN_ISA {

// Powers of T9, computed once per call and shared by all slot fits.
template <class V>
struct PowersOf {
    V t9;    // T9
    V inv;   // 1/T9
    V t2;    // T9^2
    V t3;    // T9^3
    V t13;   // T9^(1/3)
    V t23;   // T9^(2/3)
    V t43;   // T9^(4/3)
    V t53;   // T9^(5/3)
    V tm13;  // T9^(-1/3)
    V tm23;  // T9^(-2/3)
    V t12;   // T9^(1/2)
    V tm12;  // T9^(-1/2)
    V t32;   // T9^(3/2)
    V tm32;  // T9^(-3/2)
    V ln;    // ln T9
};

// The powers of T9, over one temperature or four.
template <class V>
BBN_INLINE PowersOf<V> powers_of(V T9) {
    PowersOf<V> p;
    p.t9 = T9;
    p.inv = 1.0 / T9;
    p.t2 = T9 * T9;
    p.t3 = T9 * T9 * T9;
    p.t13 = cbrt_of(T9);
    p.t23 = p.t13 * p.t13;
    p.t43 = T9 * p.t13;
    p.t53 = T9 * p.t23;
    p.tm13 = 1.0 / p.t13;
    p.tm23 = p.tm13 * p.tm13;
    p.t12 = sqrt_of(T9);
    p.tm12 = 1.0 / p.t12;
    p.t32 = T9 * p.t12;
    p.tm32 = p.tm12 * p.inv;
    p.ln = log_of(T9);
    return p;
}

// The powers of one temperature.
struct Powers : PowersOf<double> {
    Powers() = default;
    explicit Powers(double T9) : PowersOf<double>(powers_of(T9)) {}
};

// The powers of one temperature as another one-lane type V.
template <class V>
inline PowersOf<V> powers_as(const Powers &p) {
    return {p.t9,   p.inv,  p.t2,  p.t3,   p.t13, p.t23,  p.t43, p.t53,
            p.tm13, p.tm23, p.t12, p.tm12, p.t32, p.tm32, p.ln};
}

// Σ c[k]·x^k as two Horner chains in x², the even and the odd powers,
//   Σ c[2j]·(x²)^j + x·Σ c[2j+1]·(x²)^j,
// the one summation order of every series and polynomial of the fits (two
// chains of half the length keep long series from stalling on their own
// latency).  A series in powers of T9^(1/3) is series(p.t13, c), in powers
// of T9^(1/2) series(p.t12, c).
template <class V, std::size_t N>
BBN_INLINE V series(V x, const std::array<double, N> &c) {
    static_assert(N > 0);
    if constexpr (N == 1) {
        return lanes<V>(c[0]);
    } else {
        const V x2 = x * x;
        constexpr std::size_t top_even = (N - 1) & ~std::size_t{1};
        constexpr std::size_t top_odd = (N - 2) | std::size_t{1};
        V even = lanes<V>(c[top_even]);
        for (std::size_t k = top_even; k >= 2; k -= 2) even = even * x2 + c[k - 2];
        V odd = lanes<V>(c[top_odd]);
        for (std::size_t k = top_odd; k >= 3; k -= 2) odd = odd * x2 + c[k - 2];
        return even + x * odd;
    }
}

// ---- Fit vocabulary ----------------------------------------------------

// A·T9^(-2/3)·exp(-B·T9^(-1/3))
template <class V>
BBN_INLINE V gamow(const PowersOf<V> &p, double A, double B) {
    return A * p.tm23 * bbn::exp(-B * p.tm13);
}

// A·T9^(-2/3)·exp(-B·T9^(-1/3) - (T9/C)²)
template <class V>
BBN_INLINE V gamow(const PowersOf<V> &p, double A, double B, double C) {
    const V x = p.t9 * (1.0 / C);
    return A * p.tm23 * bbn::exp(-B * p.tm13 - x * x);
}

// 1 + a1·T9^(1/3) + a2·T9^(2/3) + a3·T9 + a4·T9^(4/3) + a5·T9^(5/3)
template <class V>
BBN_INLINE V poly_thirds(const PowersOf<V> &p, double a1, double a2, double a3, double a4,
                         double a5) {
    return 1.0 + a1 * p.t13 + a2 * p.t23 + a3 * p.t9 + a4 * p.t43 + a5 * p.t53;
}

// D·T9^(-3/2)·exp(-E/T9)
template <class V>
BBN_INLINE V resonance(const PowersOf<V> &p, double D, double E) {
    return D * p.tm32 * bbn::exp(-E * p.inv);
}

// T9/(1 + k·T9)
template <class V>
BBN_INLINE V t9_eff(const PowersOf<V> &p, double k) {
    return p.t9 / (1.0 + k * p.t9);
}

// A·T9^a·exp(-E/T9) as one exponential, exp(a·ln T9 - E/T9): the power of T9
// comes from the shared logarithm instead of a pow call.
template <class V>
BBN_INLINE V power_exp(const PowersOf<V> &p, double A, double a, double E) {
    return A * bbn::exp(a * p.ln - E * p.inv);
}

// T9/(1 + k·T9 + m·T9^(5/3)/(1 + k·T9)^(2/3))
template <class V>
BBN_INLINE V t9_eff2(const PowersOf<V> &p, double k, double m) {
    const V d = 1.0 + k * p.t9;
    const V d13 = cbrt_of(d);
    return p.t9 / (d + m * p.t53 / (d13 * d13));
}

// A·Te^(5/6)·T9^(-3/2)·exp(-B·Te^(-1/3)) at an effective temperature Te;
// Te^(5/6) = Te^(2/3)·Te^(1/6) with Te^(1/6) = sqrt(Te^(1/3)).
template <class V>
BBN_INLINE V gamow_eff(const PowersOf<V> &p, double A, double B, V Te) {
    const V te13 = cbrt_of(Te);
    const V te16 = sqrt_of(te13);
    return A * (te13 * te13 * te16) * p.tm32 * bbn::exp(-B / te13);
}

// A·T9^(-2/3)·exp(-B·T9^(-1/3) - C·T9^(2/3))·(1 - exp(-D·(1 + E·T9^(1/3))²))
template <class V>
BBN_INLINE V gamow_cutoff(const PowersOf<V> &p, double A, double B, double C, double D, double E) {
    const V s = 1.0 + E * p.t13;
    return A * p.tm23 * bbn::exp(-B * p.tm13 - C * p.t23) * (1.0 - bbn::exp(-D * (s * s)));
}

// ---- Deviations --------------------------------------------------------

// Relative deviations of the high and low variants: high = R·(1 + hi),
// low = R·(1 + lo).  A slot returns them as {hi, lo}, constants or formulas.
struct Deviation {
    double hi;
    double lo;
};

// A factor 10 up and 0.1 down.
constexpr Deviation default_deviation{9.0, -0.9};

// lo = d, hi = -d
constexpr Deviation mirrored(double d) { return {-d, d}; }

// hi = H/R - 1, lo = L/R - 1
inline Deviation ratio_form(double R, double H, double L) { return {H / R - 1.0, L / R - 1.0}; }

// Weight m and floor e of a quadrature form; e² is e·e in double precision.
struct Quadrature {
    double m;
    double e;
};

// hi = +sqrt(m·(H/R - 1)² + e²), lo = -sqrt(m·(L/R - 1)² + e²)
inline Deviation quadrature(Quadrature q, double R, double H, double L) {
    const double e2 = q.e * q.e;
    const double dh = H / R - 1.0;
    const double dl = L / R - 1.0;
    return {std::sqrt(q.m * (dh * dh) + e2), -std::sqrt(q.m * (dl * dl) + e2)};
}

// hi = +sqrt(m·(σ/R)² + e²), lo = -hi, for an absolute uncertainty σ.
inline Deviation absolute_quadrature(Quadrature q, double R, double sigma) {
    const double e2 = q.e * q.e;
    const double s = sigma / R;
    const double d = std::sqrt(q.m * (s * s) + e2);
    return {d, -d};
}

// One row of a step table: the deviation `dev` holds while T9 < bound (or
// T9 <= bound when `inclusive`), unless an earlier row holds.
struct Step {
    double bound;
    bool inclusive;
    double dev;
};

// hi = the dev of the first row that holds, lo = -hi.  The last row is taken
// when none holds (above the last bound, and for NaN).
template <std::size_t N>
constexpr Deviation step_table(const std::array<Step, N> &rows, double T9) {
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const Step &row = rows[k];
        if (row.inclusive ? T9 <= row.bound : T9 < row.bound) return {row.dev, -row.dev};
    }
    return {rows[N - 1].dev, -rows[N - 1].dev};
}

// For slots that keep the factors 10 and 0.1.
struct DefaultDeviation {
    static constexpr Deviation deviation(const Powers &, double) { return default_deviation; }
};

// ---- Variant factors ---------------------------------------------------

// A hi_dev outside 0..9 (a negative one included) becomes 9; NaN stays.
constexpr double high_factor(double hi) {
    if (hi < 0.0 || hi > 9.0) hi = 9.0;
    const double f = 1.0 + hi;
    return f < 0.0 ? -f : f;
}

// A lo_dev outside -0.9..0 (a positive one included) becomes -0.9; NaN stays.
constexpr double low_factor(double lo) {
    if (lo > 0.0 || lo < -0.9) lo = -0.9;
    const double f = 1.0 + lo;
    return f < 0.0 ? -f : f;
}

// ---- Slots and their drivers -------------------------------------------

template <int S>
struct Slot;  // specialised once per slot 12..100 in the group units

// The central values f[First..First + K...], the deviations d[...] from the
// unclamped central values, and the variant factors, slot by slot.
template <int First, class V, int... K>
inline void central_range(const PowersOf<V> &p, V *f, std::integer_sequence<int, K...>) {
    ((f[First + K] = lanes_of<V>(Slot<First + K>::central(p))), ...);
}

template <int First, int... K>
inline void deviation_range(const Powers &p, const double *f, Deviation *d,
                            std::integer_sequence<int, K...>) {
    ((d[First + K] = Slot<First + K>::deviation(p, f[First + K])), ...);
}

// The variant factor of each slot, high or low: only that side of each
// deviation is used, so the other side's fits are dropped when inlined.
template <bool high, int First, int... K>
BBN_INLINE void factor_range(const Powers &p, const double *f, double *factor,
                             std::integer_sequence<int, K...>) {
    ((factor[First + K] = high ? high_factor(Slot<First + K>::deviation(p, f[First + K]).hi)
                               : low_factor(Slot<First + K>::deviation(p, f[First + K]).lo)),
     ...);
}

// The central fits over the recording lane type, for their arguments alone,
// and over the replaying one, into f (util/tape.h).
template <int First, int... K>
BBN_INLINE void record_range(const PowersOf<Recording> &p, std::integer_sequence<int, K...>) {
    ((void)Slot<First + K>::central(p), ...);
}

template <int First, int... K>
BBN_INLINE void replay_range(const PowersOf<Replaying> &p, double *f,
                             std::integer_sequence<int, K...>) {
    ((f[First + K] = static_cast<double>(lanes_of<Replaying>(Slot<First + K>::central(p)))), ...);
}

#if defined(__AVX2__)
// The powers of four temperatures as another lane type V.
template <class V>
inline PowersOf<V> powers_as(const PowersOf<vec4> &p) {
    const auto as = [](vec4 x) { return V(x, false); };
    return {as(p.t9),  as(p.inv),  as(p.t2),  as(p.t3),   as(p.t13),
            as(p.t23), as(p.t43),  as(p.t53), as(p.tm13), as(p.tm23),
            as(p.t12), as(p.tm12), as(p.t32), as(p.tm32), as(p.ln)};
}

// The same over four temperatures.
template <int First, int... K>
BBN_INLINE void record_range(const PowersOf<Recording4> &p, std::integer_sequence<int, K...>) {
    ((void)Slot<First + K>::central(p), ...);
}

template <int First, int... K>
BBN_INLINE void replay_range(const PowersOf<Replaying4> &p, vec4 *f,
                             std::integer_sequence<int, K...>) {
    ((f[First + K] = lanes_of<Replaying4>(Slot<First + K>::central(p)).v), ...);
}
#endif

// The costly calls of each slot's central fit at one temperature, in
// counts[First..Last]: the fits run over the counting lane type.
template <int First, int... K>
inline void count_range(const PowersOf<Counted> &p, OpCounts *counts,
                        std::integer_sequence<int, K...>) {
    ((counts[First + K] = counted_calls([&] { return Slot<First + K>::central(p); })), ...);
}

// The drivers of one group of slots, First..Last.  Each group unit
// specialises its slots and instantiates its group (template struct
// SlotGroup<12, 24>;); other units only call them, as declared below.
template <int First, int Last>
struct SlotGroup {
    static constexpr int size = Last - First + 1;
    static void central(const PowersOf<double> &p, double *f);
#if defined(__AVX2__)
    static void central(const PowersOf<vec4> &p, vec4 *f);
    static void record(const PowersOf<vec4> &p);
    static void replay(const PowersOf<vec4> &p, vec4 *f);
#endif
    static void record(const Powers &p);
    static void replay(const Powers &p, double *f);
    static void deviations(const Powers &p, const double *f, Deviation *d);
    static void factors(bool high, const Powers &p, const double *f, double *factor);
    static void count(const Powers &p, OpCounts *counts);
};

template <int First, int Last>
void SlotGroup<First, Last>::central(const PowersOf<double> &p, double *f) {
    central_range<First>(p, f, std::make_integer_sequence<int, size>{});
}

#if defined(__AVX2__)
template <int First, int Last>
void SlotGroup<First, Last>::central(const PowersOf<vec4> &p, vec4 *f) {
    central_range<First>(p, f, std::make_integer_sequence<int, size>{});
}
#endif

// Flattened, with the lane powers made inside, so that the recording pass
// keeps only what the arguments of the exponentials need.
template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::record(const Powers &p) {
    record_range<First>(powers_as<Recording>(p), std::make_integer_sequence<int, size>{});
}

template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::replay(const Powers &p, double *f) {
    replay_range<First>(powers_as<Replaying>(p), f, std::make_integer_sequence<int, size>{});
}

#if defined(__AVX2__)
template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::record(const PowersOf<vec4> &p) {
    record_range<First>(powers_as<Recording4>(p), std::make_integer_sequence<int, size>{});
}

template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::replay(const PowersOf<vec4> &p, vec4 *f) {
    replay_range<First>(powers_as<Replaying4>(p), f, std::make_integer_sequence<int, size>{});
}
#endif

template <int First, int Last>
void SlotGroup<First, Last>::deviations(const Powers &p, const double *f, Deviation *d) {
    deviation_range<First>(p, f, d, std::make_integer_sequence<int, size>{});
}

template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::factors(bool high, const Powers &p, const double *f,
                                                      double *factor) {
    if (high) {
        factor_range<true, First>(p, f, factor, std::make_integer_sequence<int, size>{});
    } else {
        factor_range<false, First>(p, f, factor, std::make_integer_sequence<int, size>{});
    }
}

template <int First, int Last>
void SlotGroup<First, Last>::count(const Powers &p, OpCounts *counts) {
    count_range<First>(powers_of(Counted{p.t9}), counts, std::make_integer_sequence<int, size>{});
}

// The three groups, each instantiated in its own unit.
extern template struct SlotGroup<12, 24>;
extern template struct SlotGroup<25, 44>;
extern template struct SlotGroup<45, 100>;

// Runs f(group) for each group, in slot order.
template <class F>
BBN_INLINE void for_each_group(F f) {
    f(SlotGroup<12, 24>{});
    f(SlotGroup<25, 44>{});
    f(SlotGroup<45, 100>{});
}

// Central values of slots 12..100 at one temperature, or at four (unclamped).
template <class V>
inline void central_all(const PowersOf<V> &p, V *f) {
    for_each_group([&](auto group) { group.central(p, f); });
}

// Central values of slots 12..100 at one temperature with the exponentials
// of all slots evaluated together: a recording pass, the exponentials in
// vector passes, a replaying pass (util/tape.h).  The bits of central_all.
// A call that overflows the tape takes central_all instead.
inline void central_all_taped(const Powers &p, double *f) {
    Tape tape;
    const TapeScope scope(tape);
    for_each_group([&](auto group) { group.record(p); });
    if (tape.overflowed()) return central_all(p, f);
    exp_each(tape.exp_arg, tape.exp_value, tape.exps);
    tape.rewind();
    for_each_group([&](auto group) { group.replay(p, f); });
}

#if defined(__AVX2__)
// Central values at four temperatures, unclamped, with their exponentials
// evaluated together (util/tape.h).  The bits of central_all over vec4.
inline void central_all_taped(const PowersOf<vec4> &p, vec4 *f) {
    TapeOf<vec4> tape;
    const TapeScopeOf<vec4> scope(tape);
    for_each_group([&](auto group) { group.record(p); });
    if (tape.overflowed()) return central_all(p, f);
    exp_each(tape.exp_arg, tape.exp_value, tape.exps);
    tape.rewind();
    for_each_group([&](auto group) { group.replay(p, f); });
}
#endif

// The evaluator (evaluate.cpp), in each copy: the rates of a variant at one
// temperature into f[12..100], the rates drawn with one deviate per slot, and
// the rates of a variant at n temperatures into n consecutive rate vectors.
void rates_one(int variant, double T9, double *f);
void rates_sampled(const double *q, double T9, double *f);
void rates_many(int variant, int n, const double *T9, double *f);

// The exponentials, cube roots and logarithms each slot's central fit
// evaluates at T9, in counts[12..100], and their sums over the slots.
void central_counts(double T9, OpCounts *counts);
OpCounts central_count_total(double T9);

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
