// SPDX-License-Identifier: BSD-3-Clause
// The copies of the rate code the library holds, and the choice among them.
// A new instruction set is one more row here (and one more entry in the
// build's list of copies); its test of the processor stays in this baseline
// unit, as code compiled for the new set could not run on a processor
// without it.
#include "rates/isa_copies.h"

namespace bbn {

namespace isa_avx2 {
extern const IsaEntries entries;
}  // namespace isa_avx2

const IsaCopy isa_copies[] = {
    {"avx2", [] { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); },
     &isa_avx2::entries},
    {"baseline", [] { return true; }, &isa_base::entries},
};
const std::size_t isa_copy_count = sizeof isa_copies / sizeof isa_copies[0];

const IsaEntries &choose_isa() {
#if defined(BBN_BASELINE_ONLY)
    return isa_base::entries;
#else
    __builtin_cpu_init();
    for (const IsaCopy &copy : isa_copies) {
        if (copy.runs_here()) return *copy.entries;
    }
    return isa_base::entries;
#endif
}

}  // namespace bbn
