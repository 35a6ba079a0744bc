// Gain and phase from the two cofactors of a frequency point.
#pragma once

#include "real.h"

namespace zest {

struct GainPhase {
    Real gain;  // V/V, 0 or more; exactly 0 when the numerator is exactly 0; NaN when undefined
    Real phase; // degrees, -180 to +180; NaN when undefined
};

// The gain |N|/|D| and the phase angle(N) - angle(D) of the numerator
// cofactor (nr, ni) and the denominator cofactor (dr, di). The four values
// are first scaled by one power of two that brings the largest magnitude into
// [0.5, 1), so the tests against 1e-30 are relative to the larger cofactor.
// When any of the four is infinite or NaN, gain and phase are both NaN.
GainPhase gain_phase_of(Real nr, Real ni, Real dr, Real di);

} // namespace zest
