/*
 * Evaluates the text of one deck expression to a number in a single pass, with no syntax tree:
 * each grammar level is a method of Reader that calls the next tighter level and computes on the
 * way back. Control goes from evaluate_expression through whole() down to primary(), which starts
 * again at ternary() for parentheses, as call() does for arguments. The methods share a position
 * in the text, a nesting depth and a flag that turns evaluation off while a branch is only read. A
 * failure at any level is thrown as Failed and becomes a result without a value at the entry
 * point.
 */
#include "spice/expression.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <vector>

#include "forms/value.h"
#include "spice/fields.h"

namespace zest::spice {

// The noun is singular for an arity of 1 alone: "sin", 1, 2 gives "sin() takes 1 argument, not 2".
std::string arity_reason(const std::string& name, std::size_t arity, std::size_t given) {
    return name + "() takes " + std::to_string(arity) + (arity == 1 ? " argument" : " arguments") +
           ", not " + std::to_string(given);
}

namespace {

// A failure of the expression: the reason (empty when reported elsewhere).
struct Failed {
    std::string reason;
};


// The functions: their names, the number of arguments and what they compute.
struct Function {
    std::string_view name;
    int arity;
    // Indexes the arguments without looking at their number, so call() must compare it with arity
    // first.
    Real (*apply)(const std::vector<Real>&);
};

// Raises the magnitude of the base, so a negative base gives no NaN for a fractional exponent and
// loses its sign for an odd one: (-2)^3 is 8, while pow(-2, 3) stays -8. The operators "^" and
// "**" share this with pwr.
Real magnitude_power(Real x, Real y) {
    return std::pow(std::fabs(x), y);
}

// Names are in lower case because name() lowers what it reads before the search. The array size
// must follow the number of entries. "log" is the natural logarithm, as "ln" is. "ternary_fcn"
// receives arguments already evaluated, so unlike "?:" it does not shield a division by zero in
// the one it drops.
const std::array<Function, 30> builtins = {{
    {"sqrt", 1, [](const std::vector<Real>& a) { return std::sqrt(a[0]); }},
    {"exp", 1, [](const std::vector<Real>& a) { return std::exp(a[0]); }},
    {"ln", 1, [](const std::vector<Real>& a) { return std::log(a[0]); }},
    {"log", 1, [](const std::vector<Real>& a) { return std::log(a[0]); }},
    {"log10", 1, [](const std::vector<Real>& a) { return std::log10(a[0]); }},
    {"abs", 1, [](const std::vector<Real>& a) { return std::fabs(a[0]); }},
    {"sin", 1, [](const std::vector<Real>& a) { return std::sin(a[0]); }},
    {"cos", 1, [](const std::vector<Real>& a) { return std::cos(a[0]); }},
    {"tan", 1, [](const std::vector<Real>& a) { return std::tan(a[0]); }},
    {"asin", 1, [](const std::vector<Real>& a) { return std::asin(a[0]); }},
    {"acos", 1, [](const std::vector<Real>& a) { return std::acos(a[0]); }},
    {"atan", 1, [](const std::vector<Real>& a) { return std::atan(a[0]); }},
    {"arctan", 1, [](const std::vector<Real>& a) { return std::atan(a[0]); }},
    {"sinh", 1, [](const std::vector<Real>& a) { return std::sinh(a[0]); }},
    {"cosh", 1, [](const std::vector<Real>& a) { return std::cosh(a[0]); }},
    {"tanh", 1, [](const std::vector<Real>& a) { return std::tanh(a[0]); }},
    {"asinh", 1, [](const std::vector<Real>& a) { return std::asinh(a[0]); }},
    {"acosh", 1, [](const std::vector<Real>& a) { return std::acosh(a[0]); }},
    {"atanh", 1, [](const std::vector<Real>& a) { return std::atanh(a[0]); }},
    {"atan2", 2, [](const std::vector<Real>& a) { return std::atan2(a[0], a[1]); }},
    {"pow", 2, [](const std::vector<Real>& a) { return std::pow(a[0], a[1]); }},
    {"pwr", 2, [](const std::vector<Real>& a) { return magnitude_power(a[0], a[1]); }},
    {"min", 2, [](const std::vector<Real>& a) { return std::fmin(a[0], a[1]); }},
    {"max", 2, [](const std::vector<Real>& a) { return std::fmax(a[0], a[1]); }},
    {"floor", 1, [](const std::vector<Real>& a) { return std::floor(a[0]); }},
    {"ceil", 1, [](const std::vector<Real>& a) { return std::ceil(a[0]); }},
    {"int", 1, [](const std::vector<Real>& a) { return std::trunc(a[0]); }},
    {"nint", 1, [](const std::vector<Real>& a) { return std::nearbyint(a[0]); }},
    {"sgn", 1, [](const std::vector<Real>& a) { return a[0] > 0   ? 1.0
                                                       : a[0] < 0 ? -1.0
                                                                  : 0.0; }},
    {"ternary_fcn", 3, [](const std::vector<Real>& a) { return a[0] != 0 ? a[1] : a[2]; }},
}};

// Exact match; null means no built-in has that name, and call() then turns to the caller's
// functions.
const Function* function_named(const std::string& name) {
    for (const Function& f : builtins)
        if (f.name == name) return &f;
    return nullptr;
}

// A recursive-descent reader that evaluates as it reads. Where a branch is
// not taken (the other side of "?:") it reads on without evaluating, so that
// "a == 0 ? 0 : 1/a" is no division by zero.
class Reader {
  public:
    // Only views and references are kept, so the text and both lookups must outlive the reader.
    // The depth starts where the caller's stands, so that nesting through parameters counts
    // together with nesting in the text.
    Reader(std::string_view text, const NameLookup& lookup, const FunctionLookup& functions,
           int depth)
        : text_(text), lookup_(lookup), functions_(functions), depth_(depth) {}

    // ternary() stops at the first thing it cannot use, so leftovers must be caught here: "1 2"
    // reads 1 and is then refused for the "2".
    Real whole() {
        const Real v = ternary();
        skip_blanks();
        if (pos_ < text_.size())
            fail("malformed expression: \"" + std::string(text_.substr(pos_)) +
                 "\" follows a complete expression");
        return v;
    }

  private:
    std::string_view text_;
    const NameLookup& lookup_;
    const FunctionLookup& functions_;
    int depth_;
    std::size_t pos_ = 0;
    bool live_ = true; // evaluating, not only reading

    [[noreturn]] static void fail(std::string reason) { throw Failed{std::move(reason)}; }

    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    // Takes `op` if it comes next (after blanks).
    bool take(std::string_view op) {
        skip_blanks();
        // A plain prefix test, which also finds "<" at the start of "<=": callers must try the
        // longer operator first.
        if (text_.substr(pos_).starts_with(op)) {
            pos_ += op.size();
            return true;
        }
        return false;
    }

    // Looks ahead without taking the operator; only blanks before it are passed over.
    bool next_is(std::string_view op) {
        skip_blanks();
        return text_.substr(pos_).starts_with(op);
    }

    // One level deeper: a parenthesis, a sign, a function or a parameter.
    struct Deeper {
        Reader& r;
        explicit Deeper(Reader& reader) : r(reader) {
            // Bounds the recursion, so a long run of "(" ends in a message and not in an exhausted
            // stack. When this throws, the destructor does not run and the depth stays raised,
            // which is harmless because the failure ends the whole reading.
            if (++r.depth_ > max_expression_depth)
                fail("nested more than " + std::to_string(max_expression_depth) + " deep");
        }
        ~Deeper() { --r.depth_; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
    };

    Real checked(Real v) const {
        if (live_ && !std::isfinite(v)) fail("the value is not finite");
        return live_ ? v : 0;
    }

    Real ternary() {
        const Real condition = logical_or();
        if (!take("?")) return condition;
        const Deeper deeper(*this);
        const bool was_live = live_;
        // With a = 0, "a == 0 ? 0 : 1/a" has condition 1: the first branch is live and gives 0,
        // then "1/a" is read with evaluation off. Inside a branch that is itself not taken, both
        // sides stay off.
        live_ = was_live && condition != 0;
        // ngspice reads "a ? b ? c : d : e" its own way (1 ? 0 ? 4 : 5 : 6
        // is 4); a "?:" in the second branch, "a ? b : c ? d : e", it reads
        // as C does.
        const Real yes = logical_or();
        if (next_is("?"))
            fail("a \"?:\" inside the first branch of another, which ngspice reads its own "
                 "way; write the parentheses");
        if (!take(":")) fail("malformed expression: \"?\" without its \":\"");
        live_ = was_live && condition == 0;
        const Real no = ternary();
        // Must be restored before returning, or the rest of the expression after a closing
        // parenthesis would go unevaluated.
        live_ = was_live;
        return condition != 0 ? yes : no;
    }

    Real logical_or() {
        Real v = logical_and();
        while (take("||")) {
            // The right side is read into a variable first: calling logical_and() within the "||"
            // below could skip it and leave the position before the operand. So there is no short
            // circuit, and "a == 0 || 1/a > 2" fails for a = 0.
            const Real w = logical_and();
            v = (v != 0 || w != 0) ? 1 : 0;
        }
        return v;
    }

    Real logical_and() {
        Real v = comparison();
        while (take("&&")) {
            // Read in full whatever the left side is, for the same reason as in logical_or().
            const Real w = comparison();
            v = (v != 0 && w != 0) ? 1 : 0;
        }
        return v;
    }

    // All comparisons share one level and go left to right on the 1 or 0 so far: "3 > 2 > 1"
    // compares 1 > 1 and gives 0. The two-character operators are tried before "<" and ">", which
    // would otherwise take their first character.
    Real comparison() {
        Real v = sum();
        for (;;) {
            bool result = false;
            if (take("==")) {
                result = v == sum();
            } else if (take("!=") || take("<>")) {
                result = v != sum();
            } else if (take("<=")) {
                result = v <= sum();
            } else if (take(">=")) {
                result = v >= sum();
            } else if (take("<")) {
                result = v < sum();
            } else if (take(">")) {
                result = v > sum();
            } else {
                return v;
            }
            v = result ? 1 : 0;
        }
    }

    Real sum() {
        // The first term has no operator before it, so its sign goes through unary() and covers a
        // whole power: "-2^2" is -4. Later terms go through signed_operand().
        Real v = product(false);
        for (;;) {
            if (take("+")) {
                v = checked(v + product(true));
            } else if (take("-")) {
                v = checked(v - product(true));
            } else {
                return v;
            }
        }
    }

    // Factors; the first comes right after an operator when `after_operator`.
    Real product(bool after_operator) {
        Real v = after_operator ? signed_operand() : unary();
        for (;;) {
            if (next_is("**")) return v; // a power is read below
            if (take("*")) {
                v = checked(v * signed_operand());
            } else if (take("/")) {
                const Real d = signed_operand();
                // In a branch not taken a name reads as 0, so a zero divisor there means nothing;
                // the NaN or infinity of the division below is then dropped by checked().
                if (live_ && d == 0) fail("division by zero");
                v = checked(v / d);
            } else if (take("%")) {
                // The remainder with the sign of the dividend, as C's fmod.
                const Real d = signed_operand();
                if (live_ && d == 0) fail("division by zero");
                v = checked(std::fmod(v, d));
            } else {
                return v;
            }
        }
    }

    // The operand of a binary operator, which may carry a sign ("2*-3"). A
    // sign there on a power is refused: ngspice reads "2*-2^2" as 8 and
    // "3*-a^2" as 3*a^-2, neither the -(2^2) of the usual rule.
    Real signed_operand() {
        skip_blanks();
        // Kept so that the message can quote the operand from its sign onwards.
        const std::size_t from = pos_;
        if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) {
            const bool minus = text_[pos_] == '-';
            ++pos_;
            const Deeper deeper(*this);
            bool raised = false;
            // Calls power() and not unary(), so one sign is accepted after an operator: "2*-3" is
            // read, "2*--3" is malformed.
            const Real v = power(&raised);
            if (raised)
                fail("\"" + std::string(text_.substr(from, pos_ - from)) +
                     "\": a sign after an operator, on a power, which ngspice reads its own "
                     "way; write the parentheses, as in (-x^y)");
            return minus ? -v : v;
        }
        return unary();
    }

    // Signs and "!" bind looser than a power, so "!a^2" negates the square. Each one recurses,
    // hence the depth count even without parentheses.
    Real unary() {
        if (take("-")) {
            const Deeper deeper(*this);
            return -unary();
        }
        if (take("+")) {
            const Deeper deeper(*this);
            return unary();
        }
        if (next_is("!") && !next_is("!=")) {
            take("!");
            const Deeper deeper(*this);
            return unary() == 0 ? 1 : 0;
        }
        return power(nullptr);
    }

    // primary (("^" | "**") exponent)*, left to right.
    Real power(bool* raised) {
        Real v = primary();
        for (;;) {
            // Looping here, not recursing, groups from the left: "2^3^2" is (2^3)^2 = 64.
            if (!take("**") && !take("^")) return v;
            if (raised) *raised = true;
            const Real e = exponent();
            if (live_) {
                // The power would be infinite and refused by checked() anyway; this test names the
                // real cause.
                if (v == 0 && e < 0) fail("division by zero");
                v = checked(magnitude_power(v, e));
            }
        }
    }

    // A power's right operand: a primary with any signs before it.
    Real exponent() {
        // The sign belongs to this exponent alone: "2^-3^2" is (2^-3)^2 = 1/64.
        if (take("-")) {
            const Deeper deeper(*this);
            return -exponent();
        }
        if (take("+")) {
            const Deeper deeper(*this);
            return exponent();
        }
        return primary();
    }

    Real primary() {
        skip_blanks();
        if (pos_ >= text_.size()) fail("malformed expression: it ends where a value should come");
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            const Deeper deeper(*this);
            // Starting again from the top level allows anything inside the parentheses, including
            // a "?:" in the first branch of another, since ternary() then no longer sees its "?".
            const Real v = ternary();
            if (!take(")")) fail("malformed expression: \"(\" without its \")\"");
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && pos_ + 1 < text_.size() &&
             std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))))
            return number();
        if (is_name_start(c)) return name();
        fail("malformed expression: \"" + std::string(text_.substr(pos_)) +
             "\" where a value should come");
    }

    // Digits, a point, an exponent, then the scale and unit letters glued on.
    Real number() {
        const std::size_t from = pos_;
        const auto digits = [&] {
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        };
        digits();
        if (pos_ < text_.size() && text_[pos_] == '.') ++pos_, digits();
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            std::size_t j = pos_ + 1;
            if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
            // The "e" is an exponent only if a digit follows, after an optional sign. In "2e+a" it
            // is left to the letters below, and the "+" remains an operator.
            if (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) {
                pos_ = j;
                digits();
            }
        }
        // Letters, and the bytes of a UTF-8 letter such as the micro sign.
        const std::size_t letters_from = pos_;
        while (pos_ < text_.size() && (std::isalpha(static_cast<unsigned char>(text_[pos_])) ||
                                       static_cast<unsigned char>(text_[pos_]) >= 0x80))
            ++pos_;
        const std::string_view written = text_.substr(from, pos_ - from);
        // Tested on the lowered letters, so "5MIL" and "5mils" are refused too, even in a branch
        // not taken.
        if (lower_case(text_.substr(letters_from, pos_ - letters_from)).starts_with("mil"))
            fail("\"" + std::string(written) +
                 "\": ngspice reads mil as milli inside an expression, as 25.4e-6 outside "
                 "one; write the number out");
        const auto v = parse_value(written);
        if (!v) fail("\"" + std::string(written) + "\" is not a number");
        return *v;
    }

    Real name() {
        const std::size_t from = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
        const std::string id = lower_case(text_.substr(from, pos_ - from));
        // Blanks may stand before the parenthesis, so "sqrt (4)" is a call; a parameter name
        // cannot be followed by "(".
        if (take("(")) return call(id);
        // No lookup in a branch not taken, so an unknown or failing parameter there is no error.
        if (!live_) return 0;
        const Deeper deeper(*this);
        // Passes the raised depth on, so that a lookup which evaluates another expression can go
        // on counting from here.
        const NameValue found = lookup_(id, depth_);
        if (found.known) {
            // The name exists but has no value: the empty reason tells the caller that the failure
            // is reported elsewhere.
            if (!found.value) fail("");
            return *found.value;
        }
        // Comes after the lookup, so a parameter named "pi" takes precedence over the constant.
        if (id == "pi") return std::numbers::pi;
        fail(id + " is not a parameter");
    }

    Real call(const std::string& id) {
        const Deeper deeper(*this);
        std::vector<Real> args;
        // Separates "f()" with no arguments from a list, in which each comma must be followed by
        // an expression.
        if (!take(")")) {
            do {
                args.push_back(ternary());
            } while (take(","));
            if (!take(")")) fail("malformed expression: \"" + id + "(\" without its \")\"");
        }
        // Built-ins are searched first, so a function from the caller with the same name is not
        // reached.
        if (const Function* f = function_named(id)) {
            if (args.size() != static_cast<std::size_t>(f->arity))
                fail(arity_reason(id, static_cast<std::size_t>(f->arity), args.size()));
            if (!live_) return 0;
            return checked(f->apply(args));
        }
        if (!live_) return 0;
        // The caller may give no function lookup at all. An empty answer means the name is
        // unknown, while an answer without a value carries its own reason.
        if (functions_)
            if (const auto e = functions_(id, args, depth_)) {
                if (!e->value) fail(e->error);
                return checked(*e->value);
            }
        fail(id + "() is not a function ZEST knows");
    }
};

} // namespace

// Success gives the value and an empty reason, failure no value and the reason, which may be empty
// as well: test the value, not the text. Only Failed is caught; another exception, such as one
// from a lookup, passes through.
Evaluation evaluate_expression(std::string_view text, const NameLookup& lookup, int depth,
                               const FunctionLookup& functions) {
    Reader reader(text, lookup, functions, depth);
    try {
        return {reader.whole(), {}};
    } catch (const Failed& f) {
        return {std::nullopt, f.reason};
    }
}

} // namespace zest::spice
