// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target of the rate entry points over arbitrary doubles, variants and
// flag words.  Every input is one set of arguments; each entry point is
// called on vectors filled with a marker, and the target traps when
//   - an entry writes outside its documented slots (rate_all and
//     rate_all_sampled: 12..100; rate_pn, rate_pn_noerr and rate_pn_sampled:
//     slot 1 of f and r; rate_weak and rate_weak_sampled: 2..11;
//     rate_all_many: slots 12..100 of its n vectors and nothing after them;
//     bdf_rates writes every entry, all but slot 1 and f[12..100] as +0);
//   - the batch differs from the scalar call at any of its temperatures;
//   - a sampled form at q = 0, +1 or -1 differs from the central, high or
//     low variant, slot by slot, or a zero slot-1 rate is not zero when
//     sampled at a non-NaN q1;
//   - an instruction-set copy of the evaluator or of rate_pn_enu's sum
//     differs from another;
//   - rate_pn_enu_checked's status or factorial's value breaks its rule.
// Values are compared bit for bit, but for the sign and payload of a NaN
// (see same()).  Arguments are raw bytes, so every NaN payload, infinity and
// subnormal can come up.
//
// Input layout (missing bytes read as zero):
//   int8 variant, int32 scale_flags, int32 factorial argument,
//   doubles T9, Tnu9, tau_n, scale, q1, energy_offset, h, theta, theta_nu,
//   int8 ptype, uint16 n_points (taken as -8..256), uint8 batch size (taken
//   as -1..16), uint8 deviate pattern, then up to 8 doubles: the batch's
//   further temperatures and the deviates other than 0 and +-1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bbnrates.h"
#include "dispatch/isa_copies.h"

namespace {

constexpr int slots = RATE_SLOTS;
constexpr std::uint64_t marker_bits = 0x7ff4dead0000beefULL;  // a signalling NaN no rate yields

double marker() {
    double m;
    std::memcpy(&m, &marker_bits, sizeof m);
    return m;
}

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "rates_fuzz: %s\n", what);
        __builtin_trap();
    }
}

bool identical(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Equal bits, or both NaN.  Where two different NaNs meet in one operation,
// which one comes out depends on the order of the operands, which neither
// C nor IEEE 754 fixes and the compiler chooses differently for the scalar
// and the vector copies; so the sign and payload of a NaN are not compared
// (same-bits counts any two NaNs equal too).  Zeros keep their sign.
bool same(double a, double b) { return identical(a, b) || (a != a && b != b); }

bool same(const double *a, const double *b, int from, int to) {
    for (int s = from; s <= to; ++s) {
        if (!same(a[s], b[s])) return false;
    }
    return true;
}

bool untouched(const double *v, int from, int to) {
    for (int s = from; s <= to; ++s) {
        if (!identical(v[s], marker())) return false;
    }
    return true;
}

std::vector<double> marked(std::size_t n) { return std::vector<double>(n, marker()); }

// The instruction-set copies of the nuclear evaluator and of rate_pn_enu's
// sum that this processor can run, from the library's own table of copies.
struct Copy {
    const char *name;
    const bbn::IsaEntries *entries;
};

const std::vector<Copy> &runnable_copies() {
    static const std::vector<Copy> copies = [] {
        std::vector<Copy> c;
        for (std::size_t k = 0; k < bbn::isa_copy_count; ++k) {
            const bbn::IsaCopy &copy = bbn::isa_copies[k];
            if (copy.runs_here()) c.push_back({copy.name, copy.entries});
        }
        return c;
    }();
    return copies;
}

class Bytes {
  public:
    Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    template <class T>
    T next() {
        unsigned char raw[sizeof(T)] = {};
        for (std::size_t k = 0; k < sizeof(T) && at_ < size_; ++k) raw[k] = data_[at_++];
        T value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
    bool more() const { return at_ < size_; }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Arguments {
    int variant, scale_flags, factorial_n;
    double T9, Tnu9, tau_n, scale, q1, energy_offset, h, theta, theta_nu;
    int ptype, n_points, batch;
    unsigned pattern;
    std::vector<double> pool;
};

Arguments decode(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    Arguments a;
    a.variant = in.next<std::int8_t>();
    a.scale_flags = in.next<std::int32_t>();
    a.factorial_n = in.next<std::int32_t>();
    for (double *d : {&a.T9, &a.Tnu9, &a.tau_n, &a.scale, &a.q1, &a.energy_offset, &a.h, &a.theta,
                      &a.theta_nu}) {
        *d = in.next<double>();
    }
    a.ptype = in.next<std::int8_t>();
    a.n_points = static_cast<int>(in.next<std::uint16_t>() % 265) - 8;
    a.batch = static_cast<int>(in.next<std::uint8_t>() % 18) - 1;
    a.pattern = in.next<std::uint8_t>();
    while (in.more() && a.pool.size() < 8) a.pool.push_back(in.next<double>());
    return a;
}

// The three variants of rate_all at one temperature.
struct Variants {
    double v[3][slots];
};

Variants nuclear_variants(double T9) {
    Variants out;
    for (int variant = 0; variant < 3; ++variant) {
        std::vector<double> f = marked(slots);
        rate_all(variant, f.data(), T9);
        check(untouched(f.data(), 0, 11), "rate_all wrote below slot 12");
        std::memcpy(out.v[variant], f.data(), sizeof out.v[variant]);
    }
    return out;
}

// Variant of a deviate that reproduces one, or -1.
int variant_of(double q) { return q == 0.0 ? 0 : q == 1.0 ? 1 : q == -1.0 ? 2 : -1; }

void nuclear_rates(const Arguments &a) {
    std::vector<double> f = marked(slots);
    rate_all(a.variant, f.data(), a.T9);
    check(untouched(f.data(), 0, 11), "rate_all wrote below slot 12");
    for (const Copy &c : runnable_copies()) {
        std::vector<double> g = marked(slots);
        c.entries->rates_one(a.variant, a.T9, g.data());
        check(same(f.data(), g.data(), 0, slots - 1), "a copy of rates_one differs from rate_all");
    }

    // The batch: T9 first, then the pool's values.
    const int n = a.batch;
    std::vector<double> T(n > 0 ? n : 1, a.T9);
    for (int i = 1; i < n; ++i) T[i] = a.pool.empty() ? a.T9 * i : a.pool[(i - 1) % a.pool.size()];
    const std::size_t room = static_cast<std::size_t>(n > 0 ? n + 1 : 1) * slots;
    std::vector<double> many = marked(room);
    rate_all_many(a.variant, n, T.data(), many.data());
    for (int i = 0; i < n; ++i) {
        const double *v = many.data() + static_cast<std::size_t>(i) * slots;
        std::vector<double> one = marked(slots);
        rate_all(a.variant, one.data(), T[i]);
        check(untouched(v, 0, 11), "rate_all_many wrote below slot 12");
        check(same(v, one.data(), 12, slots - 1), "rate_all_many differs from rate_all");
    }
    check(untouched(many.data() + static_cast<std::size_t>(n > 0 ? n : 0) * slots, 0, slots - 1),
          "rate_all_many wrote past its last vector");
    if (n > 0) {
        for (const Copy &c : runnable_copies()) {
            std::vector<double> copy = marked(room);
            c.entries->rates_many(a.variant, n, T.data(), copy.data());
            check(same(copy.data(), many.data(), 0, n * slots - 1),
                  "a copy of rates_many differs from rate_all_many");
        }
    }
}

void sampled_rates(const Arguments &a) {
    // q: a mixture of 0, +1, -1 and the pool's values, in a pattern chosen by
    // the input; slots 0..11 hold deviates too, which rate_all_sampled ignores.
    double q[slots];
    const double fixed[] = {0.0, 1.0, -1.0};
    const unsigned step = 1 + (a.pattern & 7), offset = a.pattern >> 3;
    for (int s = 0; s < slots; ++s) {
        const unsigned k = (static_cast<unsigned>(s) * step + offset) % 4;
        q[s] = k < 3 || a.pool.empty() ? fixed[k % 3]
                                       : a.pool[static_cast<std::size_t>(s) % a.pool.size()];
    }
    const Variants v = nuclear_variants(a.T9);

    std::vector<double> f = marked(slots);
    rate_all_sampled(q, f.data(), a.T9);
    check(untouched(f.data(), 0, 11), "rate_all_sampled wrote below slot 12");
    for (int s = 12; s < slots; ++s) {
        const int variant = variant_of(q[s]);
        if (variant >= 0) check(same(f[s], v.v[variant][s]), "rate_all_sampled at q = 0, +-1");
    }
    for (const Copy &c : runnable_copies()) {
        std::vector<double> g = marked(slots);
        c.entries->rates_sampled(q, a.T9, g.data());
        check(same(f.data(), g.data(), 0, slots - 1),
              "a copy of rates_sampled differs from rate_all_sampled");
    }

    std::vector<double> vec = marked(slots), weak[3];
    rate_weak_sampled(q, vec.data());
    for (int variant = 0; variant < 3; ++variant) {
        weak[variant] = marked(slots);
        rate_weak(variant, weak[variant].data());
        check(
            untouched(weak[variant].data(), 0, 1) && untouched(weak[variant].data(), 12, slots - 1),
            "rate_weak wrote outside slots 2..11");
    }
    check(untouched(vec.data(), 0, 1) && untouched(vec.data(), 12, slots - 1),
          "rate_weak_sampled wrote outside slots 2..11");
    for (int s = 2; s <= 11; ++s) {
        const int variant = variant_of(q[s]);
        if (variant >= 0) check(same(vec[s], weak[variant][s]), "rate_weak_sampled at q = 0, +-1");
    }
}

void slot_one(const Arguments &a) {
    double central_f = 0.0, central_r = 0.0;
    for (int variant : {a.variant, 0, 1, 2}) {
        std::vector<double> f = marked(slots), r = marked(slots);
        rate_pn(variant, f.data(), r.data(), a.T9, a.Tnu9, a.tau_n);
        check(untouched(f.data(), 0, 0) && untouched(f.data(), 2, slots - 1) &&
                  untouched(r.data(), 0, 0) && untouched(r.data(), 2, slots - 1),
              "rate_pn wrote outside slot 1");
        if (variant == 0) {
            central_f = f[1];
            central_r = r[1];
            // The central rates are rate_pn_noerr's, whatever its unused
            // arguments hold.
            std::vector<double> fn = marked(slots), rn = marked(slots);
            rate_pn_noerr(fn.data(), rn.data(), a.n_points, a.T9, a.Tnu9, a.tau_n, a.energy_offset);
            check(
                same(fn.data(), f.data(), 0, slots - 1) && same(rn.data(), r.data(), 0, slots - 1),
                "rate_pn_noerr differs from rate_pn's central rates");
        }
        if (variant == 0 || variant == 1 || variant == 2) {
            const double q = variant == 0 ? 0.0 : variant == 1 ? 1.0 : -1.0;
            std::vector<double> fs = marked(slots), rs = marked(slots);
            rate_pn_sampled(q, fs.data(), rs.data(), a.T9, a.Tnu9, a.tau_n);
            check(
                same(fs.data(), f.data(), 0, slots - 1) && same(rs.data(), r.data(), 0, slots - 1),
                "rate_pn_sampled at q = 0, +-1");
        }
    }
    std::vector<double> f = marked(slots), r = marked(slots);
    rate_pn_sampled(a.q1, f.data(), r.data(), a.T9, a.Tnu9, a.tau_n);
    check(untouched(f.data(), 0, 0) && untouched(f.data(), 2, slots - 1) &&
              untouched(r.data(), 0, 0) && untouched(r.data(), 2, slots - 1),
          "rate_pn_sampled wrote outside slot 1");
    if (!std::isnan(a.q1)) {
        if (central_f == 0.0)
            check(identical(f[1], central_f), "rate_pn_sampled made a zero f[1] nonzero");
        if (central_r == 0.0)
            check(identical(r[1], central_r), "rate_pn_sampled made a zero r[1] nonzero");
    }
}

void step_entry_point(const Arguments &a) {
    std::vector<double> f = marked(slots), r = marked(slots);
    bdf_rates(a.variant, a.scale_flags, f.data(), r.data(), a.T9, a.Tnu9, a.tau_n, a.scale);
    for (int s = 0; s < slots; ++s) {
        const bool rate = s == 1 || s >= 12;
        check(!identical(f[s], marker()) && !identical(r[s], marker()),
              "bdf_rates left an entry unwritten");
        if (!rate) check(identical(f[s], 0.0), "bdf_rates: f outside its rate slots is not +0");
        if (s != 1) check(identical(r[s], 0.0), "bdf_rates: r outside slot 1 is not +0");
    }
    if ((a.scale_flags & (BDF_SCALE_NP | BDF_SCALE_NUCLEAR)) == 0) {
        std::vector<double> fa = marked(slots), ra = marked(slots);
        rate_pn(a.variant, fa.data(), ra.data(), a.T9, a.Tnu9, a.tau_n);
        rate_all(a.variant, fa.data(), a.T9);
        check(same(f[1], fa[1]) && same(r[1], ra[1]) && same(f.data(), fa.data(), 12, slots - 1),
              "bdf_rates unscaled differs from rate_pn and rate_all");
    }
    for (int variant = 0; variant < 3; ++variant) {
        const std::vector<double> qs(slots, variant == 0 ? 0.0 : variant == 1 ? 1.0 : -1.0);
        std::vector<double> fv = marked(slots), rv = marked(slots), fs = marked(slots),
                            rs = marked(slots);
        bdf_rates(variant, a.scale_flags, fv.data(), rv.data(), a.T9, a.Tnu9, a.tau_n, a.scale);
        bdf_rates_sampled(qs.data(), a.scale_flags, fs.data(), rs.data(), a.T9, a.Tnu9, a.tau_n,
                          a.scale);
        check(same(fv.data(), fs.data(), 0, slots - 1) && same(rv.data(), rs.data(), 0, slots - 1),
              "bdf_rates_sampled at q = 0, +-1 differs from bdf_rates");
    }
}

void integral_and_factorial(const Arguments &a) {
    double result = marker();
    char message[256];
    const int status = rate_pn_enu_checked(a.ptype, a.n_points, a.T9, a.Tnu9, a.energy_offset,
                                           &result, message, sizeof message);
    const bool unknown = a.n_points >= 1 && (a.ptype < 1 || a.ptype > 4);
    check(status == (unknown ? 90 : 0), "rate_pn_enu_checked status");
    check((status == 0) == (message[0] == '\0'), "rate_pn_enu_checked message");
    check(unknown == identical(result, marker()),
          "rate_pn_enu_checked writes its result on success only");
    check(rate_pn_enu_checked(a.ptype, a.n_points, a.T9, a.Tnu9, a.energy_offset, nullptr, nullptr,
                              0) == 91,
          "rate_pn_enu_checked with a null result");
    if (status == 0 && a.n_points >= 1)
        check(same(result, rate_pn_enu(a.ptype, a.n_points, a.T9, a.Tnu9, a.energy_offset)),
              "rate_pn_enu_checked differs from rate_pn_enu");

    // The sum's copies, over their own arguments.
    const int ptype = 1 + (a.ptype & 3);
    const int n = a.n_points >= 1 ? a.n_points : 1;
    const std::vector<Copy> &copies = runnable_copies();
    const double base =
        copies.front().entries->trapezoid(ptype, n, a.h, a.energy_offset, a.theta, a.theta_nu);
    for (const Copy &c : copies) {
        check(same(c.entries->trapezoid(ptype, n, a.h, a.energy_offset, a.theta, a.theta_nu), base),
              "the copies of rate_pn_enu's sum differ");
    }

    const double fact = factorial(a.factorial_n);
    if (a.factorial_n < 0) {
        check(std::isnan(fact), "factorial of a negative n is not NaN");
    } else if (a.factorial_n >= 171) {
        check(fact == HUGE_VAL, "factorial from 171 on is not +inf");
    } else {
        check(std::isfinite(fact) && fact >= 1.0, "factorial below 171 is not finite");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const Arguments a = decode(data, size);
    nuclear_rates(a);
    sampled_rates(a);
    slot_one(a);
    step_entry_point(a);
    integral_and_factorial(a);
    return 0;
}
