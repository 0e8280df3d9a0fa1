// SPDX-License-Identifier: BSD-3-Clause
// The argument checks of the host functions (bbnrates/host.h): each fills
// the Diagnostic and returns its status, for the exported function to hand
// back with copy_message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bbnrates/host.h"
#include "util/diagnostic.h"

namespace bbn::host {

inline int null_pointer(Diagnostic *d, const char *function, const char *argument) {
    return report(d, HOST_NULL_POINTER, "%s %s: %s is a null pointer.\n", function, argument);
}

inline int negative_count(Diagnostic *d, const char *function, const char *argument, int value) {
    return report(d, HOST_BAD_COUNT, "%s %s: %s = %d is negative.\n", function, argument, value);
}

// Status 0 when the array of `count` values has its memory: a non-null
// pointer, or none needed.
inline int need_array(Diagnostic *d, const char *function, const char *argument, const void *array,
                      int count) {
    return count > 0 && array == nullptr ? null_pointer(d, function, argument) : 0;
}

// Row k of an array of rows of `width` values: the offset is formed in
// ptrdiff_t, where an int product wraps from 2^31 on (row 2^29 of four).
template <class T>
T *row_of(T *rows, int k, int width) {
    return rows + static_cast<std::ptrdiff_t>(k) * width;
}

// Status 0 when `count` rows of `width` doubles have a byte size that a
// pointer difference holds, else HOST_BAD_COUNT.
inline int row_count(Diagnostic *d, const char *function, const char *argument, long long count,
                     int width) {
    const long long widest = PTRDIFF_MAX / static_cast<long long>(sizeof(double));
    if (count > 0 && width > 0 && count > widest / width) {
        return report(d, HOST_BAD_COUNT,
                      "%s %s: %s would be %lld rows of %d doubles, more than memory can address.\n",
                      function, argument, count, width);
    }
    return 0;
}

}  // namespace bbn::host
