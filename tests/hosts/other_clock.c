// SPDX-License-Identifier: BSD-3-Clause
/* A host's other shared library that asks the C library's clock: linked
 * against the C library alone, its time reference is bound to the C
 * library's version of the name, which the process must honour even when
 * libbbnrates comes first on the host's link line. */
#include <time.h>

long long other_clock_seconds(void) { return (long long)time(NULL); }
