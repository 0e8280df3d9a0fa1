// SPDX-License-Identifier: BSD-3-Clause
/*
 * bbnrates — shared definitions and small exported helpers: the length of a
 * rate vector, the prefixes of diagnostic lines, and max, min, factorial and
 * join_strings.  Every function here is pure apart from join_strings'
 * allocation and may run concurrently with any other.
 */
#ifndef BBNRATES_UTIL_H
#define BBNRATES_UTIL_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The number of doubles in a rate vector, indexed by slot number: slot 0
 * carries no rate, slot 1 the neutron<->proton rates, slots 2-11 the decay
 * rates, slots 12-100 the nuclear rates. */
#define RATE_SLOTS 101

#ifdef __cplusplus
extern "C" {
#endif

/* The prefix of every diagnostic line, initially "ERROR  :".  Every
 * diagnostic reads ERROR anew, so a host may point it at a text of its own. */
extern const char *ERROR;

/* "INFO   :", offered to the host; printed by no function. */
extern const char *INFO;

/* Always false; offered to the host, read by nothing here. */
extern const bool use_color;

/* max(lhs, rhs) is rhs if rhs > lhs, otherwise lhs: a NaN in either
 * argument, or equal arguments, give lhs, so max(0, v) is +0 for a negative,
 * -0 or NaN v.  min(lhs, rhs) is lhs if lhs < rhs, otherwise rhs.  The names
 * are parenthesised in the declarations so that a host's max/min macros do
 * not expand them. */
double(max)(double lhs, double rhs);
double(min)(double lhs, double rhs);

/* n! as a double for n >= 0 (exact up to 22!, +inf from 171 on, returned at
 * once for every n up to INT_MAX).  A negative n returns NaN at once. */
double factorial(int n);

/* A new block from malloc holding s1 followed by s2 (the caller frees it); a
 * null pointer when memory cannot be had.  The inputs are never modified. */
char *join_strings(const char *s1, const char *s2);

#ifdef __cplusplus
}
#endif

#endif
