#include "forms/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace zest {

namespace {

// 10^0 .. 10^12, exact in 64 bits.
constexpr std::array<std::uint64_t, 13> powers_of_ten = {
    1ULL,           10ULL,           100ULL,           1000ULL,         10000ULL,
    100000ULL,      1000000ULL,      10000000ULL,      100000000ULL,    1000000000ULL,
    10000000000ULL, 100000000000ULL, 1000000000000ULL};

// The 12 significant digits of a magnitude as one integer: |x| is
// digits x 10^(exp - 11), digits in [10^11, 10^12). Zero is digits 0 and
// exp 0.
struct Twelve {
    std::uint64_t digits = 0;
    int exp = 0;
};

// The largest number of significant digits any form writes.
constexpr int max_kept = 11;

// The value of the decimal digits from..end (characters '0' to '9') and
// `more` zeros after them.
std::uint64_t decimal_value(const char* from, const char* end, int more) {
    std::uint64_t v = 0;
    for (; from != end; ++from) v = v * 10 + static_cast<std::uint64_t>(*from - '0');
    return v * powers_of_ten[static_cast<std::size_t>(more)];
}

// The exponent of a scientific form, from its sign ('+' or '-') on.
int exponent_at(const char* sign, const char* end) {
    int e = 0;
    std::from_chars(sign + 1, end, e);
    return *sign == '-' ? -e : e;
}

// The 12 digits of |x| for a finite x, read from std::to_chars' scientific
// form with 11 decimals ("d.ddddddddddde+XX"): locale-free, correctly rounded
// from the binary value. Everything after this is done by hand on the digits.
Twelve exact_twelve_of(Real x) {
    if (x == 0) return {}; // also -0.0
    // 1 digit + "." + 11 digits + "e" + sign + at most 3 exponent digits = 18.
    std::array<char, 32> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                                   std::chars_format::scientific, max_kept);
    if (res.ec != std::errc{}) return {}; // cannot happen with this buffer
    // buf[13] is 'e', buf[14] the exponent's sign, then two or three digits.
    return {decimal_value(buf.data(), buf.data() + 1, 0) * powers_of_ten[11] +
                decimal_value(buf.data() + 2, buf.data() + 13, 0),
            exponent_at(buf.data() + 14, res.ptr)};
}

// The 12 digits of a positive normal a below about 10^12 (and from about
// 10^-16), exactly, in integers: a is m * 2^b with m an integer of 53 bits,
// so a * 10^k is m * 5^k * 2^(b + k), and for 0 <= k <= 27 the product m * 5^k
// (below 2^116) is an exact 128-bit integer, whose whole part and remainder
// after the binary point a shift gives. The table's values (frequencies,
// gains, phases, delays) are almost all of this range. False where the
// remainder is exactly one half (rounded as the exact form rounds it) or a
// is outside the range.
bool integer_twelve_of(Real a, Twelve& t) {
    __extension__ using Wide = unsigned __int128;
    static constexpr std::array<std::uint64_t, 28> fives = [] {
        std::array<std::uint64_t, 28> f{};
        f[0] = 1;
        for (std::size_t k = 1; k < f.size(); ++k) f[k] = f[k - 1] * 5;
        return f;
    }();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    // floor((biased - 1023) * log10(2)): the decimal exponent or one less.
    int e10 = ((biased - 1023) * 78913) >> 18;
    if (e10 < -16 || e10 > 11) return false;
    // a * 10^(11 - e10) in [10^11, 10^13): the whole part and what the shift
    // drops, for the power k.
    int k = 11 - e10;
    const auto scaled = [m, biased](int power, Wide& whole, Wide& rest, int& dropped) {
        const Wide p = Wide{m} * fives[static_cast<std::size_t>(power)];
        const int shift = biased - 1075 + power; // a * 10^power = p * 2^shift
        dropped = shift < 0 ? -shift : 0;
        whole = shift < 0 ? p >> dropped : p << shift;
        rest = shift < 0 ? p - (whole << dropped) : 0;
    };
    Wide whole = 0;
    Wide rest = 0;
    int dropped = 0;
    scaled(k, whole, rest, dropped);
    if (whole >= powers_of_ten[12]) {
        if (k == 0) return false;
        ++e10;
        scaled(--k, whole, rest, dropped);
    }
    if (dropped > 0) {
        const Wide half = Wide{1} << (dropped - 1);
        if (rest == half) return false;
        if (rest > half) ++whole;
    }
    t.digits = static_cast<std::uint64_t>(whole);
    t.exp = e10;
    if (t.digits == powers_of_ten[12]) { // rounded up to the next power of ten
        t.digits = powers_of_ten[11];
        ++t.exp;
    }
    return true;
}

// The 12 digits of |x| for a finite x.
Twelve twelve_of(Real x) {
    const Real a = std::fabs(x);
    if (a == 0 || a < std::numeric_limits<Real>::min()) return exact_twelve_of(x);
    if (Twelve t; integer_twelve_of(a, t)) return t;
    // The same 12 digits from the shortest form that reads back as x
    // (std::to_chars without a precision, several times quicker than the
    // exact form). For a normal double its rounding interval is less than
    // 2^-53 of x wide, far inside the spacing of 12-digit decimals, so a
    // shortest form of 12 digits or fewer is the correctly rounded 12 digits
    // itself; a longer one rounds to them, except when it is exactly half way
    // between two 12-digit decimals (13 digits ending in 5): only then is the
    // exact form asked for (and for subnormal values above, whose interval is
    // wider).
    // At most 17 digits, ".", "e", sign and 3 exponent digits: 23.
    std::array<char, 32> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a,
                                   std::chars_format::scientific);
    if (res.ec != std::errc{}) return exact_twelve_of(x); // cannot happen
    // "d", or "d.ddd", then "e", the exponent's sign and its digits: the
    // digits without the point, at most 17.
    std::array<char, 17> m{};
    int count = 0;
    const char* p = buf.data();
    for (; *p != 'e'; ++p)
        if (*p != '.') m[static_cast<std::size_t>(count++)] = *p;
    if (count == 13 && m[12] == '5') return exact_twelve_of(x);
    const int kept = count < 12 ? count : 12;
    Twelve t{decimal_value(m.data(), m.data() + kept, 12 - kept), exponent_at(p + 1, res.ptr)};
    // A longer form has no trailing zero, so a 13th digit of 5 with more
    // after it lies above the half way.
    if (count > 12 && m[12] >= '5' && ++t.digits == powers_of_ten[12]) {
        // 999999999999|5.. becomes 1 at the next power of ten
        t.digits = powers_of_ten[11];
        ++t.exp;
    }
    return t;
}

// The first k digits of t (0 <= k <= 11) rounded half away from zero, as one
// integer of `count` digits whose first stands at 10^exp: up by one when the
// first digit dropped is 5 or more, that is when what is dropped is at least
// half a unit of the last digit kept. A carry out of the k digits gives
// 10^(k-1) at the next exponent; rounding up with k = 0 gives the one digit
// 1 there. Zero is no digit (count 0) when k is 0.
struct Kept {
    std::uint64_t digits = 0;
    int count = 0;
    int exp = 0;
};
Kept rounded(Twelve t, int k) {
    const std::uint64_t unit = powers_of_ten[static_cast<std::size_t>(12 - k)];
    Kept kept{t.digits / unit, k, t.exp};
    if (t.digits - kept.digits * unit >= unit / 2 &&
        ++kept.digits == powers_of_ten[static_cast<std::size_t>(k)]) {
        kept.digits = k == 0 ? 1 : powers_of_ten[static_cast<std::size_t>(k - 1)];
        kept.count = k == 0 ? 1 : k;
        ++kept.exp;
    }
    return kept;
}

// The two decimal digits of v, 0 <= v <= 99.
const char* pair_of(std::uint64_t v) {
    static constexpr char pairs[] = "00010203040506070809"
                                    "10111213141516171819"
                                    "20212223242526272829"
                                    "30313233343536373839"
                                    "40414243444546474849"
                                    "50515253545556575859"
                                    "60616263646566676869"
                                    "70717273747576777879"
                                    "80818283848586878889"
                                    "90919293949596979899";
    return pairs + 2 * v;
}

// The last `count` decimal digits of v written before `end`, two at a time
// from the last; returns what is left of v before them.
std::uint64_t put_digits(char* end, std::uint64_t v, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, pair_of(v % 100), 2);
        v /= 100;
    }
    if (count == 1) {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return v;
}

char digit_char(int v) {
    return static_cast<char>('0' + v);
}

// Inf, -Inf or NaN.
std::string_view non_finite_text(Real x) {
    if (std::isnan(x)) return "NaN";
    return x < 0 ? "-Inf" : "Inf";
}

// text, with blanks in front of it up to width characters, at out; returns
// the end.
char* put_padded(char* out, std::string_view text, int width) {
    const auto len = static_cast<long>(text.size());
    if (width > len) {
        std::memset(out, ' ', static_cast<std::size_t>(width - len));
        out += width - len;
    }
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// A form written by put into a string: on the stack when it fits, so that a
// short form allocates no more than the string it returns.
template <typename Put> std::string form_string(int width, int room, Put put) {
    std::array<char, 352> buf;
    if (width <= room && room <= static_cast<int>(buf.size()))
        return std::string(buf.data(), put(buf.data()));
    std::string out(static_cast<std::size_t>(width > room ? width : room), ' ');
    out.resize(static_cast<std::size_t>(put(out.data()) - out.data()));
    return out;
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

char* put_fixed(char* out, Real x, int width, int decimals) {
    if (!std::isfinite(x)) return put_padded(out, non_finite_text(x), width);
    // A negative decimals count is taken as 0; above 11 it is capped at 11.
    const int dec = decimals < 0 ? 0 : (decimals > max_kept ? max_kept : decimals);

    // Round to the digits that the decimals keep: k = dec + exp + 1 of them
    // (at most 11), none when k < 0. exp lies in -324..308, so k cannot
    // overflow.
    const Twelve t = twelve_of(x);
    const int k = dec + t.exp + 1;
    const Kept kept = k < 0 ? Kept{0, 0, t.exp} : rounded(t, k > max_kept ? max_kept : k);
    std::array<char, max_kept> digit;
    put_digits(digit.data() + kept.count, kept.digits, kept.count);
    // d1 sits at 10^exp, so digit position i holds 10^(exp - i): the integer
    // digit of 10^p is at exp - p, the j-th decimal at exp + j. Positions
    // outside the digits kept are 0.
    const auto at = [&digit, &kept](int pos) {
        return pos >= 0 && pos < kept.count ? digit[static_cast<std::size_t>(pos)] : '0';
    };
    const int exp = kept.exp;
    const int len = (x < 0 ? 1 : 0) + (exp >= 0 ? exp + 1 : 1) + (dec > 0 ? dec + 1 : 0);
    if (width > len) {
        std::memset(out, ' ', static_cast<std::size_t>(width - len));
        out += width - len;
    }
    if (x < 0) *out++ = '-'; // also when it rounds to zero; -0.0 is not negative
    if (exp >= 0) {
        for (int p = exp; p >= 0; --p) *out++ = at(exp - p);
    } else {
        *out++ = '0';
    }
    if (dec > 0) {
        *out++ = '.';
        for (int j = 1; j <= dec; ++j) *out++ = at(exp + j);
    }
    return out;
}

std::string format_fixed(Real x, int width, int decimals) {
    return form_string(width, fixed_room,
                       [&](char* out) { return put_fixed(out, x, width, decimals); });
}

char* put_sci(char* out, Real x, int width) {
    // The width sets the significant digits, n = min(max(width - 6, 2), 11);
    // the text is n + 6 characters (sign, d1, ".", n - 1 digits, "E", sign,
    // 2 digits).
    const int n = width - 6 < 2 ? 2 : (width - 6 > max_kept ? max_kept : width - 6);
    if (!std::isfinite(x)) {
        // Right-aligned in the n + 6 characters, then padded to width.
        if (width > n + 6) {
            std::memset(out, ' ', static_cast<std::size_t>(width - (n + 6)));
            out += width - (n + 6);
        }
        return put_padded(out, non_finite_text(x), n + 6);
    }

    const Kept kept = rounded(twelve_of(x), n);
    const int exp = kept.exp;

    // Two exponent digits, three when |exp| >= 100 (never cut).
    const int e = std::abs(exp);
    const int len = n + 6 + (e >= 100 ? 1 : 0);
    if (width > len) {
        std::memset(out, ' ', static_cast<std::size_t>(width - len));
        out += width - len;
    }
    *out++ = x < 0 ? '-' : ' '; // -0.0 gets a blank
    // d1, ".", d2..dn: the digits after the point first, from the last.
    out[0] = digit_char(static_cast<int>(put_digits(out + n + 1, kept.digits, n - 1)));
    out[1] = '.';
    out += n + 1;
    *out++ = 'E';
    *out++ = exp < 0 ? '-' : '+';
    if (e >= 100) *out++ = digit_char(e / 100);
    std::memcpy(out, pair_of(static_cast<std::uint64_t>(e % 100)), 2);
    return out + 2;
}

std::string format_sci(Real x, int width) {
    return form_string(width, sci_room, [&](char* out) { return put_sci(out, x, width); });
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
