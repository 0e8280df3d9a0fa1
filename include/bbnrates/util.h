/*
 * bbnrates — shared definitions and small exported helpers.
 *
 * RATE_SLOTS    number of doubles in a rate vector, indexed by slot number:
 *               slot 0 carries no rate, slot 1 the neutron<->proton rates,
 *               slots 2-11 the decay rates, slots 12-100 the nuclear rates.
 * ERROR, INFO   the prefixes of diagnostic lines ("ERROR  :" and "INFO   :").
 *               Every diagnostic reads ERROR anew, so a host may point it at
 *               a text of its own; INFO is printed by no function.
 * use_color     always false; offered to the host, read by nothing here.
 *
 * max(lhs, rhs) is rhs if rhs > lhs, otherwise lhs: a NaN in either argument,
 * or equal arguments, give lhs, so max(0, v) is +0 for a negative, -0 or NaN v.
 * min(lhs, rhs) is lhs if lhs < rhs, otherwise rhs.
 * The names are parenthesised in the declarations so that a host's max/min
 * macros do not expand them.
 *
 * factorial(n)  n! as a double for n >= 0 (exact up to 22!, +inf from 171 on,
 *               returned at once for every n up to INT_MAX).  A negative n
 *               returns NaN at once.
 * join_strings  a new block from malloc holding s1 followed by s2 (the caller
 *               frees it); a null pointer when memory cannot be had.  The
 *               inputs are never modified.
 */
#ifndef BBNRATES_UTIL_H
#define BBNRATES_UTIL_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#define RATE_SLOTS 101

#ifdef __cplusplus
extern "C" {
#endif

extern const char *ERROR;
extern const char *INFO;
extern const bool use_color;

double(max)(double lhs, double rhs);
double(min)(double lhs, double rhs);
double factorial(int n);
char *join_strings(const char *s1, const char *s2);

#ifdef __cplusplus
}
#endif

#endif
