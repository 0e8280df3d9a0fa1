// What the processor can do, asked once.  For baseline code only: the
// choice between a unit's baseline and AVX2 copies is made here.
#pragma once

namespace bbn {

inline bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

}  // namespace bbn
