// SPDX-License-Identifier: BSD-3-Clause
// The recording and replaying taped values: code run through the tape gives
// the bits of the same code over double, with late exponentials, cube roots,
// logarithms and branches; an exponential of another's value not written
// late_exp shows in that comparison; a pass with more calls than
// the tape holds says so.  And the nuclear evaluator's taped central values
// and deviations against its direct ones, and the calls of its passes.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "guard_pages.h"
#include "internal/probes.h"
#include "math/tape.h"
#include "nuclear/fits.h"
#include "support.h"

namespace {

using bbn::PassContext;
using bbn::Recording;
using bbn::Replaying;
using Tape = bbn::TapeOf<double>;

// The direct form's context, which its calls ignore.
constexpr PassContext<double> direct_form{};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A formula with every kind of call the tape handles: plain exponentials, a
// late one of another's value, cube roots and logarithms, and a branch on x.
template <class V>
V formula(const PassContext<V> &c, V x) {
    using bbn::sqrt_of;
    const V a = exp(c, -1.5 * x);
    const V root = cbrt_of(c, 1.0 + x * x);
    const V nested = late_exp(c, 0.5 * x - 2.0 * exp(c, -0.3 * root));
    const V ln = log_of(c, 2.0 + x * x);
    const V side = bbn::branch(
        x < 3.0, [&] { return exp(c, -x / (1.0 + root)); }, [] { return 0.25; });
    return a * nested + root * ln + sqrt_of(x * x + 1.0) * side;
}

// The nested exponential of formula written as a plain one, which the tape
// does not support.
template <class V>
V unsupported_formula(const PassContext<V> &c, V x) {
    return exp(c, 0.5 * x - 2.0 * exp(c, -0.3 * x));
}

// f(c, x) through the tape, f a generic lambda: the recording pass, the
// exponentials together, the replaying pass, each with the tape as its
// context.
template <class F>
double taped(F f, double x) {
    Tape tape;
    (void)f(PassContext<Recording>{&tape}, Recording{x});
    EXPECT_FALSE(tape.overflowed());
    bbn::exp_each(tape.exp_arg, tape.exp_value, tape.exps);
    tape.rewind();
    return static_cast<double>(f(PassContext<Replaying>{&tape}, Replaying{x}));
}

const auto supported = [](const auto &c, auto x) { return formula(c, x); };
const auto unsupported = [](const auto &c, auto x) { return unsupported_formula(c, x); };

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
        const double direct = formula(direct_form, x);
        const double through_tape = taped(supported, x);
        EXPECT_TRUE(same_bits(direct, through_tape))
            << "x = " << x << ": " << direct << " against " << through_tape;
    }
}

// An exponential of another's value not written late_exp records an argument
// made from a placeholder, and the comparison with the direct formula finds
// the wrong replay.
TEST(Tape, APlainExponentialInsideAnotherShowsInTheBits) {
    for (double x : {0.37, 1.0, 7.5}) {
        EXPECT_FALSE(same_bits(unsupported_formula(direct_form, x), taped(unsupported, x)))
            << "x = " << x;
    }
}

// n exponentials in one pass.
template <class V>
V many_exps(const PassContext<V> &c, V x, int n) {
    V s = 0.0;
    for (int k = 0; k < n; ++k) s = s + exp(c, x * (k + 1.0));
    return s;
}

// The exponentials of a tape are those of its arguments and no more: with
// the arguments and the values each ending at a guard page, a read or a
// write past the n-th ends the test.  n is a whole number of exps_at_once, as
// the passes pad it.
TEST(Tape, EvaluatesItsExponentialsAndNoMore) {
    using Guarded = bbn::test::GuardedArray<double>;
    for (int n = bbn::exps_at_once; n <= 12; n += bbn::exps_at_once) {
        Guarded x(static_cast<std::size_t>(n), Guarded::at_end);
        Guarded y(static_cast<std::size_t>(n), Guarded::at_end);
        for (int k = 0; k < n; ++k) x[k] = -0.37 * (k + 1);
        bbn::exp_each(x.data(), y.data(), n);
        for (int k = 0; k < n; ++k) EXPECT_EQ(y[k], bbn::exp(x[k])) << n << " arguments, " << k;
    }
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
        (void)many_exps(PassContext<Recording>{&tape}, Recording{-0.01}, c.exps);
        EXPECT_EQ(tape.overflowed(), c.overflows) << c.exps << " exponentials";
        if (tape.overflowed()) continue;
        bbn::exp_each(tape.exp_arg, tape.exp_value, tape.exps);
        tape.rewind();
        const Replaying replayed =
            many_exps(PassContext<Replaying>{&tape}, Replaying{-0.01}, c.exps);
        EXPECT_TRUE(same_bits(static_cast<double>(replayed), many_exps(direct_form, -0.01, c.exps)))
            << c.exps << " exponentials";
    }
}

// The same for the cube roots and the logarithms, each with its own room.
TEST(Tape, SaysWhenAPassHoldsMoreRootsOrLogarithmsThanItHas) {
    const int room = Tape::root_capacity;
    for (bool logarithms : {false, true}) {
        for (const auto &c : {std::pair<int, bool>{room, false}, {room + 1, true}}) {
            Tape tape;
            const PassContext<Recording> pass{&tape};
            for (int k = 0; k < c.first; ++k) {
                const Recording x{1.0 + k};
                (void)(logarithms ? log_of(pass, x) : cbrt_of(pass, x));
            }
            EXPECT_EQ(tape.overflowed(), c.second)
                << c.first << (logarithms ? " logarithms" : " cube roots");
        }
    }
}

// ---- The evaluator's passes, in every copy ------------------------------

using bbn::probes::Evaluated;
using bbn::probes::Probes;

// Whether this processor runs the copy: the AVX2 copy needs AVX2 and FMA,
// the others run everywhere.
bool runs_here(const Probes *copy) {
#if defined(__x86_64__)
    if (std::string(copy->name) == "avx2")
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    (void)copy;
#endif
    return true;
}

// The copies of the slot groups this processor runs.
std::vector<const Probes *> copies_here() {
    std::vector<const Probes *> copies;
    for (const Probes *copy : bbn::probes::probe_copies) {
        if (runs_here(copy)) copies.push_back(copy);
    }
    return copies;
}

// A NaN matches any NaN: which operand's NaN an operation passes on follows
// the operand order the compiler picks, and NaN central values occur outside
// the fits' domain alone, where every rate is +0.
bool same_value(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

// The sweep with both sides of every threshold, and outside the domain.
std::vector<double> temperatures() {
    std::vector<double> t = bbn::test::threshold_sweep(3000);
    for (double x : {0.0, -1.0, 1e-310, 1e300, HUGE_VAL, -HUGE_VAL, double(NAN)}) t.push_back(x);
    return t;
}

// The taped central values, at one temperature and at four, are the bits of
// the direct ones, unclamped, lane by lane.
TEST(TapedCentral, GivesTheBitsOfTheDirectFits) {
    const std::vector<double> t = temperatures();
    for (const Probes *copy : copies_here()) {
        for (std::size_t i = 0; i < t.size(); ++i) {
            double direct[RATE_SLOTS], taped[RATE_SLOTS];
            copy->direct_central(t[i], direct);
            copy->taped_central(t[i], taped);
            for (int s = bbn::nuclear::first_slot; s <= bbn::nuclear::last_slot; ++s) {
                ASSERT_TRUE(same_value(direct[s], taped[s]))
                    << copy->name << ", slot " << s << " at T9 = " << t[i] << ": " << direct[s]
                    << " against " << taped[s];
            }
            if (!copy->four_lanes || i + 4 > t.size()) continue;
            double four[4 * RATE_SLOTS];
            copy->taped_central4(&t[i], four);
            for (int k = 0; k < 4; ++k) {
                copy->direct_central(t[i + k], direct);
                for (int s = bbn::nuclear::first_slot; s <= bbn::nuclear::last_slot; ++s) {
                    ASSERT_TRUE(same_value(direct[s], four[k * RATE_SLOTS + s]))
                        << copy->name << ", four lanes, slot " << s << " at T9 = " << t[i + k];
                }
            }
        }
    }
}

// The variant factors through the tape, from given central values and from
// the fits' own in one pair of passes, each variant's alone and both
// together, are the bits of those of the direct deviations, slot by slot; so
// are the central values of the pairs that evaluate the fits too.
TEST(TapedDeviations, GiveTheBitsOfTheDirectOnes) {
    using bbn::nuclear::high_factor;
    using bbn::nuclear::low_factor;
    for (const Probes *copy : copies_here()) {
        for (double T9 : bbn::test::threshold_sweep(3000)) {
            double f[RATE_SLOTS], hi[RATE_SLOTS], lo[RATE_SLOTS];
            copy->direct_central(T9, f);
            copy->direct_deviations(T9, f, hi, lo);
            double f_both[RATE_SLOTS], both_high[RATE_SLOTS], both_low[RATE_SLOTS];
            copy->taped_both_factors(T9, f_both, both_high, both_low);
            double high[RATE_SLOTS], low[RATE_SLOTS], f_high[RATE_SLOTS], f_low[RATE_SLOTS];
            double given_high[RATE_SLOTS], given_low[RATE_SLOTS];
            copy->taped_factors(Evaluated::fits_and_deviations, true, T9, f_high, high);
            copy->taped_factors(Evaluated::fits_and_deviations, false, T9, f_low, low);
            copy->taped_factors(Evaluated::deviations, true, T9, f, given_high);
            copy->taped_factors(Evaluated::deviations, false, T9, f, given_low);
            for (int s = bbn::nuclear::first_slot; s <= bbn::nuclear::last_slot; ++s) {
                const auto where = [&] {
                    return std::string(copy->name) + ", slot " + std::to_string(s) +
                           " at T9 = " + std::to_string(T9);
                };
                ASSERT_TRUE(same_value(high_factor(hi[s]), high[s]) &&
                            same_value(high_factor(hi[s]), given_high[s]) &&
                            same_value(high_factor(hi[s]), both_high[s]))
                    << where() << ": high factors " << high[s] << ", " << given_high[s] << " and "
                    << both_high[s] << " from hi_dev " << hi[s];
                ASSERT_TRUE(same_value(low_factor(lo[s]), low[s]) &&
                            same_value(low_factor(lo[s]), given_low[s]) &&
                            same_value(low_factor(lo[s]), both_low[s]))
                    << where() << ": low factors " << low[s] << ", " << given_low[s] << " and "
                    << both_low[s] << " from lo_dev " << lo[s];
                ASSERT_TRUE(same_value(f[s], f_both[s]) && same_value(f[s], f_high[s]) &&
                            same_value(f[s], f_low[s]))
                    << where() << ": central " << f[s] << " against " << f_both[s] << ", "
                    << f_high[s] << " and " << f_low[s];
            }
        }
    }
}

// Every pair of passes, of each What at one temperature and of the fits at
// four, reads back from the tape exactly the calls its recording wrote (a
// branch that took another side in one pass would not), and stays within the
// tape's capacity with a quarter of it to spare: over the sweep with both
// sides of every threshold, and at four lanes with the sides mixed.  (The
// library has no other way to evaluate a pass beyond the capacity.)
TEST(TapedPasses, ReplayWhatTheyRecordWellWithinCapacity) {
    const auto within = [](int calls, int capacity) { return calls <= capacity * 3 / 4; };
    const std::vector<double> t = bbn::test::threshold_sweep(2000);
    using bbn::probes::Sides;
    const struct {
        Evaluated what;
        Sides sides;
        int lanes;
        const char *name;
    } passes[] = {{Evaluated::fits, Sides::none, 1, "fits"},
                  {Evaluated::deviations, Sides::high, 1, "high deviations"},
                  {Evaluated::deviations, Sides::low, 1, "low deviations"},
                  {Evaluated::fits_and_deviations, Sides::high, 1, "fits and high deviations"},
                  {Evaluated::fits_and_deviations, Sides::low, 1, "fits and low deviations"},
                  {Evaluated::fits_and_deviations, Sides::both, 1, "fits and both deviations"},
                  {Evaluated::fits, Sides::none, 4, "fits at four lanes"}};
    for (const Probes *copy : copies_here()) {
        for (const auto &pass : passes) {
            if (pass.lanes == 4 && !copy->four_lanes) continue;
            for (std::size_t i = 0; i + pass.lanes <= t.size(); ++i) {
                const bbn::probes::PassCalls n =
                    copy->calls(pass.what, pass.sides, pass.lanes, &t[i]);
                const auto where = [&] {
                    return std::string(copy->name) + ", " + pass.name +
                           " at T9 = " + std::to_string(t[i]);
                };
                ASSERT_GT(n.recorded.exps, 0) << where();
                EXPECT_TRUE(within(n.recorded.exps, Tape::exp_capacity))
                    << where() << ": " << n.recorded.exps << " exponentials";
                EXPECT_TRUE(within(n.recorded.cbrts, Tape::root_capacity) &&
                            within(n.recorded.logs, Tape::root_capacity))
                    << where();
                EXPECT_TRUE(n.recorded == n.replayed) << where();
            }
        }
    }
}

}  // namespace
