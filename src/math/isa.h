// SPDX-License-Identifier: BSD-3-Clause
// Inline code compiled for more than one instruction set (the rate fits and
// exp, built once for baseline x86-64 and once more for each other set the
// build lists) lives in an inline namespace named after the copy, so that the
// copies never meet at link time: a baseline caller is never handed the AVX2
// copy of an inline function.  The build names the copy (BBN_ISA=isa_avx2);
// every other unit is baseline code.
#pragma once

// A macro: only the preprocessor can take a namespace's name from the build.
#if !defined(BBN_ISA)
#define BBN_ISA isa_base
#endif

// Whether this copy carries four temperatures (or slots) at once in the lane
// types of math/exp.h: the AVX2 copy with its intrinsics, and the portable
// copy (BBN_PORTABLE_LANES) in plain C++ over the compiler's vector types,
// which any 64-bit target compiles to what vector instructions it has.
#if defined(__AVX2__) || defined(BBN_PORTABLE_LANES)
#define BBN_FOUR_LANES 1
#else
#define BBN_FOUR_LANES 0
#endif

// The code of one call of a copy's nuclear evaluator, in one stretch in the
// order it runs, at the start of a cache line: a function marked
// BBN_PLACED(key) goes to the section .text.sorted.bbnrates.<copy>.<key>,
// which the linker places ahead of the rest of the code, sorted by name.
// The passes of one variant at one temperature are some 20 KB of
// straight-line code, whose speed depends on where they lie against one
// another; placed so, no change elsewhere in the library moves them
// (docs/performance.md has the figures).
// The portable copy's passes stay in its own units' code, which the build
// links after the rest of the library: placed ahead, they would move every
// other copy's code and the exported functions on x86-64, where that copy
// runs only on processors without AVX2.
#define BBN_STRING(x) BBN_STRING_(x)
#define BBN_STRING_(x) #x
#if defined(BBN_PORTABLE_LANES)
#define BBN_PLACED(key) __attribute__((aligned(64)))
#else
#define BBN_PLACED(key) \
    __attribute__((section(".text.sorted.bbnrates." BBN_STRING(BBN_ISA) "." key), aligned(64)))
#endif

// For the small pieces of the rate fits (exp, the fit terms, the series):
// always inlined, so that each slot compiles to straight-line arithmetic
// however large its group grows.  (A macro: an attribute cannot be named
// otherwise.)
#define BBN_INLINE [[gnu::always_inline]] inline
