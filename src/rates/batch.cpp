// Central nuclear rates at many temperatures.  Compiled twice: in the
// baseline copy one temperature at a time, in the AVX2 copy four at a time,
// each lane with the very operations of the one-temperature path, so both
// give rate_all's bits.  The powers of each temperature come from the same
// scalar cbrt, sqrt and log as rate_all's.
#include "rates/nuclear.h"

namespace bbn::nuclear {
inline namespace BBN_ISA {

#if defined(BBN_BUILD_AVX2)

namespace {

constexpr double PowersOf<double>::*fields[] = {
    &PowersOf<double>::t9,  &PowersOf<double>::inv,  &PowersOf<double>::t2,
    &PowersOf<double>::t3,  &PowersOf<double>::t13,  &PowersOf<double>::t23,
    &PowersOf<double>::t43, &PowersOf<double>::t53,  &PowersOf<double>::tm13,
    &PowersOf<double>::tm23, &PowersOf<double>::t12, &PowersOf<double>::tm12,
    &PowersOf<double>::t32, &PowersOf<double>::tm32, &PowersOf<double>::ln,
};
constexpr vec4 PowersOf<vec4>::*lane_fields[] = {
    &PowersOf<vec4>::t9,  &PowersOf<vec4>::inv,  &PowersOf<vec4>::t2,
    &PowersOf<vec4>::t3,  &PowersOf<vec4>::t13,  &PowersOf<vec4>::t23,
    &PowersOf<vec4>::t43, &PowersOf<vec4>::t53,  &PowersOf<vec4>::tm13,
    &PowersOf<vec4>::tm23, &PowersOf<vec4>::t12, &PowersOf<vec4>::tm12,
    &PowersOf<vec4>::t32, &PowersOf<vec4>::tm32, &PowersOf<vec4>::ln,
};
static_assert(sizeof fields / sizeof fields[0] == sizeof(PowersOf<double>) / sizeof(double));

PowersOf<vec4> pack(const Powers (&one)[4]) {
    PowersOf<vec4> p;
    for (std::size_t f = 0; f < sizeof fields / sizeof fields[0]; ++f) {
        p.*lane_fields[f] = vec4{one[0].*fields[f], one[1].*fields[f], one[2].*fields[f],
                                 one[3].*fields[f]};
    }
    return p;
}

}  // namespace

void central_many(int n, const double *T9, double *f) {
    for (int i = 0; i < n; i += 4) {
        const int m = n - i < 4 ? n - i : 4;
        Powers one[4];
        for (int k = 0; k < 4; ++k) one[k] = Powers(T9[i + (k < m ? k : 0)]);
        vec4 out[RATE_SLOTS];
        central_all(pack(one), out);
        for (int k = 0; k < m; ++k) {
            double *v = f + static_cast<long>(i + k) * RATE_SLOTS;
            for (int s = first_slot; s <= last_slot; ++s) v[s] = out[s][k];
        }
    }
}

#else

void central_many(int n, const double *T9, double *f) {
    for (int i = 0; i < n; ++i) central_all(Powers(T9[i]), f + static_cast<long>(i) * RATE_SLOTS);
}

#endif

}  // namespace BBN_ISA
}  // namespace bbn::nuclear
