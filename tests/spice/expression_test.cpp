// The expression reader: precedence and associativity as ngspice reads them,
// numbers with scale suffixes, functions, parameters and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "spice/expression.h"

namespace zest::spice {
namespace {

// Parameters by name; "broken" is one whose own definition failed.
NameValue parameter(const std::string& name, int) {
    static const std::map<std::string, Real> values = {{"rval", 1000}, {"a", 2}, {"zero", 0}};
    if (name == "broken") return {true, std::nullopt};
    const auto it = values.find(name);
    if (it == values.end()) return {};
    return {true, it->second};
}

Evaluation evaluated(const std::string& text) {
    return evaluate_expression(text, parameter);
}

TEST(Expression, values_follow_ngspice_precedence_and_functions) {
    const struct {
        const char* text;
        Real value;
    } cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {" 2 * ( 3 + 4 ) ", 14},
        {"10/2/5", 1},
        {"10-2-3", 5},
        // Powers run left to right, as in ngspice.
        {"2**3**2", 64},
        {"2^3^2", 64},
        {"2^2*3", 12},
        // A leading sign is looser than a power; a power's exponent may be signed.
        {"-2^2", -4},
        {"-2**2", -4},
        {"-a^2", -4},
        {"2^-1", 0.5},
        {"2^-2^2", 0.0625},
        {"(-2^2)", -4},
        {"2*(-2^2)", -8},
        {"max(-2^2, -5)", -4},
        // ngspice's power takes the magnitude of its base; pow() does not.
        {"(-2)^3", 8},
        {"(-2)**2", 4},
        {"pow(-2,3)", -8},
        {"pwr(-2,3)", 8},
        {"0^0", 1},
        {"2*-3", -6},
        {"3--2", 5},
        {"+3", 3},
        {"--3", 3},
        {"-3*2^2", -12},
        // Numbers and their scales.
        {"1k*2", 2000},
        {"1meg/1k", 1000},
        {"4.7kohm", 4700},
        {".5", 0.5},
        {"1e3", 1000},
        {"1.5e-3k", 1.5},
        {"2MEG", 2e6},
        {"1mega", 1e6},
        {"1ms", 1e-3},
        {"1t+1g", 1.001e12},
        {"-7%2", -1},
        {"7%-2", 1},
        {"7.5%2", 1.5},
        {"2*7%3", 2},
        {"2^3%5", 3},
        // Parameters, with case ignored, and pi where no parameter has the name.
        {"rval*2", 2000},
        {"RVAL/A", 500},
        {"pi", std::numbers::pi},
        // Functions; log is the natural logarithm, as in ngspice.
        {"log(10)", std::log(10.0)},
        {"ln(10)", std::log(10.0)},
        {"log10(1000)", 3},
        {"sqrt(16)", 4},
        {"exp(0)", 1},
        {"abs(-3)", 3},
        {"min(2,3)", 2},
        {"max(2, 3)", 3},
        {"atan(1)*4", std::numbers::pi},
        {"arctan(1)", std::atan(1.0)},
        {"atan2(1,1)", std::numbers::pi / 4},
        {"sin(0)+cos(0)+tan(0)", 1},
        {"sinh(0)+cosh(0)+tanh(0)", 1},
        {"asin(1)", std::asin(1.0)},
        {"acos(1)", 0},
        {"floor(-2.5)", -3},
        {"ceil(2.1)", 3},
        {"int(-2.7)", -2},
        {"nint(2.5)", 2},
        {"nint(3.5)", 4},
        {"sgn(-5)+sgn(0)", -1},
        {"SQRT(4)", 2},
        // Comparisons, logic and the ternary.
        {"1 < 2 ? 5 : 6", 5},
        {"0 ? 2 : 3", 3},
        {"0 ? 1 : 0 ? 4 : 5", 5},
        {"1 ? (0 ? 4 : 5) : 6", 5},
        {"1 > 2 ? 1 : 2 + 3", 5},
        {"1 || 0 ? 7 : 8", 7},
        {"2 == 2", 1},
        {"1 + 2 > 2", 1},
        {"2 != 3", 1},
        {"3 <> 3", 0},
        {"2 <= 2", 1},
        {"1 >= 2", 0},
        {"1 && 0", 0},
        {"1 || 0", 1},
        {"!0", 1},
        {"!2 + 1", 1},
        {"ternary_fcn(0, 1, 2)", 2},
        // The branch not taken is read, not evaluated.
        {"zero == 0 ? 0 : 1/zero", 0},
        {"zero != 0 ? undefined_name : 7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Evaluation e = evaluated(c.text);
        ASSERT_TRUE(e.value) << e.error;
        EXPECT_DOUBLE_EQ(*e.value, c.value);
    }
}

TEST(Expression, refusals_say_what_is_wrong) {
    const struct {
        const char* text;
        const char* reason; // a part of the reason
    } cases[] = {
        {"1/0", "division by zero"},
        {"1/zero", "division by zero"},
        {"0^-1", "division by zero"},
        {"foo*2", "foo is not a parameter"},
        {"Foo", "foo is not a parameter"},
        {"foo(2)", "foo() is not a function"},
        {"2*", "malformed expression"},
        {"", "malformed expression"},
        {"(1+2", "malformed expression: \"(\" without its \")\""},
        {"max(1,2", "malformed expression"},
        {"1 2", "malformed expression: \"2\" follows a complete expression"},
        {"2k7", "follows a complete expression"},
        {"1 ? 2", "\"?\" without its \":\""},
        {"1 ? 0 ? 4 : 5 : 6", "a \"?:\" inside the first branch of another"},
        {"7 \\ 2", "malformed expression"},
        {"5%0", "division by zero"},
        {"3mil", "\"3mil\": ngspice reads mil as milli inside an expression"},
        {"2*1MILS", "\"1MILS\": ngspice reads mil as milli"},
        {"2 $ 3", "malformed expression"},
        {"1.5.3", "\".3\" follows a complete expression"},
        {"1e999", "\"1e999\" is not a number"},
        {"sqrt(-1)", "not finite"},
        {"exp(1000)", "not finite"},
        {"ln(0)", "not finite"},
        {"pow(-2, 0.5)", "not finite"},
        {"1e308*10", "not finite"},
        {"min(1)", "min() takes 2 arguments, not 1"},
        {"sqrt(1, 2)", "sqrt() takes 1 argument, not 2"},
        // A sign after an operator on a power: ngspice reads it its own way.
        {"2*-2^2", "a sign after an operator, on a power"},
        {"1+-a^2", "a sign after an operator, on a power"},
        {"1 - -2**2", "a sign after an operator, on a power"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Evaluation e = evaluated(c.text);
        EXPECT_FALSE(e.value);
        EXPECT_NE(e.error.find(c.reason), std::string::npos) << e.error;
    }
}

TEST(Expression, a_parameter_that_failed_on_its_own_line_adds_no_second_reason) {
    const Evaluation e = evaluated("2*broken+1");
    EXPECT_FALSE(e.value);
    EXPECT_EQ(e.error, "");
}

TEST(Expression, nesting_beyond_the_limit_is_refused_not_a_crash) {
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_NE(evaluated(deep).error.find("nested more than 200 deep"), std::string::npos);
    EXPECT_NE(evaluated(std::string(300, '-') + "1").error.find("nested more than"),
              std::string::npos);
    const std::string fine = std::string(150, '(') + "1" + std::string(150, ')');
    EXPECT_TRUE(evaluated(fine).value);
    // A lookup that evaluates further counts from the depth it is given.
    const NameLookup deep_lookup = [](const std::string&, int depth) -> NameValue {
        return {true, depth > max_expression_depth - 3 ? std::optional<Real>{} : Real(1)};
    };
    EXPECT_TRUE(evaluate_expression("x", deep_lookup, 0).value);
    EXPECT_EQ(evaluate_expression("x", deep_lookup, max_expression_depth).error,
              "nested more than 200 deep");
}

} // namespace
} // namespace zest::spice
