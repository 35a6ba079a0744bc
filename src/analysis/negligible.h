// The one threshold of the analysis below which a value counts as nothing.
#pragma once

#include "real.h"

namespace zest {

// A pivot whose squared modulus is below this is singular; an entry under a
// pivot whose |re| + |im| is at most this is left as it is; a real part of a
// cofactor at most this in size gives a quarter-turn angle; a denominator
// whose modulus is at most this counts as this.
constexpr Real negligible = 1e-30;

} // namespace zest
