// The calls the nuclear evaluator's passes put on the tape and take from it,
// read from the tape's own counters after each pass: for the tests and the
// benchmarks, as the library itself has no use for them.
#pragma once

#include "rates/nuclear.h"
#include "util/tape.h"

namespace bbn::test {

struct TapeCalls {
    int exps = 0;
    int cbrts = 0;
    int logs = 0;
    int inner_exps = 0;
    friend bool operator==(const TapeCalls &a, const TapeCalls &b) {
        return a.exps == b.exps && a.cbrts == b.cbrts && a.logs == b.logs &&
               a.inner_exps == b.inner_exps;
    }
};

inline TapeCalls calls_on(const bbn::Tape &t) { return {t.exps, t.cbrts, t.logs, t.inner_exps}; }

// What a pair of passes evaluates: the central fits, or the fits with the
// deviations from their values (the high and low variants, the sampled rates).
enum class Taped { fits, fits_and_deviations };

// The calls the recording pass of `what` writes at T9, and those its
// replaying pass reads.
struct PassCalls {
    TapeCalls recorded, replayed;
};

inline PassCalls pass_calls(Taped what, double T9) {
    using namespace bbn::nuclear;
    const Powers p(T9);
    bbn::Tape tape;
    const bbn::TapeScope scope(tape);
    PassCalls calls;
    double f[RATE_SLOTS], factor[RATE_SLOTS];
    if (what == Taped::fits) {
        for_each_group([&](auto group) { group.record(p); });
        calls.recorded = calls_on(tape);
        if (!ready_to_replay(tape)) return calls;
        for_each_group([&](auto group) { group.replay(p, f); });
    } else {
        for_each_group([&](auto group) { group.record_varied(p); });
        calls.recorded = calls_on(tape);
        if (!ready_to_replay(tape)) return calls;
        for_each_group([&](auto group) { group.replay_varied(true, p, f, factor); });
    }
    calls.replayed = calls_on(tape);
    return calls;
}

}  // namespace bbn::test
