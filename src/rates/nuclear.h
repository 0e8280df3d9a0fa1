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
//       static constexpr Deviation deviation{0.2, -0.2};
//   };
//
// central() is the fit at T9, over V = double (one temperature), a vector of
// four (the batch of the AVX2 copy), Counted (which counts its costly calls)
// or Recording and Replaying (which evaluate the exponentials of all slots
// together, util/tape.h): the same text gives the same bits in every form.
// A slot with two formulas names the T9 where they switch `threshold` and
// branches with branch(p.t9 < threshold, [&] {...}, [&] {...}) (or <=); its
// branches compare T9 alone, never a value computed from an exponential.  A
// central() that does not depend on T9 may simply return a double.
//
// deviation is (hi_dev, lo_dev): constants, as above, or a function that gets
// the unclamped central value R of one temperature, over a one-lane V
// (double, Recording, Replaying): the high and low variants evaluate the
// exponentials of all deviations together through the tape as well.  Its
// branches are plain ifs on p.t9.  A function returns a Deviation where it
// depends on T9 alone (a step table), otherwise a DeviationOf<V>, and is then
// BBN_INLINE, since the passes over the tape must be inlined into their
// drivers to keep only what each pass needs.  A slot without deviations of
// its own inherits DefaultDeviation.
//
// The slot groups (slots_12_24.cpp, slots_25_44.cpp, slots_45_100.cpp) define
// their specialisations and end by instantiating their SlotGroup.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>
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
// of T9^(1/2) series(p.t12, c).  Every series has two terms at least (a
// constant is no series).
template <class V, std::size_t N>
BBN_INLINE V series(V x, const std::array<double, N> &c) {
    static_assert(N >= 2);
    const V x2 = x * x;
    constexpr std::size_t top_even = (N - 1) & ~std::size_t{1};
    constexpr std::size_t top_odd = (N - 2) | std::size_t{1};
    V even = lanes<V>(c[top_even]);
    for (std::size_t k = top_even; k >= 2; k -= 2) even = even * x2 + c[k - 2];
    V odd = lanes<V>(c[top_odd]);
    for (std::size_t k = top_odd; k >= 3; k -= 2) odd = odd * x2 + c[k - 2];
    return even + x * odd;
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
// low = R·(1 + lo).  A slot returns them as {hi, lo}, constants or formulas,
// over the same one-lane types as its central fit.
template <class V>
struct DeviationOf {
    V hi;
    V lo;
    DeviationOf() = default;
    constexpr DeviationOf(V hi_dev, V lo_dev) : hi(hi_dev), lo(lo_dev) {}
    // A deviation over another type: constants as a V, replayed values as doubles.
    template <class W>
    constexpr DeviationOf(const DeviationOf<W> &d) : hi(d.hi), lo(d.lo) {}
};

using Deviation = DeviationOf<double>;

// V, in a parameter whose type follows from the others (a constant there is
// a V).
template <class V>
struct Nondeduced {
    using type = V;
};
template <class V>
using nondeduced = typename Nondeduced<V>::type;

// A factor 10 up and 0.1 down.
constexpr Deviation default_deviation{9.0, -0.9};

// lo = d, hi = -d
template <class V>
BBN_INLINE DeviationOf<V> mirrored(V d) {
    return {-d, d};
}

// hi = H/R - 1, lo = L/R - 1
template <class V>
BBN_INLINE DeviationOf<V> ratio_form(V R, nondeduced<V> H, nondeduced<V> L) {
    return {H / R - 1.0, L / R - 1.0};
}

// Weight m and floor e of a quadrature form; e² is e·e in double precision.
struct Quadrature {
    double m;
    double e;
};

// hi = +sqrt(m·(H/R - 1)² + e²), lo = -sqrt(m·(L/R - 1)² + e²)
template <class V>
BBN_INLINE DeviationOf<V> quadrature(Quadrature q, V R, nondeduced<V> H, nondeduced<V> L) {
    const double e2 = q.e * q.e;
    const V dh = H / R - 1.0;
    const V dl = L / R - 1.0;
    return {sqrt_of(q.m * (dh * dh) + e2), -sqrt_of(q.m * (dl * dl) + e2)};
}

// hi = +sqrt(m·(σ/R)² + e²), lo = -hi, for an absolute uncertainty σ.
template <class V>
BBN_INLINE DeviationOf<V> absolute_quadrature(Quadrature q, V R, nondeduced<V> sigma) {
    const double e2 = q.e * q.e;
    const V s = sigma / R;
    const V d = sqrt_of(q.m * (s * s) + e2);
    return {d, -d};
}

// One row of a step table: the deviation `dev` holds while T9 < bound (or
// T9 <= bound when `inclusive`), unless an earlier row holds.
struct Step {
    double bound;
    bool inclusive;
    double dev;
};

// Whether the bounds of a step table increase from row to row, as
// step_table needs.
template <std::size_t N>
constexpr bool bounds_increase(const std::array<Step, N> &rows) {
    for (std::size_t k = 1; k < N; ++k) {
        if (!(rows[k - 1].bound < rows[k].bound)) return false;
    }
    return true;
}

// hi = the dev of the first row that holds, lo = -hi.  The last row is taken
// when none holds (above the last bound, and for NaN).  With increasing
// bounds every row after one that holds holds too, so the first that holds
// is the count of those that do not: found without a branch per row.
template <class V, std::size_t N>
constexpr Deviation step_table(const std::array<Step, N> &rows, V T9) {
    std::size_t k = 0;
#pragma GCC unroll 64
    for (std::size_t j = 0; j + 1 < N; ++j) {
        const Step &row = rows[j];
        k += !(row.inclusive ? T9 <= row.bound : T9 < row.bound);
    }
    return {rows[k].dev, -rows[k].dev};
}

// For slots that keep the factors 10 and 0.1.
struct DefaultDeviation {
    static constexpr Deviation deviation = default_deviation;
};

// Whether slot type S states its deviations as constants.
template <class S, class = void>
struct has_constant_deviation : std::false_type {};
template <class S>
struct has_constant_deviation<
    S, std::enable_if_t<std::is_same_v<decltype(S::deviation), const Deviation>>> : std::true_type {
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

// The central values f[First..First + K...], slot by slot.
template <int First, class V, int... K>
inline void central_range(const PowersOf<V> &p, V *f, std::integer_sequence<int, K...>) {
    ((f[First + K] = lanes_of<V>(Slot<First + K>::central(p))), ...);
}

// Slot S's deviations from its unclamped central value R, over V; a slot's
// constant Deviation becomes one of V.
template <int S, class V>
BBN_INLINE DeviationOf<V> deviation_of(const PowersOf<V> &p, V R) {
    if constexpr (has_constant_deviation<Slot<S>>::value) {
        return Slot<S>::deviation;
    } else {
        return Slot<S>::deviation(p, R);
    }
}

// The deviations of slots First + K from their unclamped central values
// f[First + K], over the recording lane type for the arguments of their
// exponentials alone, and over double or the replaying type into d.
template <int First, int... K>
BBN_INLINE void record_deviation_range(const PowersOf<Recording> &p, const double *f,
                                       std::integer_sequence<int, K...>) {
    ((void)deviation_of<First + K>(p, Recording(f[First + K])), ...);
}

template <int First, class V, int... K>
BBN_INLINE void deviation_range(const PowersOf<V> &p, const double *f, Deviation *d,
                                std::integer_sequence<int, K...>) {
    ((d[First + K] = Deviation(deviation_of<First + K>(p, V(f[First + K])))), ...);
}

// The factor of the high or the low variant from a deviation.
template <bool high, class V>
BBN_INLINE double variant_factor(const DeviationOf<V> &d) {
    return high ? high_factor(static_cast<double>(d.hi)) : low_factor(static_cast<double>(d.lo));
}

// The variant factor of each slot, high or low: only that side of each
// deviation is used, so the other side's fits are dropped when inlined.
template <bool high, int First, class V, int... K>
BBN_INLINE void factor_range(const PowersOf<V> &p, const double *f, double *factor,
                             std::integer_sequence<int, K...>) {
    ((factor[First + K] = variant_factor<high>(deviation_of<First + K>(p, V(f[First + K])))), ...);
}

// The central fit of slot S and the deviations from its unclamped value in
// one pass, over the recording lane type for their arguments alone, and
// over the replaying one into f[S] and the variant factor factor[S].  The
// central value is R to the deviations as it comes from the fit, so that it
// waits on the exponentials of the fit like any value computed from them.
template <int S>
BBN_INLINE void record_slot_varied(const PowersOf<Recording> &p) {
    (void)deviation_of<S>(p, lanes_of<Recording>(Slot<S>::central(p)));
}

template <bool high, int S>
BBN_INLINE void replay_slot_varied(const PowersOf<Replaying> &p, double *f, double *factor) {
    const Replaying R = lanes_of<Replaying>(Slot<S>::central(p));
    f[S] = static_cast<double>(R);
    factor[S] = variant_factor<high>(deviation_of<S>(p, R));
}

template <int S>
BBN_INLINE void replay_slot_deviated(const PowersOf<Replaying> &p, double *f, Deviation *d) {
    const Replaying R = lanes_of<Replaying>(Slot<S>::central(p));
    f[S] = static_cast<double>(R);
    d[S] = Deviation(deviation_of<S>(p, R));
}

template <int First, int... K>
BBN_INLINE void record_varied_range(const PowersOf<Recording> &p,
                                    std::integer_sequence<int, K...>) {
    (record_slot_varied<First + K>(p), ...);
}

template <bool high, int First, int... K>
BBN_INLINE void replay_varied_range(const PowersOf<Replaying> &p, double *f, double *factor,
                                    std::integer_sequence<int, K...>) {
    (replay_slot_varied<high, First + K>(p, f, factor), ...);
}

template <int First, int... K>
BBN_INLINE void replay_deviated_range(const PowersOf<Replaying> &p, double *f, Deviation *d,
                                      std::integer_sequence<int, K...>) {
    (replay_slot_deviated<First + K>(p, f, d), ...);
}

// After a recording pass: the exponentials it wrote evaluated together and
// the tape rewound for the replaying pass, or false where the pass overflowed
// the tape (util/tape.h).  One temperature's arguments are padded with zeros
// to whole groups of lanes, whose last, partial group would cost more than a
// full one.
template <class D>
inline bool ready_to_replay(TapeOf<D> &tape) {
    if (tape.overflowed()) return false;
    int n = tape.exps;
    if constexpr (std::is_same_v<D, double>) {
        for (; n % exp_lanes != 0; ++n) tape.exp_arg[n] = 0.0;  // the capacity is whole groups
    }
    exp_each(tape.exp_arg, tape.exp_value, n);
    tape.rewind();
    return true;
}

// The value a replayed lane carries: one temperature's, or four in a vec4.
BBN_INLINE double value_of(Replaying x) { return static_cast<double>(x); }
#if defined(__AVX2__)
BBN_INLINE vec4 value_of(Replaying4 x) { return x.v; }
#endif

// The central fits over a recording lane type (Recording, Recording4), for
// their arguments alone, and over a replaying one, into f (util/tape.h).
template <int First, class V, int... K>
BBN_INLINE void record_range(const PowersOf<V> &p, std::integer_sequence<int, K...>) {
    ((void)Slot<First + K>::central(p), ...);
}

template <int First, class V, class D, int... K>
BBN_INLINE void replay_range(const PowersOf<V> &p, D *f, std::integer_sequence<int, K...>) {
    ((f[First + K] = value_of(lanes_of<V>(Slot<First + K>::central(p)))), ...);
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
    [[gnu::noinline]] static void direct_deviations(const Powers &p, const double *f, Deviation *d);
    static void record_varied(const Powers &p);
    static void replay_varied(bool high, const Powers &p, double *f, double *factor);
    static void replay_deviated(const Powers &p, double *f, Deviation *d);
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

// The deviations and the variant factors evaluate their exponentials
// together through the tape, as the central fits do; the recording keeps the
// arguments of both sides' exponentials.  The direct form, one exp call after
// another, is their reference and takes over where the tape would overflow.
template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::deviations(const Powers &p, const double *f,
                                                         Deviation *d) {
    constexpr auto slots = std::make_integer_sequence<int, size>{};
    Tape tape;
    const TapeScope scope(tape);
    record_deviation_range<First>(powers_as<Recording>(p), f, slots);
    if (!ready_to_replay(tape)) return direct_deviations(p, f, d);
    deviation_range<First>(powers_as<Replaying>(p), f, d, slots);
}

template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::factors(bool high, const Powers &p, const double *f,
                                                      double *factor) {
    constexpr auto slots = std::make_integer_sequence<int, size>{};
    Tape tape;
    const TapeScope scope(tape);
    record_deviation_range<First>(powers_as<Recording>(p), f, slots);
    if (ready_to_replay(tape)) {
        if (high) {
            factor_range<true, First>(powers_as<Replaying>(p), f, factor, slots);
        } else {
            factor_range<false, First>(powers_as<Replaying>(p), f, factor, slots);
        }
        return;
    }
    Deviation d[last_slot + 1];
    direct_deviations(p, f, d);
    for (int s = First; s <= Last; ++s) {
        factor[s] = high ? high_factor(d[s].hi) : low_factor(d[s].lo);
    }
}

// The central fits and the deviations of the group through one tape with
// the other groups' (varied_all_taped, deviated_all_taped).
template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::record_varied(const Powers &p) {
    record_varied_range<First>(powers_as<Recording>(p), std::make_integer_sequence<int, size>{});
}

template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::replay_varied(bool high, const Powers &p, double *f,
                                                            double *factor) {
    constexpr auto slots = std::make_integer_sequence<int, size>{};
    if (high) {
        replay_varied_range<true, First>(powers_as<Replaying>(p), f, factor, slots);
    } else {
        replay_varied_range<false, First>(powers_as<Replaying>(p), f, factor, slots);
    }
}

template <int First, int Last>
[[gnu::flatten]] void SlotGroup<First, Last>::replay_deviated(const Powers &p, double *f,
                                                              Deviation *d) {
    replay_deviated_range<First>(powers_as<Replaying>(p), f, d,
                                 std::make_integer_sequence<int, size>{});
}

template <int First, int Last>
void SlotGroup<First, Last>::direct_deviations(const Powers &p, const double *f, Deviation *d) {
    deviation_range<First>(p, f, d, std::make_integer_sequence<int, size>{});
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

// Central values of slots 12..100 at one temperature (P = Powers, D =
// double), or unclamped at four (PowersOf<vec4>, vec4), with the exponentials
// of all slots evaluated together: a recording pass, the exponentials in
// vector passes, a replaying pass (util/tape.h).  The bits of central_all.
// A call that overflows the tape takes central_all instead.
template <class P, class D>
inline void central_all_taped(const P &p, D *f) {
    TapeOf<D> tape;
    const TapeScopeOf<D> scope(tape);
    for_each_group([&](auto group) { group.record(p); });
    if (!ready_to_replay(tape)) return central_all(p, f);
    for_each_group([&](auto group) { group.replay(p, f); });
}

// Central values of slots 12..100 at one temperature, unclamped, into f and
// the factors of the high or the low variant into factor, with the
// exponentials of the fits and of the deviations evaluated together: one
// recording pass over both, the exponentials in vector passes, one replaying
// pass.  The bits of central_all followed by the groups' factors(), which a
// call that overflows the tape takes instead.
inline void varied_all_taped(bool high, const Powers &p, double *f, double *factor) {
    {
        Tape tape;
        const TapeScope scope(tape);
        for_each_group([&](auto group) { group.record_varied(p); });
        if (ready_to_replay(tape)) {
            for_each_group([&](auto group) { group.replay_varied(high, p, f, factor); });
            return;
        }
    }
    central_all(p, f);
    for_each_group([&](auto group) { group.factors(high, p, f, factor); });
}

// The same with both sides of the deviations into d, for the sampled rates.
inline void deviated_all_taped(const Powers &p, double *f, Deviation *d) {
    {
        Tape tape;
        const TapeScope scope(tape);
        for_each_group([&](auto group) { group.record_varied(p); });
        if (ready_to_replay(tape)) {
            for_each_group([&](auto group) { group.replay_deviated(p, f, d); });
            return;
        }
    }
    central_all(p, f);
    for_each_group([&](auto group) { group.deviations(p, f, d); });
}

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
