// Reading numbers from text. The readers of the keyboard and of command
// files, and the deck reader of zest-spice, take their numbers from here.
// None depends on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "real.h"

namespace zest {

// An optional sign and decimal digits that fit in 16 bits.
std::optional<std::int16_t> parse_int(std::string_view text);

// The usual decimal real: an optional sign, digits with at most one point
// (at least one digit), an optional exponent ("1e3", "4.7E+03", ".5", "2.").
// Nullopt for anything else ("inf", "nan", hexadecimal) and for a value
// beyond the range of a double, either way ("1e999", "1e-999").
std::optional<Real> parse_real(std::string_view text);

// A value as SPICE writes it: a decimal real, then at most one scale, then
// unit letters, which are ignored ("10uF", "4.7kOhm"). The scales, in either
// case: f 1e-15, p 1e-12, n 1e-9, u or the micro sign 1e-6, m 1e-3, k 1e3,
// meg 1e6, g 1e9, t 1e12, mil 25.4e-6. An "e" with no digits after it is a
// unit letter, as in SPICE ("1e" is 1). The value is the double nearest the
// decimal the text means ("100n" is 1e-7 exactly as "1e-7" reads), never a
// product of two rounded numbers. Nullopt for anything else: a digit, sign
// or point after the scale ("4k7", "1k-", "1..2"), no number, a value beyond
// the range of a double.
std::optional<Real> parse_value(std::string_view text);

} // namespace zest
