// The argument checks of the host functions (bbnrates/host.h): each fills
// the Diagnostic and returns its status, for the exported function to hand
// back with copy_message.
#pragma once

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

}  // namespace bbn::host
