// Text forms of numbers. Every number that reaches the screen, a result file
// or the echo line goes through one of these. Each form is a pure function
// returning a string; none depends on the locale.
//
// The forms work from the 12 significant decimal digits of a value and round
// half away from zero at the digit they keep; they never write more than 11
// significant digits (later positions print as "0").
//
// Further rules of these forms:
// - The 12 digits are std::to_chars' scientific digits of |x| (correctly
//   rounded from the binary value); all later rounding is done by hand on them.
// - Negative zero is zero: no "-" in the fixed form, a blank in the scientific.
// - A decimal exponent that needs three digits gets three ("1.0E-120").
// - Infinity and NaN are written "Inf", "-Inf", "NaN", right-aligned in the
//   field the form would fill (width; for format_sci at least n + 6).
#pragma once

#include <string>
#include <string_view>

#include "real.h"

namespace zest {

// Blanks in front of text up to width characters; longer text is kept whole.
std::string pad_left(std::string_view text, int width);

// width - 1 blanks then c; c alone for width <= 1.
std::string char_field(char c, int width);

// Decimal digits of n with a leading "-" when negative, padded to width.
std::string format_int(long n, int width);

// Fixed form with `decimals` decimals (capped at 11; a negative count is 0),
// padded to width.
std::string format_fixed(Real x, int width, int decimals);

// Scientific form of min(max(width - 6, 2), 11) significant digits:
// sign (blank or "-"), d1 "." d2..dn "E" sign two exponent digits
// (three when the exponent needs them), padded to width.
std::string format_sci(Real x, int width);

// The same two forms written in place at out, for rows built in one buffer;
// each returns the end of what it wrote. The room they need at out is
// max(width, fixed_room) and max(width, sci_room) characters.
constexpr int fixed_room = 1 + 309 + 1 + 11; // sign, integer digits of 1e308, point, decimals
constexpr int sci_room = 1 + 1 + 1 + 10 + 1 + 1 + 3; // sign, d1, point, 10 digits, E, sign, exponent
char* put_fixed(char* out, Real x, int width, int decimals);
char* put_sci(char* out, Real x, int width);

// A value as the logfile holds it: the 17-character form of format_sci
// whenever that reads back as the same double; otherwise the same layout with
// the fewest significant digits, up to 17, that do ("1.23456789012345E+00").
// Negative zero is logged "-0.0000000000E+00", so that it reads back itself.
std::string format_logged(Real x);

// A frequency scaled into 1 .. 999.999 of one of the six units. Outside the
// table the suffix stays at its end: "mic" with a smaller value, "ghz" with a
// larger one (1e12 Hz is 1000 "ghz"). A frequency of 0 or below, infinite or
// NaN is returned unchanged with " hz".
struct ScaledFrequency {
    Real value;
    std::string_view suffix; // "mic", "mil", " hz", "khz", "mhz" or "ghz"
};
ScaledFrequency unit_scale(Real f);

} // namespace zest
