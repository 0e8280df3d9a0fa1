// exp(x) for the rate code, in one scalar and one 4-lane form that give the
// same bits: the vector form runs the very same operations lane by lane.
//
//   x = (k/128)·ln 2 + r,  |r| <= ln 2 / 256
//   exp(x) = 2^(k/128) · exp(r) = s + s·p,  s = 2^(k>>7) · T[k & 127]
//   p(r) = r + r²/2 + r³/6 + r⁴/24 + r⁵/120  (exp(r) - 1, error below 2^-60)
//
// k comes from rounding x·128/ln 2 with the 1.5·2^52 shift, r from a two-part
// (Cody-Waite) ln 2/128 whose high part has few enough bits that k·hi is
// exact.  T holds 2^(j/128) rounded to double, stored with j << 45 taken off
// so that adding k << 45 builds s's exponent and table entry at once, and
// the rounding error of each entry is added back to p.  The error is about
// half an ulp.  Outside |x| <= 708 (overflow, the subnormal range,
// NaN) one scalar path does the work for both forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "util/isa.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace bbn {
inline namespace BBN_ISA {

namespace exp_detail {

constexpr double shift = 0x1.8p52;
constexpr double inv_ln2_n = 0x1.71547652b82fep+7;  // 128 / ln 2
constexpr double ln2_n_hi = 0x1.62e42fef80000p-8;   // ln 2 / 128, high 34 bits
constexpr double ln2_n_lo = 0x1.1cf79abc9e3b4p-43;  // ln 2 / 128 - ln2_n_hi
constexpr double c2 = 1.0 / 2, c3 = 1.0 / 6, c4 = 1.0 / 24, c5 = 1.0 / 120;
constexpr double core_limit = 708.0;
constexpr double overflow_above = 0x1.62e42fefa39efp+9;  // largest x with a finite exp
constexpr double zero_below = -0x1.74910d52d3052p+9;     // exp(x) rounds to 0 below

// Bits of 2^(j/128) minus j << 45, j = 0..127.
constexpr std::uint64_t table[128] = {
    0x3ff0000000000000ull, 0x3feff63da9fb3335ull, 0x3fefec9a3e778061ull, 0x3fefe315e86e7f85ull,
    0x3fefd9b0d3158574ull, 0x3fefd06b29ddf6deull, 0x3fefc74518759bc8ull, 0x3fefbe3ecac6f383ull,
    0x3fefb5586cf9890full, 0x3fefac922b7247f7ull, 0x3fefa3ec32d3d1a2ull, 0x3fef9b66affed31bull,
    0x3fef9301d0125b51ull, 0x3fef8abdc06c31ccull, 0x3fef829aaea92de0ull, 0x3fef7a98c8a58e51ull,
    0x3fef72b83c7d517bull, 0x3fef6af9388c8deaull, 0x3fef635beb6fcb75ull, 0x3fef5be084045cd4ull,
    0x3fef54873168b9aaull, 0x3fef4d5022fcd91dull, 0x3fef463b88628cd6ull, 0x3fef3f49917ddc96ull,
    0x3fef387a6e756238ull, 0x3fef31ce4fb2a63full, 0x3fef2b4565e27cddull, 0x3fef24dfe1f56381ull,
    0x3fef1e9df51fdee1ull, 0x3fef187fd0dad990ull, 0x3fef1285a6e4030bull, 0x3fef0cafa93e2f56ull,
    0x3fef06fe0a31b715ull, 0x3fef0170fc4cd831ull, 0x3feefc08b26416ffull, 0x3feef6c55f929ff1ull,
    0x3feef1a7373aa9cbull, 0x3feeecae6d05d866ull, 0x3feee7db34e59ff7ull, 0x3feee32dc313a8e5ull,
    0x3feedea64c123422ull, 0x3feeda4504ac801cull, 0x3feed60a21f72e2aull, 0x3feed1f5d950a897ull,
    0x3feece086061892dull, 0x3feeca41ed1d0057ull, 0x3feec6a2b5c13cd0ull, 0x3feec32af0d7d3deull,
    0x3feebfdad5362a27ull, 0x3feebcb299fddd0dull, 0x3feeb9b2769d2ca7ull, 0x3feeb6daa2cf6642ull,
    0x3feeb42b569d4f82ull, 0x3feeb1a4ca5d920full, 0x3feeaf4736b527daull, 0x3feead12d497c7fdull,
    0x3feeab07dd485429ull, 0x3feea9268a5946b7ull, 0x3feea76f15ad2148ull, 0x3feea5e1b976dc09ull,
    0x3feea47eb03a5585ull, 0x3feea34634ccc320ull, 0x3feea23882552225ull, 0x3feea155d44ca973ull,
    0x3feea09e667f3bcdull, 0x3feea012750bdabfull, 0x3fee9fb23c651a2full, 0x3fee9f7df9519484ull,
    0x3fee9f75e8ec5f74ull, 0x3fee9f9a48a58174ull, 0x3fee9feb564267c9ull, 0x3feea0694fde5d3full,
    0x3feea11473eb0187ull, 0x3feea1ed0130c132ull, 0x3feea2f336cf4e62ull, 0x3feea427543e1a12ull,
    0x3feea589994cce13ull, 0x3feea71a4623c7adull, 0x3feea8d99b4492edull, 0x3feeaac7d98a6699ull,
    0x3feeace5422aa0dbull, 0x3feeaf3216b5448cull, 0x3feeb1ae99157736ull, 0x3feeb45b0b91ffc6ull,
    0x3feeb737b0cdc5e5ull, 0x3feeba44cbc8520full, 0x3feebd829fde4e50ull, 0x3feec0f170ca07baull,
    0x3feec49182a3f090ull, 0x3feec86319e32323ull, 0x3feecc667b5de565ull, 0x3feed09bec4a2d33ull,
    0x3feed503b23e255dull, 0x3feed99e1330b358ull, 0x3feede6b5579fdbfull, 0x3feee36bbfd3f37aull,
    0x3feee89f995ad3adull, 0x3feeee07298db666ull, 0x3feef3a2b84f15fbull, 0x3feef9728de5593aull,
    0x3feeff76f2fb5e47ull, 0x3fef05b030a1064aull, 0x3fef0c1e904bc1d2ull, 0x3fef12c25bd71e09ull,
    0x3fef199bdd85529cull, 0x3fef20ab5fffd07aull, 0x3fef27f12e57d14bull, 0x3fef2f6d9406e7b5ull,
    0x3fef3720dcef9069ull, 0x3fef3f0b555dc3faull, 0x3fef472d4a07897cull, 0x3fef4f87080d89f2ull,
    0x3fef5818dcfba487ull, 0x3fef60e316c98398ull, 0x3fef69e603db3285ull, 0x3fef7321f301b460ull,
    0x3fef7c97337b9b5full, 0x3fef864614f5a129ull, 0x3fef902ee78b3ff6ull, 0x3fef9a51fbc74c83ull,
    0x3fefa4afa2a490daull, 0x3fefaf482d8e67f1ull, 0x3fefba1bee615a27ull, 0x3fefc52b376bba97ull,
    0x3fefd0765b6e4540ull, 0x3fefdbfdad9cbe14ull, 0x3fefe7c1819e90d8ull, 0x3feff3c22b8f71f1ull,
};

// (2^(j/128) - T[j]) / T[j]: what rounding the table entries lost.
constexpr double table_tail[128] = {
    0x0p+0, 0x1.b3b4f1a88bf6ep-54, -0x1.160139cd8dc5dp-56, -0x1.05e7a108766d1p-54,
    0x1.cd2523567f613p-55, -0x1.bce8023f98efap-55, 0x1.0f74e61e6c861p-57, 0x1.0a3e45b33d399p-54,
    0x1.79aa65d837b6dp-54, 0x1.eb51a92fdeffcp-55, 0x1.ebe3d702f9cd1p-60, -0x1.a033489906e0bp-57,
    -0x1.556522a2fbd0ep-54, -0x1.080ef8c4eea55p-58, -0x1.1c923b9d5f416p-54, 0x1.0d3e3e95c55afp-55,
    -0x1.01b15eaa59348p-55, -0x1.f1ff055de323dp-55, 0x1.b898c3f1353bfp-55, -0x1.6d99c7611eb26p-54,
    0x1.aecf73e3a2f60p-54, -0x1.fe782cb86389dp-55, 0x1.a6f4144a6c38dp-55, 0x1.07a05b0e4047dp-55,
    0x1.68efde3a8a894p-54, 0x1.75e18f274487dp-55, 0x1.0472b981fe7f2p-55, -0x1.6b87b3f71085ep-54,
    0x1.2f7e16d09ab31p-55, -0x1.d219b1a6fbffap-60, 0x1.b3782720c0ab4p-55, 0x1.e149289cecb8fp-57,
    0x1.34d754db0abb6p-55, 0x1.64201e2ac744cp-55, 0x1.fdd395dd3f84ap-55, -0x1.6a3803b8e5b04p-55,
    -0x1.24aedcc4b5068p-54, -0x1.907f81b512d8ep-54, -0x1.1d1e83e9436d2p-56, -0x1.91919b3ce1b15p-54,
    0x1.59f48a72a4c6dp-55, -0x1.312607a28698ap-54, -0x1.8a78f4817895bp-58, -0x1.c2c9b67499a1bp-56,
    0x1.363ed60c2ac11p-59, 0x1.666093b0664efp-54, 0x1.ecce1daa10379p-57, 0x1.3ff8e3f0f1230p-54,
    0x1.690cebb7aafb0p-56, 0x1.31dbdeb54e077p-54, -0x1.f94340071a38ep-55, -0x1.7deccdc93a349p-55,
    -0x1.8dec6bd0f385fp-56, -0x1.61246ec7b5cf6p-55, 0x1.3350518fdd78ep-54, 0x1.b98b72f8a9b05p-56,
    0x1.063e1e21c5409p-54, 0x1.4c7855019c6eap-60, 0x1.432e62b64c035p-54, -0x1.ce44a6199769fp-55,
    -0x1.c33c53bef4da8p-55, -0x1.45378892be9aep-55, -0x1.3cedd78565858p-54, 0x1.710aa807e1964p-58,
    -0x1.3b3efbf5e2228p-54, -0x1.a12ad8734b982p-57, -0x1.367efb86da9eep-57, -0x1.0dc3d54e08851p-55,
    -0x1.81f647e5a3ecfp-56, -0x1.6ee4ac08b7db0p-55, -0x1.619321e55e68ap-55, 0x1.09ccb5e09d4d3p-54,
    -0x1.b32dcb94da51dp-56, 0x1.4ecfd5467c06bp-54, 0x1.5ebe1abd66c55p-57, -0x1.8a1c52fb3cf42p-55,
    -0x1.369b6f13b3734p-54, -0x1.05e843a19ff1ep-55, -0x1.4d450d872576ep-54, 0x1.0ad675b0e8a00p-54,
    0x1.db72fc1f0eab4p-55, -0x1.5b6609cc5e7ffp-57, 0x1.bf68359f35f44p-56, -0x1.3091fa71e3d83p-54,
    -0x1.da9b88b6c1e29p-58, -0x1.c23f97c90b959p-57, -0x1.2434322f4f9aap-54, -0x1.5ca6cd7668e4bp-55,
    0x1.1affc2b91ce27p-56, 0x1.dd235e10a73bbp-57, -0x1.7c50422622263p-55, 0x1.b1c86e3e231d5p-55,
    -0x1.1bbd1d3bcbb15p-54, 0x1.0cc319cee31d2p-54, 0x1.469846e735ab3p-55, -0x1.2dfcd978e9db4p-55,
    0x1.c1a7792cb3387p-55, -0x1.07b8f4ad1d9fap-54, -0x1.5c3d956dcaebap-58, -0x1.0a40e3da6f640p-54,
    -0x1.8d6f438ad9334p-57, -0x1.1eee26b588a35p-54, 0x1.4ffd70a5fddcdp-56, -0x1.1bdfbfa9298acp-54,
    0x1.36eae30af0cb3p-56, 0x1.ee3325c9ffd94p-55, 0x1.4e08fd10959acp-55, 0x1.3cdaf384e1a67p-57,
    0x1.76b2c6c921968p-57, -0x1.08a1883ccb5d2p-55, -0x1.fad5d3ffffa6fp-55, -0x1.00dae3875a949p-54,
    0x1.4a385a63d07a7p-56, -0x1.2919e2040220fp-55, 0x1.e5a50d5c192acp-55, 0x1.43a59ac016b4bp-55,
    -0x1.2d52107b43e1fp-55, -0x1.92ab93b470dc9p-55, 0x1.4b604603a88d3p-56, 0x1.3c5ec519d7271p-55,
    -0x1.ff7128fd391f0p-55, -0x1.dae98e223747dp-55, 0x1.ec3bc41aa2008p-55, 0x1.42b94c3a9eb32p-55,
    0x1.a64a931d185eep-55, -0x1.e37bae43be3edp-55, 0x1.7893b4d91cd9dp-56, 0x1.305c14160cc89p-58,
};

BBN_INLINE std::uint64_t bits_of(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

BBN_INLINE double double_of(std::uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

BBN_INLINE double lookup(const double *t, std::uint64_t j) { return t[j]; }
BBN_INLINE std::uint64_t lookup(const std::uint64_t *t, std::uint64_t j) { return t[j]; }

#if defined(__AVX2__)
}  // namespace exp_detail

// Four lanes at once, each with exactly the operations of the scalar form.
typedef double vec4 __attribute__((vector_size(32)));
typedef std::uint64_t uvec4 __attribute__((vector_size(32)));

namespace exp_detail {

BBN_INLINE uvec4 bits_of(vec4 x) {
    uvec4 u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
BBN_INLINE vec4 double_of(uvec4 u) {
    vec4 x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}
BBN_INLINE vec4 lookup(const double *t, uvec4 j) {
    return _mm256_i64gather_pd(t, (__m256i)j, 8);
}
BBN_INLINE uvec4 lookup(const std::uint64_t *t, uvec4 j) {
    return (uvec4)_mm256_i64gather_epi64(reinterpret_cast<const long long *>(t), (__m256i)j, 8);
}
#endif

// The reduction shared by every form: returns the bits of s (whose exponent
// may be out of range outside the core) and sets q to exp(r) - 1 plus the
// table entry's tail.  D is double or a vector of doubles, U the matching
// unsigned integers.
template <class D, class U>
BBN_INLINE U reduce(D x, D &q) {
    D kd = x * inv_ln2_n + shift;
    const U ki = bits_of(kd);
    kd -= shift;
    const D r = x - kd * ln2_n_hi - kd * ln2_n_lo;
    const U j = ki & 127;
    q = lookup(table_tail, j) + (r + r * r * (c2 + r * (c3 + r * (c4 + r * c5))));
    return lookup(table, j) + (ki << 45);
}

// |x| > 708 or NaN.
[[gnu::noinline, gnu::cold]] inline double exp_edge(double x) {
    if (!(x == x)) return x + x;
    if (x > overflow_above) return std::numeric_limits<double>::infinity();
    if (x < zero_below) return 0.0;
    double p;
    const std::uint64_t sbits = reduce<double, std::uint64_t>(x, p);
    if (x > 0.0) {
        // s/2 is normal; double afterwards.
        const double s = double_of(sbits - (std::uint64_t{1} << 52));
        return (s + s * p) * 2.0;
    }
    // s·2^1022 is normal; scale down into the subnormal range at the end.
    const double s = double_of(sbits + (std::uint64_t{1022} << 52));
    return (s + s * p) * 0x1p-1022;
}

}  // namespace exp_detail

BBN_INLINE double exp(double x) {
    using namespace exp_detail;
    if (!(x <= core_limit && x >= -core_limit)) return x < zero_below ? 0.0 : exp_edge(x);
    double p;
    const double s = double_of(reduce<double, std::uint64_t>(x, p));
    return s + s * p;
}

#if defined(__AVX2__)
BBN_INLINE vec4 exp(vec4 x) {
    using namespace exp_detail;
    vec4 p;
    const vec4 s = double_of(reduce<vec4, uvec4>(x, p));
    vec4 y = s + s * p;
    const auto inside = (x <= core_limit) & (x >= -core_limit);
    if (_mm256_movemask_pd((__m256d)inside) != 0xf) {
        // Lanes far below the range are 0, the rare others take the edge path.
        const auto zero = x < zero_below;
        y = zero ? vec4{} : y;
        const int edge = _mm256_movemask_pd((__m256d)(~inside & ~zero));
        for (int k = 0; k < 4; ++k) {
            if (edge & (1 << k)) y[k] = exp_edge(x[k]);
        }
    }
    return y;
}
#endif

}  // namespace BBN_ISA
}  // namespace bbn
