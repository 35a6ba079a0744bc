#include "forms/value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace zest {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A decimal number at the start of a text, as its digits and a power of ten:
// "-4.70e3" is negative, digits "470", exponent 1.
struct Decimal {
    bool negative = false;
    std::string digits;        // the integer and fraction digits, the point taken out
    std::int64_t exponent = 0; // the value is digits x 10^exponent
    std::size_t end = 0;       // the length of the number in the text
};

// The number at the start of `text`: an optional sign, digits with at most
// one point, at least one digit, then an exponent when digits follow its "e"
// (and its sign). Nullopt when the text does not begin with one.
std::optional<Decimal> scan_decimal(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    for (; i < text.size() && is_digit(text[i]); ++i) d.digits += text[i];
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && is_digit(text[i]); ++i) {
            d.digits += text[i];
            --d.exponent;
        }
    if (d.digits.empty()) return std::nullopt;
    d.end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        const bool minus = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            // Held below 1e12: a line is at most 16 MiB, so no count of
            // digits moves a larger power of ten back into the range of a
            // double, and the sum with the fraction's count cannot overflow.
            std::int64_t e = 0;
            for (; j < text.size() && is_digit(text[j]); ++j)
                if (e < 1'000'000'000'000) e = e * 10 + (text[j] - '0');
            d.exponent += minus ? -e : e;
            d.end = j;
        }
    }
    return d;
}

// The digits multiplied by a small factor, by hand, so that no rounding
// enters before the one conversion.
std::string times(const std::string& digits, int factor) {
    std::string product(digits.size(), '0');
    int carry = 0;
    for (std::size_t k = digits.size(); k-- > 0;) {
        const int v = (digits[k] - '0') * factor + carry;
        product[k] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    for (; carry > 0; carry /= 10) product.insert(product.begin(), static_cast<char>('0' + carry % 10));
    return product;
}

// The double nearest the decimal, converted once; nullopt beyond the range
// of a double.
std::optional<Real> nearest(Decimal d) {
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) return d.negative ? -0.0 : 0.0;
    const auto last = d.digits.find_last_not_of('0');
    d.exponent += static_cast<std::int64_t>(d.digits.size() - 1 - last);
    const std::string text = (d.negative ? "-" : "") + d.digits.substr(first, last - first + 1) +
                             "e" + std::to_string(d.exponent);
    Real value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// SPICE's scales: the text (lower case), its power of ten and a factor of
// the digits (mil is 254e-7). Longer names before the letter they start with.
struct Scale {
    std::string_view name;
    int exponent;
    int factor;
};
constexpr std::array<Scale, 12> scales{{
    {"meg", 6, 1},
    {"mil", -7, 254},
    {"f", -15, 1},
    {"p", -12, 1},
    {"n", -9, 1},
    {"u", -6, 1},
    {"\xC2\xB5", -6, 1}, // the micro sign, U+00B5, in UTF-8
    {"\xCE\xBC", -6, 1}, // the Greek small mu, U+03BC, which keyboards also give
    {"m", -3, 1},
    {"k", 3, 1},
    {"g", 9, 1},
    {"t", 12, 1},
}};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (lower(text[k]) != prefix[k]) return false;
    return true;
}

} // namespace

std::optional<std::int16_t> parse_int(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !is_digit(digits.front())) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    std::int16_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

std::optional<Real> parse_real(std::string_view text) {
    const auto d = scan_decimal(text);
    if (!d || d->end != text.size()) return std::nullopt;
    return nearest(*d);
}

std::optional<Real> parse_value(std::string_view text) {
    auto d = scan_decimal(text);
    if (!d) return std::nullopt;
    std::string_view rest = text.substr(d->end);
    for (const Scale& s : scales) {
        if (!starts_with_ignoring_case(rest, s.name)) continue;
        rest.remove_prefix(s.name.size());
        d->exponent += s.exponent;
        if (s.factor != 1) d->digits = times(d->digits, s.factor);
        break;
    }
    for (const char c : rest)
        if (!is_letter(c)) return std::nullopt;
    return nearest(*d);
}

} // namespace zest
