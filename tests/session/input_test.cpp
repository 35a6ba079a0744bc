/*
 * Runs tables of typed texts through parse_int and parse_real and compares each result with the
 * expected number, or with an empty optional where the text must be refused whole.
 */
#include "session/input.h"

#include <gtest/gtest.h>

#include <optional>

namespace zest {
namespace {

TEST(NumberSyntax, integers_take_a_sign_and_digits_within_16_bits) {
    struct Case {
        const char* text;
        std::optional<std::int16_t> value;
    };
    // The range is lopsided: -32768 fits 16 bits but 32768 does not. A valid start is not enough,
    // so "1k" and "5-" give no value rather than 1 and 5.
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
    // Digits may be missing on one side of the point but not both: ".5" and "2." pass, "." fails.
    // 1e999 overflows and is refused, not turned into infinity.
    const Case cases[] = {
        {"1000", 1000.0},  {"1e3", 1000.0},   {"4.7E+03", 4700.0}, {".5", 0.5},
        {"2.", 2.0},       {"-3.3", -3.3},    {"+1e-6", 1e-6},     {"0", 0.0},
        {"1e308", 1e308},  {"1k", {}},        {"inf", {}},         {"-inf", {}},
        {"nan", {}},       {"NaN", {}},       {"0x1p3", {}},       {"1e999", {}},
        {"-1e999", {}},    {".", {}},         {"", {}},            {"1e", {}},
        {"+-1", {}},       {"1,5", {}},       {"e5", {}},          {"1.2.3", {}},
    };
    // Compared without tolerance, so "4.7E+03" must give exactly the literal's value.
    for (const auto& c : cases) EXPECT_EQ(parse_real(c.text), c.value) << c.text;
}

} // namespace
} // namespace zest
