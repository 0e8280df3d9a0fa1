// SPDX-License-Identifier: BSD-3-Clause
// Arithmetic that reads the same for one temperature (double) and for four at
// once (vec4, with AVX2), and for the taped values (math/tape.h):
// the rate fits are written once over a type V and give the same bits in
// every form, lane by lane.
//
//   lanes<V>(x)        x in every lane
//   lanes_of<V>(x)     a double in every lane, a V as it is
//   branch(c, a, b)    a() where the comparison c holds, b() elsewhere, only
//                      the chosen side evaluated (for one lane; the tape's
//                      four lanes have theirs in math/tape.h)
//   sqrt_of            the correctly rounded square root
//   log_of             the library's own correctly rounded log (math/log.h)
//   cbrt_of            the library's own cbrt
//
// The calls a pass over the tape records take the pass's context first, the
// same in every form (the direct form's context is empty and ignored):
//
//   exp(c, x)          the library's own exp
//   cbrt_of(c, x)      as cbrt_of(x)
//   log_of(c, x)       as log_of(x)
//   late_exp(c, x)     the library's own exp, for an exponential whose argument
//                      holds the value of another (math/tape.h evaluates it
//                      on the spot when replaying)
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "math/cbrt.h"
#include "math/exp.h"
#include "math/isa.h"
#include "math/log.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace bbn {
inline namespace BBN_ISA {

// V, in a parameter whose type follows from the others (a constant there is
// a V).
template <class V>
struct Nondeduced {
    using type = V;
};
template <class V>
using nondeduced = typename Nondeduced<V>::type;

template <class V>
inline V lanes(double x) {
    return x;
}

BBN_INLINE double sqrt_of(double x) { return std::sqrt(x); }
BBN_INLINE double cbrt_of(double x) { return bbn::cbrt(x); }
BBN_INLINE double log_of(double x) { return bbn::log(x); }

// What a pass over V hands its formulas' calls besides their arguments:
// nothing over double or vec4 (the direct form), the tape for the taped
// values (math/tape.h).
template <class V>
struct PassContext {};

BBN_INLINE double exp(const PassContext<double> &, double x) { return bbn::exp(x); }
BBN_INLINE double cbrt_of(const PassContext<double> &, double x) { return cbrt_of(x); }
BBN_INLINE double log_of(const PassContext<double> &, double x) { return log_of(x); }
BBN_INLINE double late_exp(const PassContext<double> &, double x) { return bbn::exp(x); }

// The type of the two sides together: a double and a taped value give the
// taped value's type (Recording, Replaying).
template <class F, class G>
BBN_INLINE auto branch(bool c, F a, G b) -> decltype(c ? a() : b()) {
    return c ? a() : b();
}

#if BBN_FOUR_LANES
typedef std::int64_t mask4 __attribute__((vector_size(32)));

template <>
inline vec4 lanes<vec4>(double x) {
    return vec4{x, x, x, x};
}

BBN_INLINE vec4 sqrt_of(vec4 x) {  // correctly rounded, as std::sqrt
#if defined(__AVX2__)
    return (vec4)_mm256_sqrt_pd((__m256d)x);
#else
    return vec4{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}
BBN_INLINE vec4 cbrt_of(vec4 x) { return bbn::cbrt(x); }
BBN_INLINE vec4 log_of(vec4 x) { return bbn::log(x); }

BBN_INLINE vec4 exp(const PassContext<vec4> &, vec4 x) { return bbn::exp(x); }
BBN_INLINE vec4 cbrt_of(const PassContext<vec4> &, vec4 x) { return cbrt_of(x); }
BBN_INLINE vec4 log_of(const PassContext<vec4> &, vec4 x) { return log_of(x); }
BBN_INLINE vec4 late_exp(const PassContext<vec4> &, vec4 x) { return bbn::exp(x); }

#endif

// x as a V: a double goes into every lane, a V stays as it is.
template <class V, class X>
inline V lanes_of(X x) {
    if constexpr (std::is_same_v<X, double>) {
        return lanes<V>(x);
    } else {
        return x;
    }
}

}  // namespace BBN_ISA
}  // namespace bbn
