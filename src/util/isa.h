// Inline code compiled for more than one instruction set (the rate fits and
// exp, built once for baseline x86-64 and once more for AVX2) lives in an
// inline namespace named after the copy, so that the copies never meet at
// link time: a baseline caller is never handed the AVX2 copy of an inline
// function.  The build defines BBN_BUILD_AVX2 for the AVX2 copies only.
#pragma once

#if defined(BBN_BUILD_AVX2)
#define BBN_ISA isa_avx2
#else
#define BBN_ISA isa_base
#endif

// For the small pieces of the rate fits (exp, the fit terms, the series):
// always inlined, so that each slot compiles to straight-line arithmetic
// however large its group grows.
#define BBN_INLINE [[gnu::always_inline]] inline
