// Arithmetic that reads the same for one temperature (double), for four at
// once (vec4, with AVX2) and for one temperature that counts its costly calls
// (Counted): the rate fits are written once over a type V and give the same
// bits in every form, lane by lane.
//
//   lanes<V>(x)        x in every lane
//   lanes_of<V>(x)     a double in every lane, a V as it is
//   branch(c, a, b)    a() where the comparison c holds, b() elsewhere; for
//                      one lane only the chosen side is evaluated
//   sqrt_of            the correctly rounded square root
//   log_of             lane by lane, the C library's log
//   cbrt_of            the library's own cbrt
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "util/cbrt.h"
#include "util/exp.h"
#include "util/isa.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace bbn {
inline namespace BBN_ISA {

template <class V>
inline V lanes(double x) {
    return x;
}

BBN_INLINE double sqrt_of(double x) { return std::sqrt(x); }
BBN_INLINE double cbrt_of(double x) { return bbn::cbrt(x); }
BBN_INLINE double log_of(double x) { return std::log(x); }

// The type of the two sides together: a double and a one-lane type give the
// lane type, which keeps what it carries (Counted, Recording).
template <class F, class G>
BBN_INLINE auto branch(bool c, F a, G b) -> decltype(c ? a() : b()) {
    return c ? a() : b();
}

#if defined(__AVX2__)
typedef std::int64_t mask4 __attribute__((vector_size(32)));

template <>
inline vec4 lanes<vec4>(double x) {
    return vec4{x, x, x, x};
}
inline vec4 to_vec4(vec4 x) { return x; }
inline vec4 to_vec4(double x) { return vec4{x, x, x, x}; }

BBN_INLINE vec4 sqrt_of(vec4 x) {  // correctly rounded, as std::sqrt
    return (vec4)_mm256_sqrt_pd((__m256d)x);
}
BBN_INLINE vec4 cbrt_of(vec4 x) { return bbn::cbrt(x); }
BBN_INLINE vec4 log_of(vec4 x) {
    return vec4{std::log(x[0]), std::log(x[1]), std::log(x[2]), std::log(x[3])};
}

// Both sides only when the lanes disagree.
template <class F, class G>
BBN_INLINE vec4 branch(mask4 c, F a, G b) {
    const int lanes_set = _mm256_movemask_pd((__m256d)c);
    if (lanes_set == 0xf) return to_vec4(a());
    if (lanes_set == 0) return to_vec4(b());
    const vec4 x = to_vec4(a()), y = to_vec4(b());
    return c ? x : y;
}
#endif

// One temperature, counting the exponentials, cube roots and logarithms
// computed on it: a fit run over Counted tells how many of each it evaluates
// (counted_calls).  Its arithmetic is that of a double, and its branches
// compare T9 itself, so they take the side one double takes, and only that.
struct OpCounts {
    int exp = 0;
    int cbrt = 0;
    int log = 0;
};

inline OpCounts &op_tally() {
    static thread_local OpCounts tally;
    return tally;
}

struct Counted {
    double v;
    Counted(double x = 0.0) : v(x) {}  // implicit: a double is one lane
    explicit operator double() const { return v; }
    friend Counted operator+(Counted a, Counted b) { return a.v + b.v; }
    friend Counted operator-(Counted a, Counted b) { return a.v - b.v; }
    friend Counted operator*(Counted a, Counted b) { return a.v * b.v; }
    friend Counted operator/(Counted a, Counted b) { return a.v / b.v; }
    friend Counted operator-(Counted a) { return -a.v; }
    // the fits compare with < and <= alone
    friend bool operator<(Counted a, Counted b) { return a.v < b.v; }
    friend bool operator<=(Counted a, Counted b) { return a.v <= b.v; }
};

inline Counted exp(Counted x) {
    ++op_tally().exp;
    return bbn::exp(x.v);
}
inline Counted cbrt_of(Counted x) {
    ++op_tally().cbrt;
    return bbn::cbrt(x.v);
}
inline Counted log_of(Counted x) {
    ++op_tally().log;
    return std::log(x.v);
}
inline Counted sqrt_of(Counted x) { return std::sqrt(x.v); }

// The calls f() makes, counted from zero.
template <class F>
OpCounts counted_calls(F f) {
    op_tally() = OpCounts{};
    f();
    return op_tally();
}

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
