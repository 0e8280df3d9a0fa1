// The recording and replaying lane types: code run through the tape gives
// the bits of the same code over double, with inner exponentials, cube roots,
// logarithms and branches; an exponential inside another's argument not
// written inner_exp shows in that comparison; a pass with more calls than
// the tape holds says so.  And the nuclear evaluator's taped central values
// and deviations against its direct ones, and the calls of its passes.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "internal/tape_calls.h"
#include "rates/nuclear.h"
#include "support.h"
#include "util/tape.h"

namespace {

using bbn::Recording;
using bbn::Replaying;
using bbn::Tape;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A formula with every kind of call the tape handles: plain exponentials, an
// inner exponential, cube roots and logarithms, and a branch on x.
template <class V>
V formula(V x) {
    using bbn::cbrt_of;
    using bbn::inner_exp;
    using bbn::log_of;
    using bbn::sqrt_of;
    const V a = bbn::exp(-1.5 * x);
    const V root = cbrt_of(1.0 + x * x);
    const V nested = bbn::exp(0.5 * x - 2.0 * inner_exp(-0.3 * root));
    const V ln = log_of(2.0 + x * x);
    const V side = bbn::branch(
        x < 3.0, [&] { return bbn::exp(-x / (1.0 + root)); }, [] { return 0.25; });
    return a * nested + root * ln + sqrt_of(x * x + 1.0) * side;
}

// The nested exponential of formula written as a plain one, which the tape
// does not support.
template <class V>
V unsupported_formula(V x) {
    return bbn::exp(0.5 * x - 2.0 * bbn::exp(-0.3 * x));
}

// f(x) through the tape, f a generic lambda: the recording pass, the
// exponentials together, the replaying pass.
template <class F>
double taped(F f, double x) {
    Tape tape;
    const bbn::TapeScope scope(tape);
    (void)f(Recording{x});
    EXPECT_FALSE(tape.overflowed());
    bbn::exp_each(tape.exp_arg, tape.exp_value, tape.exps);
    tape.rewind();
    return static_cast<double>(f(Replaying{x}));
}

const auto supported = [](auto x) { return formula(x); };
const auto unsupported = [](auto x) { return unsupported_formula(x); };

TEST(Tape, ReplayGivesTheBitsOfTheDirectFormula) {
    const double inf = std::numeric_limits<double>::infinity();
    // Ordinary values, both sides of the branch, arguments whose
    // exponentials overflow or vanish, and the non-finite.
    const double xs[] = {0.0,
                         -0.0,
                         1e-300,
                         0.37,
                         1.0,
                         2.999999,
                         3.0,
                         7.5,
                         -3.25,
                         -50.0,
                         400.0,
                         -480.0,
                         1e10,
                         -1e10,
                         inf,
                         -inf,
                         std::numeric_limits<double>::quiet_NaN()};
    for (double x : xs) {
        const double direct = formula(x);
        const double through_tape = taped(supported, x);
        EXPECT_TRUE(same_bits(direct, through_tape))
            << "x = " << x << ": " << direct << " against " << through_tape;
    }
}

// An exponential inside another's argument not written inner_exp records a
// placeholder for its value, and the comparison with the direct formula finds
// the wrong replay.
TEST(Tape, APlainExponentialInsideAnotherShowsInTheBits) {
    for (double x : {0.37, 1.0, 7.5}) {
        EXPECT_FALSE(same_bits(unsupported_formula(x), taped(unsupported, x))) << "x = " << x;
    }
}

// n exponentials in one pass.
template <class V>
V many_exps(V x, int n) {
    V s = 0.0;
    for (int k = 0; k < n; ++k) s = s + bbn::exp(x * (k + 1.0));
    return s;
}

TEST(Tape, SaysWhenAPassHoldsMoreCallsThanItHas) {
    struct Case {
        int exps;
        bool overflows;
    };
    const Case cases[] = {{Tape::exp_capacity - 1, false},
                          {Tape::exp_capacity, false},
                          {Tape::exp_capacity + 1, true},
                          {3 * Tape::exp_capacity, true}};
    for (const Case &c : cases) {
        Tape tape;
        const bbn::TapeScope scope(tape);
        (void)many_exps(Recording{-0.01}, c.exps);
        EXPECT_EQ(tape.overflowed(), c.overflows) << c.exps << " exponentials";
        if (tape.overflowed()) continue;
        bbn::exp_each(tape.exp_arg, tape.exp_value, tape.exps);
        tape.rewind();
        EXPECT_TRUE(same_bits(static_cast<double>(many_exps(Replaying{-0.01}, c.exps)),
                              many_exps(-0.01, c.exps)))
            << c.exps << " exponentials";
    }
}

TEST(Tape, ScopesNestAndRestoreTheOuterTape) {
    Tape outer, inner;
    {
        const bbn::TapeScope a(outer);
        {
            const bbn::TapeScope b(inner);
            EXPECT_EQ(bbn::current_tape(), &inner);
        }
        EXPECT_EQ(bbn::current_tape(), &outer);
    }
    EXPECT_EQ(bbn::current_tape(), nullptr);
}

// The evaluator's taped central values (every entry point's first step) are
// the bits of the direct ones, unclamped, over a dense sweep with the
// thresholds and outside the fits' domain.  A NaN matches any NaN: which
// operand's NaN an operation passes on follows the operand order the
// compiler picks, and NaN central values occur outside the domain alone,
// where every rate is +0.
TEST(TapedCentral, GivesTheBitsOfTheDirectFits) {
    using namespace bbn::nuclear;
    std::vector<double> t = bbn::test::threshold_sweep(3000);
    for (double x : {0.0, -1.0, 1e-310, 1e300, HUGE_VAL, -HUGE_VAL, double(NAN)}) t.push_back(x);
    for (double T9 : t) {
        const Powers p(T9);
        double direct[last_slot + 1], taped[last_slot + 1];
        central_all(p, direct);
        central_all_taped(p, taped);
        for (int s = first_slot; s <= last_slot; ++s) {
            ASSERT_TRUE(same_bits(direct[s], taped[s]) ||
                        (std::isnan(direct[s]) && std::isnan(taped[s])))
                << "slot " << s << " at T9 = " << T9 << ": " << direct[s] << " against "
                << taped[s];
        }
    }
}

// The deviations through the tape, both sides and each variant's side alone,
// are the bits of the direct ones (one exp call after another), slot by
// slot, over the sweep with the thresholds of the fits and of the step table;
// so are the central values and the variant factors through one tape.
TEST(TapedDeviations, GiveTheBitsOfTheDirectOnes) {
    using namespace bbn::nuclear;
    const auto same = [](double a, double b) {
        return same_bits(a, b) || (std::isnan(a) && std::isnan(b));
    };
    for (double T9 : bbn::test::threshold_sweep(3000)) {
        const Powers p(T9);
        double f[last_slot + 1], high[last_slot + 1], low[last_slot + 1];
        double f_high[last_slot + 1], f_low[last_slot + 1], f_both[last_slot + 1];
        double one_tape_high[last_slot + 1], one_tape_low[last_slot + 1];
        Deviation direct[last_slot + 1], taped[last_slot + 1], one_tape[last_slot + 1];
        central_all(p, f);
        deviated_all_taped(p, f_both, one_tape);
        varied_all_taped(true, p, f_high, one_tape_high);
        varied_all_taped(false, p, f_low, one_tape_low);
        for_each_group([&](auto group) {
            group.direct_deviations(p, f, direct);
            group.deviations(p, f, taped);
            group.factors(true, p, f, high);
            group.factors(false, p, f, low);
        });
        for (int s = first_slot; s <= last_slot; ++s) {
            ASSERT_TRUE(same(direct[s].hi, taped[s].hi) && same(direct[s].lo, taped[s].lo))
                << "slot " << s << " at T9 = " << T9 << ": {" << direct[s].hi << ", "
                << direct[s].lo << "} against {" << taped[s].hi << ", " << taped[s].lo << "}";
            ASSERT_TRUE(same(high_factor(direct[s].hi), high[s]))
                << "slot " << s << " at T9 = " << T9 << ": high factor " << high[s];
            ASSERT_TRUE(same(low_factor(direct[s].lo), low[s]))
                << "slot " << s << " at T9 = " << T9 << ": low factor " << low[s];
            ASSERT_TRUE(same(f[s], f_high[s]) && same(f[s], f_low[s]) && same(f[s], f_both[s]))
                << "slot " << s << " at T9 = " << T9 << ": central " << f[s] << " against "
                << f_high[s] << ", " << f_low[s] << " and " << f_both[s] << " through one tape";
            ASSERT_TRUE(same(direct[s].hi, one_tape[s].hi) && same(direct[s].lo, one_tape[s].lo))
                << "slot " << s << " at T9 = " << T9 << ": {" << one_tape[s].hi << ", "
                << one_tape[s].lo << "} through one tape";
            ASSERT_TRUE(same(high[s], one_tape_high[s]) && same(low[s], one_tape_low[s]))
                << "slot " << s << " at T9 = " << T9 << ": factors " << one_tape_high[s] << " and "
                << one_tape_low[s] << " through one tape";
        }
    }
}

// Every pass of the evaluator reads back from the tape exactly the calls its
// recording wrote (a branch that took another side in one pass would not),
// and stays within the tape's capacity with a quarter of it to spare, over
// the sweep with both sides of every threshold.
TEST(TapedPasses, ReplayWhatTheyRecordWellWithinCapacity) {
    using bbn::test::Taped;
    const auto within = [](int calls, int capacity) { return calls <= capacity * 3 / 4; };
    for (Taped what : {Taped::fits, Taped::fits_and_deviations}) {
        for (double T9 : bbn::test::threshold_sweep(2000)) {
            const bbn::test::PassCalls n = bbn::test::pass_calls(what, T9);
            const char *name = what == Taped::fits ? "fits" : "fits and deviations";
            EXPECT_TRUE(within(n.recorded.exps, Tape::exp_capacity))
                << name << " at T9 = " << T9 << ": " << n.recorded.exps << " exponentials";
            EXPECT_TRUE(within(n.recorded.cbrts, Tape::root_capacity) &&
                        within(n.recorded.logs, Tape::root_capacity) &&
                        within(n.recorded.inner_exps, Tape::root_capacity))
                << name << " at T9 = " << T9;
            EXPECT_TRUE(n.recorded == n.replayed) << name << " at T9 = " << T9;
        }
    }
}

}  // namespace
