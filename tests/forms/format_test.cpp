// The number and text forms, pinned down by tables of exact
// expected strings: every documented example, every width the program uses,
// zero and negative zero, rounding carries, halves, three-digit
// exponents, NaN and infinity.
#include "forms/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace zest {
namespace {

// Two kinds of check pin the forms down. Hand-written rows run through small helpers that compare
// the whole text, blanks included. Larger sets of generated values are compared with reference_sci
// and reference_fixed, which work the same rule out digit by digit from std::to_chars. The
// generators have fixed seeds, so a failing value comes back on the next run. The tests share only
// constants and stateless helpers, so their order does not matter.
constexpr Real inf = std::numeric_limits<Real>::infinity();
// NaN is unequal even to itself, so a test can compare the text made from it but must use
// std::isnan for the value.
constexpr Real nan = std::numeric_limits<Real>::quiet_NaN();

// The value of a row as exact text, for the failure message.
std::string show(Real x) {
    // 17 significant digits are enough to tell two different doubles apart, so the message
    // identifies the exact input: 0.1 shows as 0.10000000000000001.
    std::ostringstream s;
    s << std::setprecision(17) << x;
    return s.str();
}

struct SciRow {
    Real x;
    int width;
    const char* expected;
};

// EXPECT lets the remaining rows run after a mismatch. The failing source line is the same for all
// rows, so the message has to carry the value and the width.
void check_sci(const std::vector<SciRow>& rows) {
    for (const SciRow& r : rows) {
        EXPECT_EQ(format_sci(r.x, r.width), r.expected)
            << "format_sci(" << show(r.x) << ", " << r.width << ")";
    }
}

// Width and decimals may lie outside the useful range, even below zero; some tables do this on
// purpose to pin down the limits.
struct FixedRow {
    Real x;
    int width;
    int decimals;
    const char* expected;
};

void check_fixed(const std::vector<FixedRow>& rows) {
    for (const FixedRow& r : rows) {
        EXPECT_EQ(format_fixed(r.x, r.width, r.decimals), r.expected)
            << "format_fixed(" << show(r.x) << ", " << r.width << ", " << r.decimals << ")";
    }
}

// ---------------------------------------------------------------- pad_left

TEST(PadLeft, blanks_in_front_up_to_width_and_never_cuts) {
    // Width is a minimum, not a limit: the nine characters of 12345.600 stay whole in a field of
    // 8. Zero and negative widths add nothing.
    struct Row {
        const char* text;
        int width;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"abc", 5, "  abc"},
        {"abc", 4, " abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "abc"},
        {"abc", 0, "abc"},
        {"abc", -4, "abc"},
        {"", 3, "   "},
        {"", 0, ""},
        {"", -1, ""},
        {" hz", 3, " hz"},
        {"x", 1, "x"},
        {"x", 2, " x"},
        {"12345.600", 8, "12345.600"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(pad_left(r.text, r.width), r.expected)
            << "pad_left(\"" << r.text << "\", " << r.width << ")";
    }
}

// -------------------------------------------------------------- char_field

TEST(CharField, width_minus_one_blanks_then_the_character) {
    // The character itself is written at any width, so widths of 1 and below all give a single
    // character.
    struct Row {
        char c;
        int width;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {'|', 14, "             |"}, // 13 blanks
        {' ', 0, " "},
        {' ', -3, " "},
        {'|', 1, "|"},
        {'|', 0, "|"},
        {'*', 2, " *"},
        {'E', 5, "    E"},
        {'+', 3, "  +"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(char_field(r.c, r.width), r.expected)
            << "char_field('" << r.c << "', " << r.width << ")";
    }
    // Checks the length by number, since 13 blanks in a literal are easily miscounted.
    EXPECT_EQ(char_field('|', 14).size(), 14u);
}

// -------------------------------------------------------------- format_int

TEST(FormatInt, digits_with_minus_padded_to_width) {
    // The LONG_MAX and LONG_MIN rows expect a 64-bit long. LONG_MIN has no positive counterpart in
    // a long, so code that negates first and then writes digits would overflow there. Its text has
    // 20 characters, hence one blank at width 21.
    struct Row {
        long n;
        int width;
        const char* expected;
    };
    const std::vector<Row> rows = {
        // Examples of the table of widths.
        {-200, 5, " -200"},  // plot phase scale label
        {1, 2, " 1"},        // VIEW innode
        {2, 4, "   2"},      // VIEW outnode, highnode
        {80, 5, "   80"},    // VIEW width
        {2, 0, "2"},         // dump highnode
        {0, 5, "    0"},     // dump row, column
        {1, 3, "  1"},       // dump line record index
        {3, 9, "        3"}, // dump line nodes
        {80, 0, "80"},       // MODIFY echo
        {2, 3, "  2"},       // element echo node
        // The documented edge cases.
        {12345, 3, "12345"},
        // Others.
        {0, 0, "0"},
        {0, 1, "0"},
        {-1, 0, "-1"},
        {-1, 2, "-1"},
        {-1, 3, " -1"},
        {-5, -2, "-5"},
        {200, 5, "  200"},
        {-20, 5, "  -20"},
        {20, 2, "20"},
        {32767, 5, "32767"},
        {-32768, 5, "-32768"},
        {-32768, 8, "  -32768"},
        {LONG_MAX, 0, "9223372036854775807"},
        {LONG_MIN, 0, "-9223372036854775808"},
        {LONG_MIN, 21, " -9223372036854775808"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(format_int(r.n, r.width), r.expected)
            << "format_int(" << r.n << ", " << r.width << ")";
    }
}

// -------------------------------------------------------------- format_sci

TEST(FormatSci, examples_of_the_table_of_widths) {
    // With n significant digits and a two-digit exponent the text has n + 6 characters: sign
    // column, point, E, exponent sign and two exponent digits besides the n. Width 14 therefore
    // gives 8 digits and is filled exactly, while width 3 still gives the shortest form, 8
    // characters with 2 digits.
    check_sci({
        {1234.5678, 14, " 1.2345678E+03"}, // print row frequency, gain
        {-90, 8, "-9.0E+01"},              // print row dB, phase
        {1234.5678, 10, " 1.235E+03"},     // print row delay, period
        {100, 8, " 1.0E+02"},              // VIEW fmin etc.
        {-50, 6, "-5.0E+01"},              // VIEW ymax, ymin in dB
        {0, 14, " 0.0000000E+00"},         // dump matrix entries
        {0.02, 12, " 2.00000E-02"},        // dump line admittance
        {1e6, 16, " 1.000000000E+06"},     // dump quarter-wave frequency
        {1e5, 17, " 1.0000000000E+05"},    // MODIFY echo
        {4700, 3, " 4.7E+03"},             // element echo
        {1234, 3, " 1.2E+03"},             // element echo
    });
}

TEST(FormatSci, zero_carry_small_negative_and_one_value_at_each_width) {
    // At width 8 two digits are kept. For 9.96 the dropped 6 turns 9.9 into 10, written as 1.0
    // with the exponent one higher; for 0.00123 the dropped 3 changes nothing.
    check_sci({
        {0, 8, " 0.0E+00"},
        {9.96, 8, " 1.0E+01"},
        {-0.00123, 8, "-1.2E-03"},
        {1234.5678, 8, " 1.2E+03"},
        {1234.5678, 10, " 1.235E+03"},
        {1234.5678, 12, " 1.23457E+03"},
        {1234.5678, 14, " 1.2345678E+03"},
        {1234.5678, 16, " 1.234567800E+03"},
        {1234.5678, 17, " 1.2345678000E+03"},
    });
}

TEST(FormatSci, digits_follow_width_minus_six_between_2_and_11) {
    // The digit count is width - 6 held between 2 and 11. Width 9 keeps three digits, 1.23; widths
    // up to 8 all keep two. From 17 on the digits stop growing and blanks are added instead: width
    // 18 has one padding blank and then the blank of the sign column.
    check_sci({
        {1234.5678, -10, " 1.2E+03"},
        {1234.5678, 0, " 1.2E+03"},
        {1234.5678, 1, " 1.2E+03"},
        {1234.5678, 3, " 1.2E+03"},
        {1234.5678, 6, " 1.2E+03"},
        {1234.5678, 7, " 1.2E+03"},
        {1234.5678, 9, " 1.23E+03"},
        {1234.5678, 11, " 1.2346E+03"},
        {1234.5678, 13, " 1.234568E+03"},
        {1234.5678, 15, " 1.23456780E+03"},
        {1234.5678, 18, "  1.2345678000E+03"},
        {1234.5678, 20, "    1.2345678000E+03"},
        {-1234.5678, 3, "-1.2E+03"},
        {-1234.5678, 17, "-1.2345678000E+03"},
        {-1234.5678, 19, "  -1.2345678000E+03"},
    });
}

TEST(FormatSci, zero_and_negative_zero_have_a_blank_sign) {
    // Negative zero compares equal to zero, so a sign taken from x < 0 is blank for both. Taking
    // it from the sign bit, as printf does, would put a minus here.
    check_sci({
        {0.0, 3, " 0.0E+00"},
        {0.0, 8, " 0.0E+00"},
        {0.0, 10, " 0.000E+00"},
        {0.0, 12, " 0.00000E+00"},
        {0.0, 14, " 0.0000000E+00"},
        {0.0, 16, " 0.000000000E+00"},
        {0.0, 17, " 0.0000000000E+00"},
        {-0.0, 3, " 0.0E+00"},
        {-0.0, 8, " 0.0E+00"},
        {-0.0, 10, " 0.000E+00"},
        {-0.0, 14, " 0.0000000E+00"},
        {-0.0, 17, " 0.0000000000E+00"},
    });
}

TEST(FormatSci, sign_and_exponent_sign) {
    check_sci({
        {1, 8, " 1.0E+00"},
        {-1, 8, "-1.0E+00"},
        {0.1, 8, " 1.0E-01"},
        {-0.1, 8, "-1.0E-01"},
        {-3.3, 3, "-3.3E+00"},
        {3.3, 3, " 3.3E+00"},
        {10, 8, " 1.0E+01"},
        {1e-9, 8, " 1.0E-09"},
        {1e-10, 8, " 1.0E-10"},
        {1e38, 8, " 1.0E+38"},
        {1e-38, 8, " 1.0E-38"},
        {-2.5e-7, 10, "-2.500E-07"},
        {6.2831853072, 17, " 6.2831853072E+00"},
        {1.0 / 3.0, 17, " 3.3333333333E-01"},
        {2.0 / 3.0, 17, " 6.6666666667E-01"},
    });
}

TEST(FormatSci, rounding_carries_raise_the_exponent) {
    // A carry can arise in either of two roundings. 9.9999999999995 already becomes 10 when cut to
    // 12 digits; 0.999999999995 has exactly 12 digits and carries only when its last 5 is rounded
    // away for 11. In both cases the digits become 1 followed by zeros and the exponent rises by
    // one.
    check_sci({
        {9.96, 8, " 1.0E+01"},
        {-9.96, 8, "-1.0E+01"},
        {9.95, 8, " 1.0E+01"}, // 12 digits 9.95000000000; printf would give 9.9
        {9.94, 8, " 9.9E+00"},
        {99999, 8, " 1.0E+05"},
        {0.000999999, 8, " 1.0E-03"},
        {999.95, 10, " 1.000E+03"},
        {999.94, 10, " 9.999E+02"},
        {9.9999999999995, 17, " 1.0000000000E+01"},
        {9.9999999999995, 8, " 1.0E+01"},
        {-9.9999999999995, 14, "-1.0000000E+01"},
        {0.999999999995, 17, " 1.0000000000E+00"}, // printf would give 9.9999999999E-01
        {99999.9999995, 17, " 1.0000000000E+05"},
        {9.99e99, 8, " 1.0E+100"},  // the carry reaches a three-digit exponent
        {9.99e-100, 8, " 1.0E-99"}, // and leaves one
        // Beyond the range of the scaled digits (below 1e-16, above 1e38):
        // the carry of the 12 digits themselves, then of the rounding to n.
        {9.9999999999995e-20, 17, " 1.0000000000E-19"},
        {9.9999999999995e-20, 8, " 1.0E-19"},
        {-9.9999999999995e+40, 14, "-1.0000000E+41"},
        {4.99999999999996e-18, 14, " 5.0000000E-18"},
        {9.99999999994e-20, 17, " 9.9999999999E-20"},
    });
}

TEST(FormatSci, a_carry_through_all_twelve_digits_of_a_value_far_from_one) {
    // Outside 1e-16 .. 1e38 the 12 digits come from the shortest form that
    // reads back: 4.9999999999999996e-18 carries into 5.00000000000e-18.
    // It is what DISPLAY MATRICES shows for `R 1 0 3e17` and `R 1 0 6e17`.
    const Real conductance = 1 / 3e17 + 1 / 6e17;
    // The last row stops the carry: 9.9999999999449 becomes 9.99999999994 at 12 digits, and the
    // final 4 is then dropped. A little more, as in the rows above it, and all digits roll over to
    // 1 with a higher exponent.
    check_sci({
        {conductance, 14, " 5.0000000E-18"},
        {conductance, 17, " 5.0000000000E-18"},
        {-conductance, 8, "-5.0E-18"},
        {9.9999999999999e40, 17, " 1.0000000000E+41"},
        {9.9999999999999e-41, 14, " 1.0000000E-40"},
        {9.9999999999449e-41, 17, " 9.9999999999E-41"}, // no carry below the half
    });
}

TEST(FormatSci, halves_round_away_from_zero_on_the_12_digit_string) {
    // The order of the two roundings shows in the result. Rounding to 12 digits first absorbs the
    // binary error, so 1.45, stored slightly low, is a true half again and goes up. It also lifts
    // 1.00000000004999 to 1.00000000005 and then to 1.0000000001, where a single rounding to 11
    // digits would give 1.0000000000.
    check_sci({
        {1.25, 8, " 1.3E+00"}, // exact half; printf's ties-to-even gives 1.2
        {-1.25, 8, "-1.3E+00"},
        {0.125, 8, " 1.3E-01"},
        {1.35, 8, " 1.4E+00"},
        {1.45, 8, " 1.5E+00"}, // binary value just below the half
        {-1.45, 8, "-1.5E+00"},
        {4750, 3, " 4.8E+03"},
        {4650, 3, " 4.7E+03"},
        {4749, 3, " 4.7E+03"},
        {-4750, 3, "-4.8E+03"},
        {12345, 10, " 1.235E+04"},
        {1.23456789015, 17, " 1.2345678902E+00"}, // printf would give ...8901
        {1.23456789014, 17, " 1.2345678901E+00"},
        // 12 digits 1.00000000005 first, then half away: ...0001.
        {1.00000000004999, 17, " 1.0000000001E+00"},
        {1.000000000044, 17, " 1.0000000000E+00"},
    });
}

TEST(FormatSci, later_digits_than_the_11th_are_dropped) {
    check_sci({
        {1.23456789012345, 17, " 1.2345678901E+00"},
        {1.23456789016, 17, " 1.2345678902E+00"},
        {123456789012.0, 17, " 1.2345678901E+11"},
        {123456789012.0, 30, "              1.2345678901E+11"},
    });
}

// The scientific form as its rule states it, from the correctly rounded 12
// digits of the binary value (std::to_chars with 11 decimals), rounded half
// away from zero to n digits: the reference for the forms' faster way to the
// same digits.
std::string reference_sci(Real x, int width) {
    // The upper limit of 11 also keeps d[n] below inside the 12 digits: the digit that decides the
    // rounding always exists.
    const int n = std::clamp(width - 6, 2, 11);
    char buf[40];
    // The text has a fixed layout: digit at 0, point at 1, decimals at 2 to 12, the letter e at
    // 13, exponent sign at 14, exponent digits from 15. The indexes below rely on it, so x must be
    // finite; the words for infinity and NaN would be read as digits.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 11);
    std::vector<int> d;
    d.push_back(buf[0] - '0');
    for (int i = 2; i < 13; ++i) d.push_back(buf[i] - '0');
    int e = 0;
    std::from_chars(buf + 15, res.ptr, e);
    // std::from_chars accepts no plus sign, so the exponent is parsed from behind its sign and the
    // sign applied here.
    if (buf[14] == '-') e = -e;
    if (x == 0) e = 0;
    // Half away from zero needs only the first dropped digit: 5 or more goes up, whatever follows
    // it. The sign plays no part because the digits come from the absolute value.
    bool carry = d[static_cast<std::size_t>(n)] >= 5 && x != 0;
    d.resize(static_cast<std::size_t>(n));
    // Adds one to the last kept digit and moves left as long as a digit reaches 10. For 9.96 at
    // width 8 the kept digits 9, 9 become 0, 0 with the carry still set.
    for (int i = n - 1; carry && i >= 0; --i) {
        carry = ++d[static_cast<std::size_t>(i)] == 10;
        if (carry) d[static_cast<std::size_t>(i)] = 0;
    }
    // A carry left over means that all kept digits were 9 and are now 0. Setting the first to 1
    // and raising the exponent keeps the count of digits: 9.9 turns into 1.0E+01, not 10.0E+00.
    if (carry) {
        d[0] = 1;
        ++e;
    }
    std::string out(1, x < 0 ? '-' : ' ');
    out += static_cast<char>('0' + d[0]);
    out += '.';
    for (int i = 1; i < n; ++i) out += static_cast<char>('0' + d[static_cast<std::size_t>(i)]);
    out += e < 0 ? "E-" : "E+";
    // The exponent has at least two digits, so 3 is written 03, but a third digit is never cut:
    // 120 stays 120 and makes the text one character longer.
    const std::string digits = std::to_string(std::abs(e));
    out += (digits.size() < 2 ? "0" : "") + digits;
    // The blank count is held at zero because a three-digit exponent can exceed the field: 1e-120
    // at width 14 has 15 characters, and a negative count cast to size_t would be huge.
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(out.size()))), ' ') + out;
}

TEST(FormatSci, digits_are_those_of_the_correctly_rounded_12_digit_form) {
    std::mt19937_64 rng(20261220);
    std::vector<Real> values = {std::numeric_limits<Real>::max(), std::numeric_limits<Real>::min(),
                                std::numeric_limits<Real>::denorm_min(), 1e-310, 0.1, 0.5,
                                123456789012.5, 999999999999.5, 9.999999999995, 1e22, 1e23,
                                // the edges of the range worked out in integers
                                1e-16, 9.99999999999e-17, 1.00000000000049e-16, 999999999999.4,
                                999999999999.6, 1e12, 1234567890.125, 0x1p-53, 0x1p40};
    // Any bit pattern of a finite double.
    for (int i = 0; i < 100000; ++i) {
        // Random bits spread the exponents evenly over the whole range, subnormals included, which
        // random decimals would hardly reach. Patterns that decode to infinity or NaN are left
        // out, since reference_sci cannot take them.
        const std::uint64_t bits = rng();
        Real x = 0;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x)) values.push_back(x);
    }
    // Decimals of 11 to 14 digits, among them the half-way points between two
    // 12-digit decimals, near which the binary value lies on either side.
    for (int i = 0; i < 100000; ++i) {
        const int digits = 11 + static_cast<int>(rng() % 4);
        // The first digit is 1 to 9, so the text really has the chosen number of significant
        // digits. A final 5 in a 13-digit text lies halfway between two 12-digit decimals; in a
        // 12-digit text it is the half of the second rounding, to 11 digits.
        std::string text = std::to_string(1 + rng() % 9);
        for (int k = 1; k < digits; ++k) text += static_cast<char>('0' + rng() % 10);
        if (i % 2 == 0) text.back() = '5';
        // Most often in the range of the table's values, else anywhere.
        const int exponent = i % 4 == 3 ? static_cast<int>(rng() % 600) - 300
                                        : static_cast<int>(rng() % 60) - 20;
        text += "e" + std::to_string(exponent);
        // The start value matters: the largest exponents put a 14-digit text beyond the range of a
        // double, for instance 5e312. std::from_chars then leaves x as it is, and the value tested
        // is 0.
        Real x = 0;
        std::from_chars(text.data(), text.data() + text.size(), x);
        values.push_back(i % 3 == 0 ? -x : x);
    }
    // Values of the range the table writes, of every size of significand.
    for (int i = 0; i < 100000; ++i) {
        // The top 53 bits give a fraction from 0 up to 1, moved to 0.5 up to 1.5. With powers of
        // two from -60 to 129 the values run from about 4e-19 to 1e39, so they cross both 1e-16
        // and 1e38.
        const Real mantissa = std::ldexp(static_cast<Real>(rng() >> 11), -53) + 0.5;
        values.push_back(std::ldexp(mantissa, static_cast<int>(rng() % 190) - 60));
    }
    // The widths stand for 2, 4, 8 and 11 digits. ASSERT stops at the first mismatch; with some
    // 300000 values, one wrong rule would otherwise flood the output.
    for (const Real x : values)
        for (const int width : {8, 10, 14, 17})
            ASSERT_EQ(format_sci(x, width), reference_sci(x, width)) << show(x) << " width " << width;
}

// Every count of digits the forms write, 2 to 11 (widths 0 to 20), on
// values whose digits carry or stop just short of it at every position.
TEST(FormatSci, every_width_rounds_from_the_same_12_digits) {
    std::mt19937_64 rng(20270101);
    std::vector<Real> values = {0.0, -0.0, 1e-17, 1e39, std::numeric_limits<Real>::max()};
    for (int i = 0; i < 20000; ++i) {
        // d1, then a run of nines from a random position, ended by 4 or 5.
        const int run_from = 1 + static_cast<int>(rng() % 12);
        // Builds 14 digits. With the run starting at index 3, 123 is followed by ten nines and a 4
        // or 5; cutting to 12 digits drops a 9, and the carry runs back through the nines to give
        // 124000000000. The random start lets the carry stop at different positions.
        std::string text = std::to_string(1 + rng() % 9);
        for (int k = 1; k < 13; ++k)
            text += k < run_from ? static_cast<char>('0' + rng() % 10) : '9';
        text += i % 2 == 0 ? '5' : '4';
        const int exponent = i % 3 == 0 ? static_cast<int>(rng() % 600) - 300
                                        : static_cast<int>(rng() % 40) - 20;
        text += "e" + std::to_string(exponent);
        Real x = 0;
        std::from_chars(text.data(), text.data() + text.size(), x);
        // Last digit, exponent range and sign depend on i modulo 2, 3 and 5. These share no
        // factor, so all combinations of the three occur within 30 values.
        values.push_back(i % 5 == 0 ? -x : x);
    }
    // Widths 0 to 8 all keep two digits and 17 to 20 all keep eleven, so the sweep tests both
    // limits and the padding beyond them as well as each count between.
    for (const Real x : values)
        for (int width = 0; width <= 20; ++width)
            ASSERT_EQ(format_sci(x, width), reference_sci(x, width)) << show(x) << " width " << width;
}

TEST(FormatSci, three_digit_exponents_take_one_more_character) {
    // The digit count still follows the width alone, so the extra exponent digit lengthens the
    // text instead of costing a digit. The largest double shows 1.7976931349E+308, rounded up past
    // the range of a double: this form is for display, and format_logged writes more digits near
    // that edge so that the value reads back.
    check_sci({
        {1e-120, 14, " 1.0000000E-120"},
        {1e200, 8, " 1.0E+200"},
        {-1e200, 8, "-1.0E+200"},
        {1e200, 3, " 1.0E+200"},
        {1e99, 8, " 1.0E+99"},
        {1e100, 8, " 1.0E+100"},
        {1e-99, 8, " 1.0E-99"},
        {1e-100, 8, " 1.0E-100"},
        {1e-100, 10, " 1.000E-100"},
        {1e-100, 12, " 1.00000E-100"},
        {1.7976931348623157e308, 17, " 1.7976931349E+308"},
        {-1.7976931348623157e308, 8, "-1.8E+308"},
        {2.2250738585072014e-308, 8, " 2.2E-308"},
        {4.9406564584124654e-324, 8, " 4.9E-324"}, // smallest subnormal
        {1e-120, 20, "   1.0000000000E-120"},      // 18 characters, two blanks more
    });
}

TEST(FormatSci, infinity_and_nan_fill_the_field_of_the_form) {
    // Padding goes to the length an ordinary value would have, at least 8 characters, so columns
    // stay aligned even for width 0. Infinity shows its minus; NaN shows none, whatever its sign.
    check_sci({
        {nan, 3, "     NaN"}, // the form is 8 characters for any width <= 8
        {nan, 8, "     NaN"},
        {-nan, 8, "     NaN"},
        {nan, 14, "           NaN"},
        {inf, 8, "     Inf"},
        {inf, 0, "     Inf"},
        {-inf, 8, "    -Inf"},
        {-inf, 3, "    -Inf"},
        {inf, 17, "              Inf"},
        {-inf, 20, "                -Inf"},
    });
}

// ------------------------------------------------------------ format_fixed

TEST(FormatFixed, examples_of_the_table_of_widths) {
    check_fixed({
        {12.3456, 8, 3, "  12.346"}, // plot row prefix
        {-50, 7, 2, " -50.00"},      // plot gain scale label
    });
}

TEST(FormatFixed, rounding_signs_and_long_values_never_cut) {
    // Unlike the scientific form there is no column kept for the sign: a positive value starts
    // with its first digit. Width again only adds blanks, so 12345.600 and -1000.00 run over their
    // fields.
    check_fixed({
        {0, 8, 3, "   0.000"},
        {12.3456, 8, 3, "  12.346"},
        {0.0006, 8, 3, "   0.001"},
        {-0.0001, 8, 3, "  -0.000"},
        {1000, 8, 3, "1000.000"},
        {12345.6, 8, 3, "12345.600"},
        {-50, 7, 2, " -50.00"},
        {-100, 7, 2, "-100.00"},
        {-1000, 7, 2, "-1000.00"},
        {123456789012.0, 0, 0, "123456789010"},
    });
}

TEST(FormatFixed, zero_and_negative_zero_have_no_sign) {
    check_fixed({
        {0.0, 0, 0, "0"},
        {0.0, 7, 2, "   0.00"},
        {0.0, 0, 11, "0.00000000000"},
        {-0.0, 8, 3, "   0.000"},
        {-0.0, 7, 2, "   0.00"},
        {-0.0, 0, 0, "0"},
        {-0.0, 0, 11, "0.00000000000"},
    });
}

TEST(FormatFixed, a_negative_value_keeps_its_minus_when_it_rounds_to_zero) {
    // In these rows k is the number of significant digits kept: decimals + exponent + 1. For
    // -0.0005 with 3 decimals that is 3 - 4 + 1 = 0, so the first digit alone decides. The minus
    // comes from the value, not from the digits left, hence -0.000.
    check_fixed({
        {-0.0001, 8, 3, "  -0.000"},
        {-0.0004, 0, 3, "-0.000"},
        {-0.00005, 0, 3, "-0.000"}, // k = -1: no digit remains
        {-1e-300, 0, 3, "-0.000"},
        {-4.9406564584124654e-324, 0, 2, "-0.00"},
        {-0.4, 0, 0, "-0"},
        {-0.0005, 0, 3, "-0.001"}, // k = 0 and d1 = 5: rounds up
        {-0.5, 0, 0, "-1"},
    });
}

TEST(FormatFixed, no_digit_kept_or_one_rounded_up_from_nothing) {
    // With k = 0 the first digit is the one just dropped, and 5 or more gives one unit in the last
    // place. With k = -1 a zero stands before it, so the size of the digit is irrelevant: 0.00099
    // is far below 0.005, half of the last place.
    check_fixed({
        {0.00005, 0, 3, "0.000"},   // k = -1
        {0.00099, 0, 2, "0.00"},    // k = -1 although d1 = 9
        {0.0004999, 0, 3, "0.000"}, // k = 0, d1 = 4
        {0.0005, 0, 3, "0.001"},    // k = 0, d1 = 5
        {0.0009, 0, 3, "0.001"},
        {0.4, 0, 0, "0"},
        {0.5, 0, 0, "1"},
        {0.05, 0, 1, "0.1"},
        {1e-300, 8, 3, "   0.000"},
        {4.9406564584124654e-324, 0, 11, "0.00000000000"},
    });
}

TEST(FormatFixed, leading_and_following_zeros_of_small_values) {
    // An exponent e below zero puts -e - 1 zeros between the point and the first digit, one for
    // 0.01. For 1.5e-11 with 11 decimals one digit is kept, and the 5 after it rounds it to 2.
    check_fixed({
        {0.001, 0, 3, "0.001"},
        {0.01, 0, 3, "0.010"},
        {0.1, 0, 3, "0.100"},
        {0.0123456, 0, 3, "0.012"},
        {0.0123456, 0, 6, "0.012346"},
        {0.5, 8, 3, "   0.500"},
        {1.5, 8, 3, "   1.500"},
        {1e-11, 0, 11, "0.00000000001"},
        {1.5e-11, 0, 11, "0.00000000002"},
        {1.4e-11, 0, 11, "0.00000000001"},
    });
}

TEST(FormatFixed, rounding_carries_may_add_an_integer_digit) {
    // 99999999999.5 uses all 12 digits: eleven nines are kept, the final 5 carries through them,
    // and the integer part grows from 11 to 12 places. 999.9985 carries only into its last decimal
    // and stays 999.999.
    check_fixed({
        {999.9995, 8, 3, "1000.000"},
        {999.9985, 8, 3, " 999.999"},
        {0.9999995, 8, 3, "   1.000"},
        {9.9995, 0, 3, "10.000"},
        {-9.9995, 0, 3, "-10.000"},
        {99.5, 0, 0, "100"},
        {9.5, 0, 0, "10"},
        {0.0999, 0, 2, "0.10"},
        {0.995, 0, 2, "1.00"}, // 12 digits 9.95000000000E-01; printf gives 0.99
        {-0.995, 7, 2, "  -1.00"},
        {99.995, 7, 2, " 100.00"},
        {-99.995, 7, 2, "-100.00"},
        {9.9999999999995, 0, 3, "10.000"},
        {9.9999999999995, 0, 11, "10.00000000000"},
        {99999999999.5, 0, 0, "100000000000"},
    });
}

TEST(FormatFixed, halves_round_away_from_zero_on_the_12_digit_string) {
    // Only the first dropped digit counts after the cut to 12: 12.34549 drops a 4 and stays
    // 12.345, without the 9 first lifting the 4 to 5.
    check_fixed({
        {0.125, 0, 2, "0.13"}, // exact half; printf gives 0.12
        {-0.125, 0, 2, "-0.13"},
        {0.375, 0, 2, "0.38"},
        {2.5, 0, 0, "3"},
        {-2.5, 0, 0, "-3"},
        {3.5, 0, 0, "4"},
        {2.675, 0, 2, "2.68"},   // binary value just below the half; printf gives 2.67
        {1.0005, 0, 3, "1.001"}, // likewise
        {0.0125, 0, 3, "0.013"},
        {12.3455, 8, 3, "  12.346"},
        {-12.3455, 8, 3, " -12.346"},
        {12.34549, 8, 3, "  12.345"},
        {-50.005, 7, 2, " -50.01"},
        {1.00000000004999, 0, 10, "1.0000000001"},
    });
}

TEST(FormatFixed, digits_beyond_the_11th_print_as_zero) {
    // The limit of 11 digits covers integer part and decimals together. 3.14159265358979 becomes
    // 3.14159265359 at 12 digits, then 3.1415926536, and the eleventh decimal is filled with 0. In
    // 123456789012.7 it already falls in the units place, so both decimals are zeros too.
    check_fixed({
        {123456789012.0, 0, 0, "123456789010"},
        {123456789016.0, 0, 0, "123456789020"},
        {123456789012.7, 0, 2, "123456789010.00"},
        {-123456789012.0, 15, 0, "  -123456789010"},
        {3.14159265358979, 0, 11, "3.14159265360"},
        {123.456, 0, 11, "123.45600000000"},
        {1.0 / 3.0, 0, 11, "0.33333333333"},
        {2.0 / 3.0, 0, 11, "0.66666666667"},
        {1e15, 0, 0, "1000000000000000"},
        {1.5e15 + 3.0, 0, 1, "1500000000000000.0"},
        {1e20, 0, 3, "100000000000000000000.000"},
        {-1e20, 0, 0, "-100000000000000000000"},
    });
}

TEST(FormatFixed, decimals_are_capped_at_11_and_a_negative_count_is_0) {
    check_fixed({
        {1.0 / 3.0, 0, 12, "0.33333333333"},
        {1.0 / 3.0, 0, 40, "0.33333333333"},
        {1.0, 0, 11, "1.00000000000"},
        {1.0, 0, 20, "1.00000000000"},
        {2.5, 0, -1, "3"},
        {-2.4, 0, -7, "-2"},
    });
}

TEST(FormatFixed, widths_of_the_plot) {
    check_fixed({
        {0, 7, 2, "   0.00"},
        {10, 7, 2, "  10.00"},
        {-12.5, 7, 2, " -12.50"},
        {100, 7, 2, " 100.00"},
        {1.5, 8, 3, "   1.500"},
        {999.999, 8, 3, " 999.999"},
        {47, 8, 3, "  47.000"},
        {1.5, 0, 1, "1.5"},
        {1.5, -3, 1, "1.5"},
        {1.5, 10, 1, "       1.5"},
    });
}

TEST(FormatFixed, infinity_and_nan_fill_the_width) {
    // Here the text is padded to the given width only, with no minimum of 8 as in the scientific
    // form, and it is not cut when the width is smaller.
    check_fixed({
        {nan, 8, 3, "     NaN"},
        {-nan, 8, 3, "     NaN"},
        {inf, 7, 2, "    Inf"},
        {-inf, 7, 2, "   -Inf"},
        {-inf, 0, 3, "-Inf"},
        {inf, 2, 0, "Inf"},
    });
}

// The fixed form as its rule states it, from the correctly rounded 12 digits
// of the binary value, rounded half away from zero at the last decimal kept
// (at most 11 significant digits): the reference for the form's own way to
// the same text.
std::string reference_fixed(Real x, int width, int decimals) {
    const int dec = std::clamp(decimals, 0, 11);
    std::vector<int> d(12, 0);
    int e = 0;
    // Zero skips the conversion: its digits are already 0, and exponent 0 makes the code below
    // write one 0 before the point.
    if (x != 0) {
        char buf[40];
        const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 11);
        d[0] = buf[0] - '0';
        for (int i = 2; i < 13; ++i) d[static_cast<std::size_t>(i - 1)] = buf[i] - '0';
        std::from_chars(buf + 15, res.ptr, e);
        if (buf[14] == '-') e = -e;
    }
    // Digits kept up to the last decimal. For 12.3456 with 3 decimals e is 1 and k is 5: 12345 is
    // kept and the dropped 6 makes it 12346, written 12.346.
    const int k = dec + e + 1;
    if (k < 0) {
        // The value is less than a tenth of the last place, so nothing can round up. Clearing the
        // digits makes the decimals zeros, while the sign is still taken from x.
        std::fill(d.begin(), d.end(), 0);
    } else if (x != 0) {
        // At most 11 digits are kept, which also keeps d[kept] within the 12 available. The
        // deciding digit is read before the fill clears it along with the rest.
        const auto kept = static_cast<std::size_t>(std::min(k, 11));
        bool carry = d[kept] >= 5;
        std::fill(d.begin() + static_cast<long>(kept), d.end(), 0);
        for (std::size_t i = kept; carry && i > 0; --i) {
            carry = ++d[i - 1] == 10;
            if (carry) d[i - 1] = 0;
        }
        // Reached when all kept digits were 9, and also when none was kept, since the loop then
        // does not run. 9.9995 with 3 decimals becomes 10.000; 0.0005 has e = -4, turns into a
        // single 1 with e = -3 and is written 0.001.
        if (carry) {
            d[0] = 1;
            ++e;
        }
    }
    // Positions count from the first significant digit. Negative ones are the zeros in front of a
    // small value, those from 12 on the zeros behind a large one, so both loops below can ask for
    // places outside the array.
    const auto at = [&d](int pos) {
        return static_cast<char>('0' + (pos >= 0 && pos < 12 ? d[static_cast<std::size_t>(pos)] : 0));
    };
    std::string out = x < 0 ? "-" : "";
    if (e >= 0) {
        for (int p = 0; p <= e; ++p) out += at(p);
    } else {
        out += '0';
    }
    if (dec > 0) {
        out += '.';
        // Decimal j is the digit at position e + j. For 0.0123 with e = -2 the first decimal asks
        // for position -1, a zero, and the second for position 0, the digit 1.
        for (int j = 1; j <= dec; ++j) out += at(e + j);
    }
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(out.size()))), ' ') + out;
}

TEST(FormatFixed, digits_are_those_of_the_correctly_rounded_12_digit_form) {
    std::mt19937_64 rng(20270102);
    std::vector<Real> values = {0.0, -0.0, 0.0005, -0.0005, 0.00049999999999, 999.9995, 1e15, 1e-320};
    // Decimals of 1 to 14 digits, often ending in 5 or a run of nines, of
    // the sizes the fixed forms write and beyond.
    for (int i = 0; i < 50000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 14);
        std::string text = std::to_string(1 + rng() % 9);
        for (int k = 1; k < digits; ++k)
            text += i % 3 == 0 ? '9' : static_cast<char>('0' + rng() % 10);
        // A final 5 makes halves frequent; after a run of nines it also sends the carry towards
        // the front when the cut falls on it.
        if (i % 2 == 0) text.back() = '5';
        text += "e" + std::to_string(static_cast<int>(rng() % 30) - 15);
        Real x = 0;
        std::from_chars(text.data(), text.data() + text.size(), x);
        values.push_back(i % 4 == 0 ? -x : x);
    }
    // Decimals go one step past each end of the allowed 0 to 11, so the limiting is compared too.
    // The width stays 8, which some texts fill with blanks and others exceed.
    for (const Real x : values)
        for (int decimals = -1; decimals <= 12; ++decimals)
            ASSERT_EQ(format_fixed(x, 8, decimals), reference_fixed(x, 8, decimals))
                << show(x) << " decimals " << decimals;
}

// -------------------------------------------------------------- unit_scale

TEST(UnitScale, value_printed_with_fixed_8_3_and_its_suffix) {
    struct Row {
        Real f;
        const char* text; // format_fixed(value, 8, 3)
        const char* suffix;
    };
    // The thresholds sit just below 1 and 1000 so that rounding to three decimals does not show
    // 1000.000 where a larger unit exists. 999.9985 stays in hz as 999.999; 999.9995 would print
    // as 1000.000, so it becomes 0.9999995 khz, shown as 1.000. Beyond ghz no larger unit exists,
    // and 1e13 prints as 10000.000.
    const std::vector<Row> rows = {
        // The documented examples.
        {1, "   1.000", " hz"},
        {1500, "   1.500", "khz"},
        {0.0025, "   2.500", "mil"},
        {2.2e9, "   2.200", "ghz"},
        {999.9985, " 999.999", " hz"},
        {999.9995, "   1.000", "khz"},
        {0.9999995, "   1.000", " hz"},
        // Every unit.
        {1e-6, "   1.000", "mic"},
        {2.5e-5, "  25.000", "mic"},
        {0.5e-3, " 500.000", "mic"},
        {1e-3, "   1.000", "mil"},
        {0.5, " 500.000", "mil"},
        {12.3456, "  12.346", " hz"},
        {100, " 100.000", " hz"},
        {123456, " 123.456", "khz"},
        {47e3, "  47.000", "khz"},
        {1e6, "   1.000", "mhz"},
        {3.3e8, " 330.000", "mhz"},
        {1e9, "   1.000", "ghz"},
        {999e9, " 999.000", "ghz"},
        // The thresholds 0.999999 and 999.999.
        {0.999999, "   1.000", " hz"},
        {0.9999989, " 999.999", "mil"},
        {999.999, "   1.000", "khz"},
        {999.9989, " 999.999", " hz"},
        {999.999e3, "   1.000", "mhz"},
        // Outside the table the suffix stays at its end.
        {1e-9, "   0.001", "mic"},
        {1e-7, "   0.100", "mic"},
        {1e-12, "   0.000", "mic"},
        {1e12, "1000.000", "ghz"},
        {1e13, "10000.000", "ghz"},
    };
    for (const Row& r : rows) {
        const ScaledFrequency s = unit_scale(r.f);
        // Comparing the printed text rather than the value lets small errors of repeated
        // multiplication pass and checks what the reader sees.
        EXPECT_EQ(format_fixed(s.value, 8, 3), r.text) << "unit_scale(" << show(r.f) << ")";
        EXPECT_EQ(s.suffix, r.suffix) << "unit_scale(" << show(r.f) << ")";
    }
}

TEST(UnitScale, scaled_values_are_products_of_1000_and_0_001) {
    // EXPECT_DOUBLE_EQ allows a few units in the last place, needed where several products add up
    // their rounding, as for 2.2e9. The EXPECT_EQ lines below demand the identical result: no
    // scaling at all for 1, and exactly one multiplication for the other two.
    EXPECT_DOUBLE_EQ(unit_scale(1500).value, 1.5);
    EXPECT_DOUBLE_EQ(unit_scale(0.0025).value, 2.5);
    EXPECT_DOUBLE_EQ(unit_scale(2.2e9).value, 2.2);
    EXPECT_DOUBLE_EQ(unit_scale(999.9995).value, 0.9999995);
    EXPECT_EQ(unit_scale(1).value, 1.0);
    EXPECT_EQ(unit_scale(1500).value, 1500 * 0.001);
    EXPECT_EQ(unit_scale(0.0025).value, 0.0025 * 1000);
}

TEST(UnitScale, no_frequency_is_returned_unchanged_in_hz) {
    // Multiplying by 1000 never brings zero, a negative value or an infinity into the range of a
    // unit, so these must come back unscaled. Equality does not tell -0.0 from 0.0; the sign of
    // zero is not checked here.
    const std::vector<Real> values = {0.0, -0.0, -1.0, -5e9, -1e-12, -inf, inf};
    for (const Real f : values) {
        const ScaledFrequency s = unit_scale(f);
        EXPECT_EQ(s.value, f) << "unit_scale(" << show(f) << ")";
        EXPECT_EQ(s.suffix, " hz") << "unit_scale(" << show(f) << ")";
    }
    const ScaledFrequency s = unit_scale(nan);
    EXPECT_TRUE(std::isnan(s.value));
    EXPECT_EQ(s.suffix, " hz");
}

TEST(UnitScale, every_suffix_is_three_characters) {
    // Equal length keeps what follows the suffix in its column, which is why hz carries a blank in
    // front. The list includes values beyond both ends of the units and those that are not scaled.
    const std::vector<Real> values = {1e-9, 1e-5, 0.01, 10, 1e4, 1e7, 1e10, 1e15, 0, nan, inf};
    for (const Real f : values) EXPECT_EQ(unit_scale(f).suffix.size(), 3u) << show(f);
}

} // namespace
} // namespace zest
