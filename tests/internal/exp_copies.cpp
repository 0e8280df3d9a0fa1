// SPDX-License-Identifier: BSD-3-Clause
#include "exp_copies.h"

#include <cstring>

#include "math/exp.h"

namespace bbn::exp_copies {
namespace BBN_ISA {
namespace {

#if BBN_FOUR_LANES
// Each pass loads and stores four whole doubles, so n = 6 would touch x[4] to x[7] and write y
// past its end.
void exp_each(const double *x, double *y, int n) {
    for (int k = 0; k < n; k += 4) {
        vec4 v;
        // Copying by memcpy puts no alignment demand on x or y.
        std::memcpy(&v, x + k, sizeof v);
        v = bbn::exp(v);
        std::memcpy(y + k, &v, sizeof v);
    }
}
constexpr int lanes = 4;
#if defined(__AVX2__)
// AVX2 and FMA are separate processor features, so both are asked for.
bool runs_here() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
constexpr const char *name = "4lanes";
#else
bool runs_here() { return true; }
constexpr const char *name = "4lanes_portable";
#endif
#else
void exp_each(const double *x, double *y, int n) {
    for (int k = 0; k < n; ++k) y[k] = bbn::exp(x[k]);
}
bool runs_here() { return true; }
constexpr int lanes = 1;
constexpr const char *name = "1lane";
#endif

}  // namespace

// The functions above are local to this translation unit; callers reach them through these
// pointers.
extern const ExpCopy copy = {name, lanes, runs_here, exp_each};

}  // namespace BBN_ISA
}  // namespace bbn::exp_copies
