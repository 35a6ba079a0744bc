#include "forms/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace zest {

namespace {

// The 12 significant digits of a magnitude: digit[0] is d1,
// each a value 0..9, and |x| = d1.d2...d12 x 10^exp. Zero is twelve zeros and
// exp 0. Positions outside 0..11 read as 0.
struct Digits {
    std::array<int, 12> digit{};
    int exp = 0;

    int at(int pos) const {
        return pos >= 0 && pos < 12 ? digit[static_cast<std::size_t>(pos)] : 0;
    }
};

// The largest number of significant digits any form writes.
constexpr int max_kept = 11;

// The 12 digits of |x| for a finite x, read from std::to_chars' scientific
// form with 11 decimals ("d.ddddddddddde+XX"): locale-free, correctly rounded
// from the binary value. Everything after this is done by hand on the digits.
Digits digits_of(Real x) {
    Digits d;
    if (x == 0) return d; // also -0.0
    // 1 digit + "." + 11 digits + "e" + sign + at most 3 exponent digits = 18.
    std::array<char, 32> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                                   std::chars_format::scientific, max_kept);
    if (res.ec != std::errc{}) return d; // cannot happen with this buffer
    d.digit[0] = buf[0] - '0';
    for (std::size_t i = 1; i < 12; ++i) d.digit[i] = buf[i + 1] - '0';
    // buf[13] is 'e', buf[14] the exponent's sign, then two or three digits.
    int e = 0;
    std::from_chars(buf.data() + 15, res.ptr, e);
    d.exp = buf[14] == '-' ? -e : e;
    return d;
}

// Round to k digits, 0 <= k <= 11, half away from zero on
// the digit string: add 1 at digit k when digit k+1 is 5 or more, carry left;
// a carry out of d1 (or rounding up with k = 0) gives "1" and exp + 1. Digits
// after the k-th become 0.
void round_to(Digits& d, int k) {
    const auto uk = static_cast<std::size_t>(k);
    bool carry = d.digit[uk] >= 5;
    for (std::size_t i = uk; i < 12; ++i) d.digit[i] = 0;
    for (std::size_t i = uk; carry && i > 0; --i) {
        if (++d.digit[i - 1] == 10) {
            d.digit[i - 1] = 0;
        } else {
            carry = false;
        }
    }
    if (carry) { // out of d1: every kept digit was 9, now 0
        d.digit[0] = 1;
        ++d.exp;
    }
}

void set_zero(Digits& d) {
    d.digit.fill(0);
}

char digit_char(int v) {
    return static_cast<char>('0' + v);
}

// Inf, -Inf or NaN.
std::string non_finite_text(Real x) {
    if (std::isnan(x)) return "NaN";
    return x < 0 ? "-Inf" : "Inf";
}

} // namespace

std::string pad_left(std::string_view text, int width) {
    std::string out;
    const auto len = static_cast<long>(text.size());
    if (width > len) out.assign(static_cast<std::size_t>(width - len), ' ');
    out.append(text);
    return out;
}

std::string char_field(char c, int width) {
    return pad_left(std::string_view(&c, 1), width);
}

std::string format_int(long n, int width) {
    // A long has at most 19 digits and a sign.
    std::array<char, 24> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), n);
    return pad_left(std::string_view(buf.data(), static_cast<std::size_t>(res.ptr - buf.data())),
                    width);
}

std::string format_fixed(Real x, int width, int decimals) {
    if (!std::isfinite(x)) return pad_left(non_finite_text(x), width);
    // A negative decimals count is taken as 0; above 11 it is capped at 11.
    const int dec = decimals < 0 ? 0 : (decimals > max_kept ? max_kept : decimals);

    Digits d = digits_of(x);
    // Round to the digits that the decimals keep: k = dec + exp + 1 of them,
    // none when k < 0. exp lies in -324..308, so k cannot overflow.
    const int k = dec + d.exp + 1;
    if (k < 0) {
        set_zero(d);
    } else if (x != 0) {
        round_to(d, k > max_kept ? max_kept : k);
    }

    // d1 sits at 10^exp, so digit position i holds 10^(exp - i): the integer
    // digit of 10^p is at exp - p, the j-th decimal at exp + j.
    std::string out;
    if (x < 0) out += '-'; // also when it rounds to zero; -0.0 is not negative
    if (d.exp >= 0) {
        for (int p = d.exp; p >= 0; --p) out += digit_char(d.at(d.exp - p));
    } else {
        out += '0';
    }
    if (dec > 0) {
        out += '.';
        for (int j = 1; j <= dec; ++j) out += digit_char(d.at(d.exp + j));
    }
    return pad_left(out, width);
}

std::string format_sci(Real x, int width) {
    // The width sets the significant digits, n = min(max(width - 6, 2), 11);
    // the text is n + 6 characters (sign, d1, ".", n - 1 digits, "E", sign,
    // 2 digits).
    const int n = width - 6 < 2 ? 2 : (width - 6 > max_kept ? max_kept : width - 6);
    if (!std::isfinite(x)) return pad_left(pad_left(non_finite_text(x), n + 6), width);

    Digits d = digits_of(x);
    if (x != 0) round_to(d, n);

    std::string out;
    out += x < 0 ? '-' : ' '; // -0.0 gets a blank
    out += digit_char(d.digit[0]);
    out += '.';
    for (int i = 1; i < n; ++i) out += digit_char(d.at(i));
    out += 'E';
    out += d.exp < 0 ? '-' : '+';
    // Two exponent digits, three when |exp| >= 100 (never cut).
    const int e = std::abs(d.exp);
    if (e < 10) out += '0';
    out += std::to_string(e);
    return pad_left(out, width);
}

namespace {

// Whether the text of a logged value reads back as exactly x, to the bit.
bool reads_back(std::string_view text, Real x) {
    const std::string_view number = text.substr(text.find_first_not_of(' '));
    Real back = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), back);
    return res.ec == std::errc{} && res.ptr == number.data() + number.size() && back == x &&
           std::signbit(back) == std::signbit(x);
}

// The logged layout with `digits` significant digits, correctly rounded from
// the binary value: sign (blank or "-"), d1 "." d2..dn "E" sign and two or
// three exponent digits.
std::string logged_with_digits(Real x, int digits) {
    std::array<char, 40> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                                   std::chars_format::scientific, digits - 1);
    std::string text(1, x < 0 ? '-' : ' ');
    text.append(buf.data(), res.ptr);
    text[text.find('e')] = 'E';
    return text;
}

} // namespace

std::string format_logged(Real x) {
    // The 17-character form holds 11 digits; a value that needs more (one
    // pasted from a calculation, or one so near the largest double that its
    // rounded form lies beyond it) gets the fewest digits, up to 17, that
    // read back as the value itself.
    constexpr int width = 17;
    constexpr int all_digits = 17; // enough for every double
    // Negative zero keeps its sign here, so that it reads back as itself.
    if (x == 0 && std::signbit(x)) return "-0.0000000000E+00";
    std::string text = format_sci(x, width);
    if (!std::isfinite(x) || reads_back(text, x)) return text;
    for (int digits = max_kept + 1; digits <= all_digits; ++digits) {
        text = logged_with_digits(x, digits);
        if (reads_back(text, x)) break;
    }
    return text;
}

ScaledFrequency unit_scale(Real f) {
    static constexpr std::array<std::string_view, 7> unit_suffix = {"",    "mic", "mil", " hz",
                                                                    "khz", "mhz", "ghz"};
    // Not a frequency: 0 or below, infinite, NaN. Returned unchanged in " hz";
    // the loops below would otherwise stop only at the ends of the table.
    if (!(f > 0) || !std::isfinite(f)) return {f, unit_suffix[3]};
    int k = 3;
    Real v = f;
    // The loops stop at the ends of the table: a frequency below
    // the micro range stays in "mic" with a value below 0.999999, one of
    // 999.999 GHz or more stays in "ghz" with a value of 999.999 or more.
    while (v < 0.999999 && k > 1) {
        v = v * 1000;
        --k;
    }
    while (v >= 999.999 && k < 6) {
        v = v * 0.001;
        ++k;
    }
    return {v, unit_suffix[static_cast<std::size_t>(k)]};
}

} // namespace zest
