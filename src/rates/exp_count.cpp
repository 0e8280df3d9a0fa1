// How many exponentials the central fits evaluate at a temperature: the
// floor of the speed benchmarks, summed from the counts kept beside each
// slot's formula.
#include "rates/nuclear.h"

namespace bbn::nuclear {
inline namespace BBN_ISA {

int exp_count(double T9) {
    const Powers p(T9);
    return exp_count_12_24(p) + exp_count_25_44(p) + exp_count_45_100(p);
}

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
