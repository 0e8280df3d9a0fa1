// SPDX-License-Identifier: BSD-3-Clause
// The deviates of one Monte Carlo draw (bbnrates/host.h).
#include "host/deviates.h"

#include "bbnrates/host.h"
#include "host/status.h"
#include "util/export.h"

// The values depend on seed and index alone, so a draw can be repeated or made out of order.
extern "C" BBN_EXPORT int draw_deviates(uint64_t seed, uint64_t index, double *q, char *message,
                                        int message_size) {
    bbn::Diagnostic d;
    if (q == nullptr) {
        return bbn::copy_message(bbn::host::null_pointer(&d, "draw_deviates", "q"), d, message,
                                 message_size);
    }
    bbn::deviates::Stream stream = bbn::deviates::stream_of(seed, index);
    // Slot order matters: sampled_Y_ps takes the same stream's first two deviates as its q0 and
    // q1, matching q[0] and q[1] here.
    for (int s = 0; s < RATE_SLOTS; ++s) q[s] = stream.gaussian();
    return bbn::copy_message(0, d, message, message_size);
}
