// SPDX-License-Identifier: BSD-3-Clause
// This copy's row of the dispatch table.
#include "dispatch/isa_copies.h"
#include "nuclear/evaluate.h"
#include "weak/weak.h"

namespace bbn {
inline namespace BBN_ISA {

extern const IsaEntries entries = {
    nuclear::rates_one,
    nuclear::rates_sampled,
    nuclear::rates_many,
    weak::trapezoid,
};

}  // namespace BBN_ISA
}  // namespace bbn
