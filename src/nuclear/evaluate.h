// SPDX-License-Identifier: BSD-3-Clause
// The nuclear evaluator (evaluate.cpp), compiled once per instruction set;
// each copy's row of the dispatch table (entries.cpp) holds these.
#pragma once

#include "math/isa.h"

namespace bbn::nuclear {
inline namespace BBN_ISA {

// The evaluator (evaluate.cpp), in each copy: the rates of a variant at one
// temperature into f[12..100], the rates drawn with one deviate per slot, and
// the rates of a variant at n temperatures into n consecutive rate vectors.
void rates_one(int variant, double T9, double *f);
void rates_sampled(const double *q, double T9, double *f);
void rates_many(int variant, int n, const double *T9, double *f);

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
