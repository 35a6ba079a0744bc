// Expressions of a deck's parameters and values, as ngspice reads them in
// braces and quotes: "{2*rval}", "'sqrt(l*c)'".
//
// Operators, from the loosest: "c ? a : b"; "||"; "&&"; "== != <> < <= > >=";
// "+ -"; "* / %" (% the remainder, as C's fmod); unary "- + !"; "^" and "**",
// left to right as ngspice takes them (2**3**2 is 64). A power's right
// operand may carry a sign (2^-1). ngspice's power takes the magnitude of its
// base ((-2)^3 is 8), and so does this one; pow(x, y) is the C library's.
//
// Refused where ngspice reads an expression its own way, so that no value
// differs from ngspice's without a word: a sign right after another operator
// on a power ("2*-2^2", neither -(2^2) nor (-2)^2 there), a "?:" in the
// first branch of another ("1 ? 0 ? 4 : 5 : 6" is 4), and "mil" (milli in
// ngspice's expressions, 25.4e-6 in its values).
//
// Numbers are SPICE values with their scale suffixes ("100n", "1meg",
// "4.7kohm"); names are parameters, looked up through the caller, with case
// ignored; "pi" is the constant where no parameter has that name. Functions:
// sqrt exp ln log (natural, as in ngspice) log10 abs sin cos tan asin acos
// atan arctan sinh cosh tanh asinh acosh atanh atan2 pow pwr min max floor
// ceil int (towards zero) nint (half to even) sgn ternary_fcn, and those of
// the deck through the caller.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "real.h"

namespace zest::spice {

// What a name stands for. `known` false: no parameter of that name. Known
// without a value: the parameter's own definition failed, and that failure
// has been reported where it was defined.
struct NameValue {
    bool known = false;
    std::optional<Real> value;
};

// Looks up a parameter (the name in lower case). `depth` is how deep the
// evaluation asking for it already is; a lookup that evaluates another
// expression passes it on to evaluate_expression, so that a long chain of
// parameters is refused rather than exhausting the stack.
using NameLookup = std::function<NameValue(const std::string& name, int depth)>;

// The value, or why there is none: `error` says what went wrong in this
// expression ("foo is not a parameter", "division by zero"); it is empty
// when the cause is a parameter whose failure was reported already.
struct Evaluation {
    std::optional<Real> value;
    std::string error;
};

// Looks up a function that the deck defines (.func): its value at `args`,
// or nothing when the deck defines no function of that name. The built-in
// functions come first.
using FunctionLookup = std::function<std::optional<Evaluation>(
    const std::string& name, const std::vector<Real>& args, int depth)>;

// The deepest nesting of parentheses, signs, functions and parameters
// naming parameters that an evaluation follows.
constexpr int max_expression_depth = 200;

// Why a call does not fit its function: "min() takes 2 arguments, not 1".
std::string arity_reason(const std::string& name, std::size_t arity, std::size_t given);

// Evaluates `text` (the expression without its braces or quotes).
Evaluation evaluate_expression(std::string_view text, const NameLookup& lookup, int depth = 0,
                               const FunctionLookup& functions = {});

} // namespace zest::spice
