// The gain in decibels, as the table's DB column and the plot's dB scale
// take it: the natural logarithm times 20 / ln 10 to seven digits.
#pragma once

#include <cmath>

#include "real.h"

namespace zest {

constexpr Real decibels_per_neper = 8.685889;

inline Real decibels_of(Real gain) { return std::log(gain) * decibels_per_neper; }

} // namespace zest
