// The floating type of every electrical and frequency quantity, the type of a
// node number, and the one helper that all subsystems share.
#pragma once

#include <cstdint>

namespace zest {

using Real = double;

// A node of the circuit, 0 to 20 (8 bits, signed).
using NodeNumber = std::int8_t;

// 2 pi to the digits the program has always used: the frequency of a sweep
// point and the break frequency of an op-amp are turned into radians with it.
constexpr Real two_pi = 6.2831853072;

// +1 for zero or more, -1 for a negative value. Negative zero counts as zero.
inline Real sign_of(Real x) { return x < 0 ? Real(-1) : Real(1); }

} // namespace zest
