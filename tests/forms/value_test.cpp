#include "forms/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace zest {
namespace {

TEST(NumberSyntax, integers_take_a_sign_and_digits_within_16_bits) {
    struct Case {
        const char* text;
        std::optional<std::int16_t> value;
    };
    const Case cases[] = {
        {"0", 0},          {"7", 7},         {"-3", -3},      {"+12", 12},
        {"32767", 32767},  {"-32768", -32768}, {"32768", {}}, {"-32769", {}},
        {"70000", {}},     {"1k", {}},       {"1.5", {}},     {"1e3", {}},
        {"", {}},          {"-", {}},        {"+", {}},       {"+-5", {}},
        {"--5", {}},       {"0x10", {}},     {"abc", {}},     {"5-", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_int(c.text), c.value) << c.text;
}

TEST(NumberSyntax, reals_take_the_usual_decimal_form_only) {
    struct Case {
        const char* text;
        std::optional<Real> value;
    };
    const Case cases[] = {
        {"1000", 1000.0},  {"1e3", 1000.0},   {"4.7E+03", 4700.0}, {".5", 0.5},
        {"2.", 2.0},       {"-3.3", -3.3},    {"+1e-6", 1e-6},     {"0", 0.0},
        {"1e308", 1e308},  {"1k", {}},        {"inf", {}},         {"-inf", {}},
        {"nan", {}},       {"NaN", {}},       {"0x1p3", {}},       {"1e999", {}},
        {"-1e999", {}},    {".", {}},         {"", {}},            {"1e", {}},
        {"+-1", {}},       {"1,5", {}},       {"e5", {}},          {"1.2.3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_real(c.text), c.value) << c.text;
}

// Each scale in both cases, with the decimal it stands for: the value is
// the double nearest that decimal, as parse_real reads it.
TEST(NumberSyntax, values_with_a_scale_are_the_decimal_they_mean) {
    struct Case {
        const char* text;
        const char* decimal;
    };
    const Case cases[] = {
        {"1f", "1e-15"},        {"1F", "1e-15"},       {"3p", "3e-12"},        {"3P", "3e-12"},
        {"100n", "100e-9"},     {"100N", "100e-9"},    {"10u", "10e-6"},       {"10U", "10e-6"},
        {"2.2m", "2.2e-3"},     {"2.2M", "2.2e-3"},    {"4.7k", "4.7e3"},      {"4.7K", "4.7e3"},
        {"1meg", "1e6"},        {"1MEG", "1e6"},       {"1Meg", "1e6"},        {"1.5g", "1.5e9"},
        {"1.5G", "1.5e9"},      {"1t", "1e12"},        {"1T", "1e12"},         {"25mil", "635e-6"},
        {"25MIL", "635e-6"},    {"1mil", "25.4e-6"},   {"0.1mil", "2.54e-6"},  {"8.2m", "8.2e-3"},
        {"6.8u", "6.8e-6"},     {"0.1n", "0.1e-9"},    {"-2.2p", "-2.2e-12"},  {"+47k", "47e3"},
        {".5k", "500"},         {"2.k", "2000"},       {"1e-3k", "1"},         {"1.5e2k", "150e3"},
        {"1E2u", "100e-6"},     {"-0k", "-0"},         {"0.000001meg", "1"},
        // the micro sign and the Greek mu
        {"10\xC2\xB5", "10e-6"}, {"10\xCE\xBC", "10e-6"}, {"10\xC2\xB5" "F", "10e-6"},
        // unit letters after the scale, or alone
        {"10uF", "10e-6"},      {"4.7kOhm", "4.7e3"},  {"1megohm", "1e6"},     {"100nH", "100e-9"},
        {"3V", "3"},            {"5Hz", "5"},          {"1e", "1"},            {"2ohms", "2"},
        {"1000", "1000"},       {"4.7E+03", "4.7e3"},
    };
    for (const auto& c : cases) {
        const auto expected = parse_real(c.decimal);
        ASSERT_TRUE(expected) << c.decimal;
        const auto value = parse_value(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, *expected) << c.text;
        EXPECT_EQ(std::signbit(*value), std::signbit(*expected)) << c.text;
    }
    // Read from the decimal, not multiplied: 100 x 1e-9 is one unit in the
    // last place above 1e-7, and 8.2 x 1e-3 one away from 8.2e-3.
    EXPECT_EQ(parse_value("100n"), 1e-7);
    EXPECT_NE(100 * 1e-9, 1e-7);
    EXPECT_EQ(parse_value("8.2m"), 8.2e-3);
    EXPECT_NE(8.2 * 1e-3, 8.2e-3);
}

// What is not a number stays refused, scale or not.
TEST(NumberSyntax, values_that_are_not_numbers_are_refused) {
    for (const char* text :
         {"", "k", "meg", "-", "+", ".", ".k", "4k7", "1k-", "1k.", "1..2", "1.2.3", "1e999",
          "-1e999", "1e308k", "1e-999", "1e-320f", "inf", "-inf", "nan", "NaN", "0x10", "1,5",
          "1,2,1000", "10%", "{r}", "1e+", "1e-", "1kk1", "1u\xC2\xB5" "1", "\xC2\xB5" "1", "1k\xC2",
          "e5", "+-1", "--1", "1 k"})
        EXPECT_EQ(parse_value(text), std::nullopt) << text;
}

// Digits beyond any double's and exponents beyond any count of digits: the
// one conversion rounds them, and nothing overflows on the way.
TEST(NumberSyntax, long_digits_and_long_exponents_read_exactly) {
    const std::string ones(400, '1');
    EXPECT_EQ(parse_value(ones + "e-400k"), parse_real("111.11111111111111111111"));
    EXPECT_EQ(parse_value("0." + std::string(300, '0') + "1meg"), parse_real("1e-295"));
    EXPECT_EQ(parse_value("1e99999999999999999999"), std::nullopt);
    EXPECT_EQ(parse_value("0e99999999999999999999"), 0.0);
    EXPECT_EQ(parse_value("1e-99999999999999999999"), std::nullopt);
    EXPECT_EQ(parse_value("1.7976931348623157e308"), 1.7976931348623157e308);
    EXPECT_EQ(parse_value("0.17976931348623157e306k"), 1.7976931348623157e308);
}

} // namespace
} // namespace zest
