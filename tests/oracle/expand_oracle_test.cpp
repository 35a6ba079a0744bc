// The expanding stage against ngspice's own: decks with parameters,
// expressions and nested subcircuits, flattened and written back as plain
// decks, give in ngspice the rows that ngspice gives for the decks as written.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "oracle/oracle.h"
#include "spice/expand.h"
#include "spice/expression.h"
#include "spice/fields.h"

namespace zest::oracle {
namespace {

// The deck's lines, as the reading stage gives them (no continuations or
// comments here): the first is the title, ".end" ends it.
spice::ReadDeck read_lines(const std::string& text) {
    spice::ReadDeck d;
    std::size_t number = 0, from = 0;
    while (from < text.size()) {
        const auto end = text.find('\n', from);
        const std::string line = text.substr(from, end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        const spice::Line l{{"deck.cir", ++number}, line};
        if (number == 1) {
            d.title = l;
        } else if (line == ".end") {
            break;
        } else if (!line.empty() && line[0] != '*') {
            d.lines.push_back(l);
        }
    }
    return d;
}

// An element's name as ngspice needs it: beginning with its letter.
std::string named(char kind, const std::string& name) {
    return std::toupper(static_cast<unsigned char>(name[0])) == kind ? name : kind + name;
}

// The flattened deck as a plain deck: no .param, no .subckt.
std::string flat_deck(const spice::ExpandedDeck& d) {
    std::string text = d.title.text + "\n";
    const auto line_of = [&](const std::vector<std::string>& fields) {
        for (std::size_t k = 0; k < fields.size(); ++k) text += (k ? " " : "") + fields[k];
        text += '\n';
    };
    for (spice::Card c : d.cards) {
        if (c.kind != '.') {
            c.fields[0] = named(c.kind, c.fields[0]);
            if (c.kind == 'K')
                c.fields[1] = named('L', c.fields[1]), c.fields[2] = named('L', c.fields[2]);
            if (c.kind == 'F' || c.kind == 'H') c.fields[3] = named('V', c.fields[3]);
        }
        line_of(c.fields);
    }
    for (const spice::Card& m : d.models) line_of(m.fields);
    return text + ".end\n";
}

void expect_flat_deck_agrees(const std::string& name, const std::string& deck) {
    SCOPED_TRACE(name);
    std::vector<spice::Problem> problems;
    std::vector<spice::Note> notes;
    const spice::ExpandedDeck expanded = spice::expand_deck(read_lines(deck), problems, notes);
    for (const spice::Problem& p : problems)
        ADD_FAILURE() << p.place.line << ": " << p.element << ": " << p.reason;
    const std::string flat = flat_deck(expanded);
    const auto original = ngspice_deck_points(deck, "in", "out");
    const auto flattened = ngspice_deck_points(flat, "in", "out");
    ASSERT_GT(original.size(), 10u) << deck;
    ASSERT_EQ(flattened.size(), original.size()) << flat;
    const auto a = compare_points(name, flattened, original, nullptr);
    EXPECT_EQ(a.compared, static_cast<int>(original.size())) << flat;
}

TEST(ExpandOracle, flattened_decks_give_ngspice_the_rows_of_the_decks_as_written) {
    expect_flat_deck_agrees("butterworth from nested sallen-key stages", R"(Fourth-order low-pass
.param fc=1k r=10k
.param c0={1/(2*3.141592653589793*fc*r)}
.subckt opamp inp inn out a0=1e5
Rin inp inn 1meg
E1 out 0 inp inn {a0}
.ends
.subckt sk in out q=0.7071
R1 in n1 {r}
R2 n1 n2 {r}
C1 n1 out {2*q*c0}
C2 n2 0 {c0/(2*q)}
Xop n2 out out opamp
.ends
.subckt lp4 in out
X1 in mid sk q=0.5412
X2 mid out sk params: q = 1.3066
.ends
V1 in 0 dc 0 ac 1
Xf in out lp4
Rload out 0 10k
.ac dec 20 10 100k
.end
)");
    expect_flat_deck_agrees("twin-t notch with quoted expressions", R"(Twin-T notch
.param f0=1.05k r0=10k c0='1/(6.283185307179586*f0*r0)'
.subckt twint in out ref r=1k c=1n
R1 in a {r}
R2 a out {r}
R3 b ref {r/2}
C1 in b {c}
C2 b out {c}
C3 a ref '2*c'
.ends
V1 in 0 ac 1
Rs in s 100
X1 s out 0 twint r={r0} c={c0}
Rl out 0 1meg m=2
.ac dec 25 100 10k
.end
)");
    expect_flat_deck_agrees("coupled resonators, a tank seeing its caller's f", R"(Coupled tanks
.param l0=10u k=0.1
.subckt tank a b
C1 a b {1/(l0*(2*3.141592653589793*f)**2)}
R1 a b 20k
.ends
.subckt pair in out f=1meg
Rs in a 50
X1 a 0 tank
X2 out 0 tank
Lc1 a 0 {l0}
Lc2 out 0 {l0}
K1 Lc1 Lc2 {k}
Rl out 0 50k
.ends
V1 in 0 ac 1
X1 in out pair f=1.2meg
.ac lin 81 0.8meg 1.6meg
.end
)");
    expect_flat_deck_agrees("functions, bare names and parameters in any order", R"(Functions
.param rr={sqrt(4)*ra} ra=1k cc={1e-9*10**2} g={max(2, min(5, 3))}
.param big={rr > 1k ? 10 : 1} lg={log(exp(2))/2} ten={log10(1e10)}
V1 in 0 ac 1
R1 in a rr
C1 a 0 cc
E1 b 0 a 0 g
R2 b c r={big*lg*ten*100}
C2 c out {cc/2}
R3 out 0 {abs(-ra)*pwr(-2,2)}
G1 out 0 a 0 {1/(rr*1k)}
.ac dec 10 10 1meg
.end
)");
    expect_flat_deck_agrees("functions of the deck (.func)", R"(Functions of the deck
.param k=2
.func twice(x) {2*x}
.func rpar(a, b) = {a*b/(a+b)}
.func cfor(f, r) '1/(2*3.141592653589793*f*r)'
.subckt s a b r=1k
.func scaled(x) 'x*r'
R1 a b {scaled(k)}
C1 b 0 {cfor(1k, scaled(k))}
.ends
V1 in 0 ac 1
R1 in a {rpar(twice(1k), 2k)}
X2 a out s r=3k
.ac dec 20 10 100k
.end
)");
    expect_flat_deck_agrees("instances in parallel (m=) and a polynomial source", R"(Multipliers
.subckt rlc a b
R1 a b 1k
C1 a b 10n
L1 a b 10m
.ends
.subckt buf in out
E1 out 0 POLY(1) in 0 0 2
.ends
V1 in 0 ac 1
Rs in a 1k
X1 a 0 rlc m=3
X2 a b buf
Rb b out 1k
X3 out 0 rlc M=2
.ac dec 20 100 100k
.end
)");
}

// ngspice's value of an expression: the AC source it gives, against one of 1 V.
Real ngspice_value(const std::string& expression) {
    const auto points = ngspice_deck_points("expression\n.param a=2 b=3 z=0\nVref in 0 ac 1\n"
                                            "Vx out 0 ac {" +
                                                expression + "}\n.ac lin 1 1 1\n.end\n",
                                            "in", "out");
    if (points.size() != 1) return std::nan("");
    return std::fabs(points[0].phase) > 90 ? -points[0].gain : points[0].gain;
}

TEST(ExpandOracle, expressions_have_the_values_ngspice_gives_them) {
    const spice::NameLookup parameters = [](const std::string& name, int) -> spice::NameValue {
        if (name == "a") return {true, 2};
        if (name == "b") return {true, 3};
        if (name == "z") return {true, 0};
        return {};
    };
    const char* expressions[] = {
        "1+2*3",
        "2**3**2",
        "-2^2",
        "2^-1",
        "a*b+1",
        "a-b-1",
        "a/b/2",
        "1 < 2 + 1",
        "1 + 2 == 3",
        "2 > 1 && 0",
        "0 || 1 && 0",
        "!0 + 1",
        "!1",
        "-a",
        "-(a+b)",
        "a^b^2",
        "(a^b)^2",
        "a^(b^2)",
        "abs(-a)",
        "sqrt(a*8)",
        "exp(1)",
        "ln(a)",
        "log(a)",
        "log10(100)",
        "sin(a)",
        "cos(a)",
        "tan(1)",
        "atan(a)",
        "asin(0.5)",
        "acos(0.5)",
        "sinh(1)",
        "cosh(1)",
        "tanh(1)",
        "floor(2.7)",
        "ceil(2.2)",
        "int(2.7)",
        "int(-2.7)",
        "nint(2.5)",
        "nint(-2.5)",
        "nint(1.5)",
        "sgn(-3)",
        "pow(a,b)",
        "pwr(-a,b)",
        "min(a,b)",
        "max(a,b)",
        "1e3*2",
        "1k/a",
        "2.5meg",
        "10u",
        "1.5n*2",
        "4p",
        "1f",
        "2g",
        "1t",
        "a > b ? a : b",
        "a < b ? a : b",
        "a == 2",
        "a != 2",
        "a <= 2",
        "a >= 3",
        "-a^2",
        "-a**2",
        "b-a^2",
        "1-2-3",
        "2*3/4*5",
        "10/4",
        "(1+2)*(3+4)",
        "-(-(-1))",
        "+a",
        "1/3",
        "0.1+0.2",
        "2^0.5",
        "a^-b^2",
        "1 ? 2 : 3",
        "z ? 2 : 3",
        "1e-3",
        ".5e1",
        "5.e1",
        "2e+2",
        "asinh(1)",
        "acosh(2)",
        "atanh(0.5)",
        "3%2",
        "a==2 && b==3",
        "!a == 0",
        "2 < 3 < 4",
        "1 - 2 < 0",
        "(a)^(-b)",
        "-(a)^2",
        "max(a*2, b+1)",
        "min( a , b )",
        "sqrt( 16 )",
        "2*(3+(4*(5-1)))",
        "1/(1+1/(1+1))",
        "a*b^2",
        "a/b^2",
        "-a*b",
        "-a/b",
        "-1",
        "- 1",
        "3 - 2 - 1",
        "2 ^ 2 ^ 3",
        "10 % 4 % 3",
        "1 + 2 * 3 ^ 2",
        "exp(-1)",
        "pow(2, -1)",
        "sqrt(2)*sqrt(2)",
        "abs(a-b)",
        "atan(1)",
        "b > a ? b - a : a - b",
        "(a > 1) + (b > 1)",
        "!(a > 1)",
        "1e-12*1e12",
        "4.7k*10n",
        "1/(2*3.14159265*1k*10n)",
        "0.5*a",
        "a ? b : 0",
        "z ? 1 : z",
        "-z",
        "0*-1",
        "1/3*3",
        "log(0.5)",
        "ln(1e-3)",
        "int(1e3/7)",
        "floor(-0.5)",
        "ceil(-0.5)",
        "nint(0.5)",
        "nint(-0.5)",
        "2**-1",
        "-2**-1",
        "a**b**z",
    };
    for (const char* text : expressions) {
        SCOPED_TRACE(text);
        const spice::Evaluation ours = spice::evaluate_expression(text, parameters);
        ASSERT_TRUE(ours.value) << ours.error;
        const Real theirs = ngspice_value(text);
        EXPECT_NEAR(*ours.value, theirs, 1e-12 * std::fabs(theirs));
    }
}

} // namespace
} // namespace zest::oracle
