// The expanding stage against ngspice's own: decks with parameters,
// expressions and nested subcircuits, flattened and written back as plain
// decks, give in ngspice the rows that ngspice gives for the decks as written.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "oracle/oracle.h"
#include "spice/expand.h"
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
            if (c.kind == 'K') c.fields[1] = named('L', c.fields[1]), c.fields[2] = named('L', c.fields[2]);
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
}

} // namespace
} // namespace zest::oracle
