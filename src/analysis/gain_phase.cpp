#include "analysis/gain_phase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/negligible.h"

namespace zest {

namespace {

constexpr Real half_pi = 1.5707963268;
constexpr Real degrees_per_radian = 57.2957795;

// The angle of (re, im) in radians; a negligible real part gives +-pi/2 by
// the sign of im (+pi/2 for a zero im).
Real angle_of(Real re, Real im) {
    if (std::fabs(re) > negligible) return std::atan(im / re);
    return sign_of(im) * half_pi;
}

// 2^k for k in -1074 .. 1023, built from its bits.
Real power_of_two(int k) {
    const std::uint64_t bits = k >= -1022 ? std::uint64_t(k + 1023) << 52
                                          : std::uint64_t{1} << (k + 1074);
    return std::bit_cast<Real>(bits);
}

} // namespace

GainPhase gain_phase_of(Real nr, Real ni, Real dr, Real di) {
    // An elimination that overflowed leaves an infinite or undefined part:
    // nothing can be said of such a point, and no number is made up for it.
    if (!std::isfinite(nr) || !std::isfinite(ni) || !std::isfinite(dr) || !std::isfinite(di)) {
        const Real undefined = std::numeric_limits<Real>::quiet_NaN();
        return {undefined, undefined};
    }
    // A cofactor is a product of up to 19 pivots, so its size follows the
    // circuit (an 11-section ladder of 100 kohm gives about 1e-55). Scaling
    // all four by the same power of two is exact and leaves the gain and the
    // angles as they are, but makes the 1e-30 tests below relative.
    const Real largest = std::max({std::fabs(nr), std::fabs(ni), std::fabs(dr), std::fabs(di)});
    if (largest != 0 && std::isfinite(largest)) {
        int exponent = 0;
        static_cast<void>(std::frexp(largest, &exponent)); // largest in [0.5, 1) * 2^exponent
        // A product with 2^-exponent, which is a double (subnormal for an
        // exponent above 1022), is rounded once, as ldexp rounds: the bits of
        // std::ldexp(x, -exponent), without its four calls.
        const Real scale = power_of_two(-exponent);
        nr = nr * scale;
        ni = ni * scale;
        dr = dr * scale;
        di = di * scale;
    }

    const Real dmag = std::sqrt(dr * dr + di * di);
    const Real nmag = std::sqrt(nr * nr + ni * ni);
    // A denominator at or below 1e-30 counts as 1e-30.
    const Real gain = dmag > negligible ? nmag / dmag : nmag * 1e30;

    Real phase = (angle_of(nr, ni) - angle_of(dr, di)) * degrees_per_radian;

    // arctan gives the angle only up to a half turn; the half turn is put
    // back when the real parts point opposite ways. A negligible real part
    // has taken its angle as +-90 degrees, the right half-plane's edge, so the
    // half turn is also due when the other real part is negative.
    const bool n_negligible = !(std::fabs(nr) > negligible);
    const bool d_negligible = !(std::fabs(dr) > negligible);
    if (!n_negligible && !d_negligible) {
        if (nr * dr < 0) phase = phase + 180;
    } else if (n_negligible != d_negligible) {
        const Real other = n_negligible ? dr : nr;
        if (other < 0) phase = phase + 180;
    }
    if (phase > 180) phase = phase - 360;
    return {gain, phase};
}

} // namespace zest
