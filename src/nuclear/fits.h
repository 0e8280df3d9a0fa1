// SPDX-License-Identifier: BSD-3-Clause
// What a slot author needs: the powers of T9 shared by all slot fits, the
// fit vocabulary, the deviation forms, the variant factors, and the shape of
// a slot.  The passes that evaluate the slots are nuclear/passes.h.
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
// four (the batch of the AVX2 copy), or Recording and Replaying (which
// evaluate the exponentials of all slots together, math/tape.h): the same
// text gives the same bits in every form.  Its exponentials, cube roots and
// logarithms take the powers first, exp(p, x), cbrt_of(p, x), log_of(p, x),
// late_exp(p, x): the powers hand them the pass's tape.  No exp, cbrt_of or
// log_of takes an argument computed from an exponential, but late_exp, the
// one exponential whose argument may hold another's value.
// A slot with two formulas names the T9 where they switch `threshold` and
// branches with branch(p.t9 < threshold, [&] {...}, [&] {...}) (or <=); its
// branches compare T9 alone, never a value computed from an exponential.  A
// central() that does not depend on T9 may simply return a double.
//
// deviation is (hi_dev, lo_dev): constants, as above, or a function of one
// side, template <bool high, class V> V deviation(p, R), that gets the
// unclamped central value R of one temperature, over a one-lane V (double,
// Recording, Replaying), and gives hi_dev where high, lo_dev otherwise: the
// high and low variants evaluate the exponentials of their own side's
// deviations together through the tape as well, and none of the other side.
// Where the two sides differ by more than their constants it chooses with
// high ? ... : ..., which evaluates one side only.  Its branches are plain
// ifs on p.t9.  It may return a double where it depends on T9 alone (a step
// table), and is otherwise BBN_INLINE, since the passes over the tape must
// be inlined into their drivers to keep only what each pass needs.  A slot
// without deviations of its own inherits DefaultDeviation.
//
// The slot groups (slots_12_24.cpp, slots_25_44.cpp, slots_45_100.cpp) define
// their specialisations and end by instantiating the passes of their group,
// BBN_SLOT_GROUP_PASSES(, First, Last) (nuclear/passes.h).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "bbnrates/util.h"
#include "math/cbrt.h"
#include "math/exp.h"
#include "math/isa.h"
#include "math/lanes.h"
#include "math/poly.h"
#include "math/tape.h"  // exp over the taped values, named in the vocabulary
#include "util/minmax.h"

namespace bbn::nuclear {

constexpr int first_slot = 12;
constexpr int last_slot = 100;

inline namespace BBN_ISA {

// Powers of T9, computed once per call and shared by all slot fits, with the
// context of the pass (math/lanes.h), which the fits hand to exp, cbrt_of,
// log_of and late_exp: exp(p, x).
template <class V>
struct PowersOf : PassContext<V> {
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
    explicit Powers(double T9) : PowersOf<double>(powers_of(T9)) {}
};

// ---- Fit vocabulary ----------------------------------------------------

// A·T9^(-2/3)·exp(-B·T9^(-1/3))
template <class V>
BBN_INLINE V gamow(const PowersOf<V> &p, double A, double B) {
    return A * p.tm23 * exp(p, -B * p.tm13);
}

// A·T9^(-2/3)·exp(-B·T9^(-1/3) - (T9/C)²)
template <class V>
BBN_INLINE V gamow(const PowersOf<V> &p, double A, double B, double C) {
    const V x = p.t9 * (1.0 / C);
    return A * p.tm23 * exp(p, -B * p.tm13 - x * x);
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
    return D * p.tm32 * exp(p, -E * p.inv);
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
    return A * exp(p, a * p.ln - E * p.inv);
}

// T9/(1 + k·T9 + m·T9^(5/3)/(1 + k·T9)^(2/3))
template <class V>
BBN_INLINE V t9_eff2(const PowersOf<V> &p, double k, double m) {
    const V d = 1.0 + k * p.t9;
    const V d13 = cbrt_of(p, d);
    return p.t9 / (d + m * p.t53 / (d13 * d13));
}

// A·Te^(5/6)·T9^(-3/2)·exp(-B·Te^(-1/3)) at an effective temperature Te;
// Te^(5/6) = Te^(2/3)·Te^(1/6) with Te^(1/6) = sqrt(Te^(1/3)).
template <class V>
BBN_INLINE V gamow_eff(const PowersOf<V> &p, double A, double B, V Te) {
    const V te13 = cbrt_of(p, Te);
    const V te16 = sqrt_of(te13);
    return A * (te13 * te13 * te16) * p.tm32 * exp(p, -B / te13);
}

// A·T9^(-2/3)·exp(-B·T9^(-1/3) - C·T9^(2/3))·(1 - exp(-D·(1 + E·T9^(1/3))²))
template <class V>
BBN_INLINE V gamow_cutoff(const PowersOf<V> &p, double A, double B, double C, double D, double E) {
    const V s = 1.0 + E * p.t13;
    return A * p.tm23 * exp(p, -B * p.tm13 - C * p.t23) * (1.0 - exp(p, -D * (s * s)));
}

// ---- Deviations --------------------------------------------------------

// Relative deviations of the high and low variants: high = R·(1 + hi),
// low = R·(1 + lo).  A slot states constant ones as {hi, lo}; the passes
// gather both sides of a formula into one where a sink takes both
// (deviations_of).
template <class V>
struct DeviationOf {
    V hi;
    V lo;
    DeviationOf() = default;
    constexpr DeviationOf(V hi_dev, V lo_dev) : hi(hi_dev), lo(lo_dev) {}
};

using Deviation = DeviationOf<double>;

// A factor 10 up and 0.1 down.
constexpr Deviation default_deviation{9.0, -0.9};

// A slot's deviations as functions of one side (high: hi_dev, otherwise
// lo_dev) take these forms.

// lo = d, hi = -d
template <bool high, class V>
BBN_INLINE V mirrored(V d) {
    return high ? -d : d;
}

// hi = H/R - 1, lo = L/R - 1, for the side's fit X (H or L)
template <class V>
BBN_INLINE V ratio_form(V R, nondeduced<V> X) {
    return X / R - 1.0;
}

// Weight m and floor e of a quadrature form; e² is e·e in double precision.
struct Quadrature {
    double m;
    double e;
};

// hi = +sqrt(m·(H/R - 1)² + e²), lo = -sqrt(m·(L/R - 1)² + e²), for the
// side's fit X (H or L)
template <bool high, class V>
BBN_INLINE V quadrature(Quadrature q, V R, nondeduced<V> X) {
    const double e2 = q.e * q.e;
    const V dx = X / R - 1.0;
    const V d = sqrt_of(q.m * (dx * dx) + e2);
    return high ? d : -d;
}

// hi = +sqrt(m·(σ/R)² + e²), lo = -hi, for an absolute uncertainty σ.
template <bool high, class V>
BBN_INLINE V absolute_quadrature(Quadrature q, V R, nondeduced<V> sigma) {
    const double e2 = q.e * q.e;
    const V s = sigma / R;
    const V d = sqrt_of(q.m * (s * s) + e2);
    return high ? d : -d;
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
template <bool high, class V, std::size_t N>
constexpr double step_table(const std::array<Step, N> &rows, V T9) {
    std::size_t k = 0;
#pragma GCC unroll 64
    for (std::size_t j = 0; j + 1 < N; ++j) {
        const Step &row = rows[j];
        k += !(row.inclusive ? T9 <= row.bound : T9 < row.bound);
    }
    return high ? rows[k].dev : -rows[k].dev;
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

// |1 + hi_dev|, a hi_dev outside 0..9 (a negative one included) replaced by
// 9 first, so that 1 + hi_dev is the magnitude itself; NaN stays.
constexpr double high_factor(double hi) {
    if (hi < 0.0 || hi > 9.0) hi = 9.0;
    return 1.0 + hi;
}

// |1 + lo_dev|, a lo_dev outside -0.9..0 (a positive one included) replaced
// by -0.9 first, so that 1 + lo_dev is the magnitude itself; NaN stays.
constexpr double low_factor(double lo) {
    if (lo > 0.0 || lo < -0.9) lo = -0.9;
    return 1.0 + lo;
}

// ---- Slots ------------------------------------------------------------

template <int S>
struct Slot;  // specialised once per slot 12..100 in the group units

// The high (high) or the low side of slot S's deviations from its unclamped
// central value R, over V; a slot's constant Deviation becomes a V.
template <int S, bool high, class V>
BBN_INLINE V deviation_of(const PowersOf<V> &p, V R) {
    if constexpr (has_constant_deviation<Slot<S>>::value) {
        return high ? Slot<S>::deviation.hi : Slot<S>::deviation.lo;
    } else {
        return Slot<S>::template deviation<high>(p, R);
    }
}

// Both sides, the high one first.
template <int S, class V>
BBN_INLINE DeviationOf<V> deviations_of(const PowersOf<V> &p, V R) {
    return {deviation_of<S, true>(p, R), deviation_of<S, false>(p, R)};
}

// The factor of the high or the low variant from that side's deviation.
template <bool high, class V>
BBN_INLINE double variant_factor(V dev) {
    return high ? high_factor(static_cast<double>(dev)) : low_factor(static_cast<double>(dev));
}

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
