// SPDX-License-Identifier: BSD-3-Clause
// The copies of the rate code the library holds, and the choice among them.
// A new instruction set is one more row here (and one more entry in the
// build's list of copies); its test of the processor stays in this baseline
// unit, as code compiled for the new set could not run on a processor
// without it.  The AVX2 copy and its test exist on x86-64 alone; the
// portable copy, plain C++, on every target, where it is the choice when no
// copy above it runs, except on x86-64: there, without AVX2, the baseline copy
// is faster (SSE2 has two lanes and few 64-bit integer operations, so the
// portable copy's rate_all_many took 1.19 times the baseline's time and
// rate_all 1.10 times).
#include "dispatch/isa_copies.h"

namespace bbn {

#if defined(__x86_64__)
constexpr bool x86_64 = true;
#else
constexpr bool x86_64 = false;
#endif

#if defined(__x86_64__)
namespace isa_avx2 {
extern const IsaEntries entries;
}  // namespace isa_avx2
#endif

namespace {
bool everywhere() { return true; }
}  // namespace

const IsaCopy isa_copies[] = {
#if defined(__x86_64__)
    {"avx2", [] { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); },
     &isa_avx2::entries, true},
#endif
    {"portable", everywhere, &isa_portable::entries, !x86_64},
    {"baseline", everywhere, &isa_base::entries, true},
};
const std::size_t isa_copy_count = sizeof isa_copies / sizeof isa_copies[0];

const IsaEntries &choose_isa() {
#if defined(BBN_BASELINE_ONLY)
    return isa_base::entries;
#elif defined(BBN_PORTABLE_ONLY)
    return isa_portable::entries;
#else
#if defined(__x86_64__)
    __builtin_cpu_init();
#endif
    for (const IsaCopy &copy : isa_copies) {
        if (copy.chosen && copy.runs_here()) return *copy.entries;
    }
    return isa_base::entries;
#endif
}

}  // namespace bbn
