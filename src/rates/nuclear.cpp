// rate_all: the 89 nuclear rates at one temperature; rate_all_sampled with a
// deviate per slot; rate_all_many at many temperatures.  The evaluation
// (evaluate.cpp) runs in its AVX2 copy where the processor has AVX2, in its
// baseline copy elsewhere; both give the same bits.
#include "bbnrates/rates.h"
#include "rates/nuclear.h"
#include "util/cpu.h"
#include "util/export.h"

using bbn::has_avx2;

extern "C" BBN_EXPORT void rate_all(int variant, double *f, double T9) {
    using namespace bbn::nuclear;
    if (has_avx2()) return isa_avx2::rates_one(variant, T9, f);
    isa_base::rates_one(variant, T9, f);
}

extern "C" BBN_EXPORT void rate_all_sampled(const double *q, double *f, double T9) {
    using namespace bbn::nuclear;
    if (has_avx2()) return isa_avx2::rates_sampled(q, T9, f);
    isa_base::rates_sampled(q, T9, f);
}

extern "C" BBN_EXPORT void rate_all_many(int variant, int n, const double *T9, double *f) {
    using namespace bbn::nuclear;
    if (n <= 0) return;
    if (has_avx2()) return isa_avx2::rates_many(variant, n, T9, f);
    isa_base::rates_many(variant, n, T9, f);
}
