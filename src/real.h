// The floating type of every electrical and frequency quantity, and the one
// helper that all subsystems share.
#pragma once

namespace zest {

using Real = double;

// +1 for zero or more, -1 for a negative value. Negative zero counts as zero.
inline Real sign_of(Real x) { return x < 0 ? Real(-1) : Real(1); }

} // namespace zest
