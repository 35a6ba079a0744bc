// The translating stage on expanded decks built by hand: which entries a
// deck's cards become, which node is the input and which the output, what
// is said about what is dropped or assumed, and every refusal, each at its
// card, all of them in one pass.
#include <gtest/gtest.h>

#include <sstream>

#include "forms/value.h"
#include "spice/command_file.h"
#include "spice/deck.h"
#include "spice/netlist.h"
#include "spice/import.h"
#include "spice/translate.h"
#include "support/session.h"

namespace zest::spice {
namespace {

// An expanded deck from lines as a deck would hold them, line 1 the title:
// each line split at blanks into a card (kind '.' for a control card),
// "* ZEST" lines kept as ZEST comments, and the lines from .control to .endc
// as the block's lines.
ExpandedDeck expanded(const std::vector<std::string>& lines) {
    ExpandedDeck d;
    d.title = {{"deck.cir", 1}, "a test deck"};
    bool control = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Place place{"deck.cir", i + 2};
        const std::string& text = lines[i];
        // The flag is set before the line is stored and cleared only after, so both .control and
        // .endc end up in the block's lines. Testing for the block first also keeps its commands,
        // such as run or print, from becoming cards.
        if (text == ".control") control = true;
        if (control) {
            d.control.push_back({place, text});
            if (text == ".endc") control = false;
            continue;
        }
        if (text.starts_with("* ZEST")) {
            d.zest_comments.push_back({place, text});
            continue;
        }
        // The stream splits at blanks only, so a test deck must write anything that is to be one
        // field without blanks inside, as in POLY(1) or vdb(out,0). A line needs at least one
        // field, because the kind is read from the first character of the first.
        std::istringstream in(text);
        Card c{place, 0, {}};
        for (std::string f; in >> f;) c.fields.push_back(f);
        // Only the kind is put in upper case. The fields keep the deck's spelling, which is why a
        // message can name Vin or Eop as the deck wrote it.
        c.kind = c.fields[0][0] == '.' ? '.' : static_cast<char>(std::toupper(c.fields[0][0]));
        d.cards.push_back(c);
    }
    return d;
}

// What a translation gave, with problems and notes already turned into text, so that a test
// compares place, card name and wording in one string. A refused deck leaves the optional empty,
// so it has to be tested before it is dereferenced.
struct Translated {
    std::optional<ImportedDeck> deck;
    std::vector<std::string> problems;
    std::vector<std::string> notes;
};

// Runs hand-written lines through expanded and translate_deck without the deck reader. The options
// matter only to the tests that name the output node themselves.
Translated translate(const std::vector<std::string>& lines, TranslateOptions options = {}) {
    std::vector<Problem> problems;
    std::vector<Note> notes;
    Translated t;
    t.deck = translate_deck(expanded(lines), options, problems, notes);
    for (const auto& p : problems) t.problems.push_back(problem_text(p));
    for (const auto& n : notes) t.notes.push_back(note_text(n));
    return t;
}

// Ends each line with a newline, and gives an empty string for an empty list. Comparing two joined
// lists therefore checks content, order and count at once, and a failure prints as readable text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// Looks for one whole line, place included, and says nothing of the others. Tests that must rule
// out extra lines compare the joined text instead.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// An entry as "R 1 2 1000": its letter, nodes and values.
std::string entry_text(const ImportedEntry& e) {
    std::string text(1, e.element.kind);
    // Only the first node_count nodes and, below, the first value_count values belong to the
    // entry, so the loops stop at these counts and not at the size of the arrays.
    for (int i = 0; i < e.element.node_count; ++i)
        text += ' ' + std::to_string(e.element.nodes[static_cast<std::size_t>(i)]);
    // deck_number sets the spelling that the expected strings must follow: 1k appears as 1000 and
    // 1u as 1e-06.
    for (int i = 0; i < e.element.value_count; ++i)
        text += ' ' + deck_number(e.element.values[static_cast<std::size_t>(i)]);
    return text;
}
// Keeps the order of the entries, so a comparison with a list of texts also fails when the right
// entries come in the wrong order.
std::vector<std::string> entries_of(const ImportedDeck& d) {
    std::vector<std::string> out;
    for (const auto& e : d.entries) out.push_back(entry_text(e));
    return out;
}

const std::vector<std::string> rc = {"V1 in 0 AC 1", "R1 in out 1k", "C1 out 0 1u",
                                     ".print ac vdb(out)"};

TEST(Translate, each_card_becomes_its_entries_with_nodes_joined_and_numbered) {
    using Lines = std::vector<std::string>;
    // The G card case shows how one source becomes four FETs. G1 3 4 1 2 -2m draws gm times v(1) -
    // v(2) out of node 3 and into node 4, so the J entries, written gate, source, drain and gm,
    // are -0.002 and 0.002 at drain 3, then 0.002 and -0.002 at drain 4. G2 has the ground as one
    // output and one control node, so a single J is enough.
    const struct {
        const char* what;
        Lines deck;
        // Values come out after the instance parameters: r=1k m=2 gives 500, c=1n m=4 gives 4e-09,
        // l=1m m=4 gives 0.00025, and ac=2k replaces the 1k before it. A resistor of 0 becomes
        // 0.001. For the coupled coils the ratio is the root of 4m/1m, which is 2, and the
        // negative coupling swaps the secondary's nodes from 2 0 to 0 2 while the entry keeps 0.5.
        Lines entries;
        // The expected sentence gives the node's number, its name in the deck and the source that
        // drives it, so it checks the numbering as well as the choice.
        const char* in;
        // The line is that of the card or .control command which prints the voltage. In the case
        // that prints v(in), i(v1) and vdb(out,0), the first is the input and the second a
        // current, so the third is chosen.
        const char* out;
    } cases[] = {
        {"node names are one node whatever their case",
         {"Vin IN 0 AC 1", "R1 in out 1k", "C1 OUT 0 1u", ".print ac v(Out)"},
         {"R 1 2 1000", "C 2 0 1e-06"},
         "in: node 1 (IN), driven by Vin (line 2)",
         "out: node 2 (out), printed on line 5"},
        {"a supply is a short to the ground; a 0 V ammeter joins two nodes",
         {"Vcc vcc 0 DC 12", "V1 in 0 AC 1", "R1 in a 1k", "Vam a b 0", "R2 b out 2k",
          "R3 out vcc 3k", ".print ac v(out)"},
         {"R 1 2 1000", "R 2 3 2000", "R 3 0 3000"},
         "in: node 1 (in), driven by V1 (line 3)",
         "out: node 3 (out), printed on line 8"},
        {"a DC current source is left out; an AC current source drives the input",
         {"I1 0 in AC 1", "Ibias 0 out DC 1m", "R1 in out 1k", "R2 out 0 1k",
          ".print ac v(out)"},
         {"R 1 2 1000", "R 2 0 1000"},
         "in: node 1 (in), driven by I1 (line 2)",
         "out: node 2 (out), printed on line 6"},
        {"instance parameters: r=, c=, l=, m= (parallel), ac= (the AC resistance)",
         {"V1 1 0 AC 1", "R1 1 2 r=1k m=2", "C1 2 0 c=1n m=4", "L1 2 3 l=1m m=4",
          "R2 3 0 1k ac=2k", "R3 3 0 4k tc1=0.01 tc2=1e-5", "C2 3 0 1p ic=2", "R4 3 0 0",
          ".print ac v(3)"},
         {"R 1 2 500", "C 2 0 4e-09", "L 2 3 0.00025", "R 3 0 2000", "R 3 0 4000", "C 3 0 1e-12",
          "R 3 0 0.001"},
         "in: node 1 (1), driven by V1 (line 2)",
         "out: node 3 (3), printed on line 10"},
        {"a G card of four distinct nodes is a FET from the ground for each output and control node; one sharing a node is one",
         {"V1 1 0 AC 1", "R1 1 0 1k", "R2 2 0 1k", "R3 3 0 1k", "R4 4 0 1k",
          "G1 3 4 1 2 -2m", "G2 4 0 1 0 1e-300", ".print ac v(4)"},
         {"R 1 0 1000", "R 2 0 1000", "R 3 0 1000", "R 4 0 1000", "J 1 0 3 -0.002",
          "J 2 0 3 0.002", "J 1 0 4 0.002", "J 2 0 4 -0.002", "J 1 0 4 1e-300"},
         "in: node 1 (1), driven by V1 (line 2)",
         "out: node 4 (4), printed on line 9"},
        {"a negative coupling turns the secondary round",
         {"V1 1 0 AC 1", "L1 1 0 1m", "L2 2 0 4m", "K1 L1 L2 -0.5", "R1 2 0 50",
          ".print ac v(2)"},
         {"T 1 0 0 2 0.001 2 0.5", "R 2 0 50"},
         "in: node 1 (1), driven by V1 (line 2)",
         "out: node 2 (2), printed on line 7"},
        {"the output is the first voltage printed that is not the input",
         {"V1 in 0 AC 1", "R1 in out 1k", "C1 out 0 1u", ".print ac v(in) i(v1) vdb(out,0)"},
         {"R 1 2 1000", "C 2 0 1e-06"},
         "in: node 1 (in), driven by V1 (line 2)",
         "out: node 2 (out), printed on line 5"},
        {"a measurement names the output",
         {"V1 in 0 AC 1", "R1 in out 1k", "C1 out 0 1u", ".meas ac bw when vdb(out,gnd)=-3"},
         {"R 1 2 1000", "C 2 0 1e-06"},
         "in: node 1 (in), driven by V1 (line 2)",
         "out: node 2 (out), printed on line 5"},
        {"and the node voltages a deck saves, as KiCad's decks do",
         {"V1 /in GND dc 0 ac 1", "R1 /in Net-_C1-Pad1_ 1k", "C1 Net-_C1-Pad1_ GND 100n",
          ".save @r1[i]", ".save V(/in)", ".save V(Net-_C1-Pad1_)"},
         {"R 1 2 1000", "C 2 0 1e-07"},
         "in: node 1 (/in), driven by V1 (line 2)",
         "out: node 2 (Net-_C1-Pad1_), printed on line 7"},
        {"a POLY(1) source of a constant and a linear coefficient is the linear source, written either way",
         {"V1 1 0 AC 1", "R1 1 0 1k", "E1 2 0 POLY(1) 1 0 0.5 5", "R2 2 3 1k",
          "G1 3 0 poly 1 2 0 1m 2m", "R3 3 0 1k", ".print ac v(3)"}, // as "poly (1) (2 0)" is read
         {"R 1 0 1000", "A 1 0 2 0 5 1e-06 1e+30", "R 2 3 1000", "J 2 0 3 0.002", "R 3 0 1000"},
         "in: node 1 (1), driven by V1 (line 2)",
         "out: node 3 (3), printed on line 8"},
        {"so does a print of the .control block",
         {"V1 in 0 AC 1", "R1 in out 1k", "C1 out 0 1u", ".control", "run",
          "wrdata out.txt vp(out)", ".endc"},
         {"R 1 2 1000", "C 2 0 1e-06"},
         "in: node 1 (in), driven by V1 (line 2)",
         "out: node 2 (out), printed on line 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Translated t = translate(c.deck);
        // The deck is dereferenced below, so a refusal has to end the test here. It ends the whole
        // test, not just this case, and prints the problems that caused it.
        ASSERT_TRUE(t.deck) << joined(t.problems);
        EXPECT_EQ(entries_of(*t.deck), c.entries);
        EXPECT_EQ(t.deck->in_choice, c.in);
        EXPECT_EQ(t.deck->out_choice, c.out);
    }
}

// The FETs of a general G card stamp what the source is: its current
// gm v(nc+, nc-) from n+ through it into n-, whatever the sign or size of gm.
TEST(Translate, the_fets_of_a_general_transconductance_stamp_its_matrix) {
    // The values cover both signs, a very small number, one below the smallest normal double and
    // zero. Each has to pass through the command file's text and come back exactly, since the
    // checks below allow no tolerance.
    for (const char* gm : {"5m", "-2.5", "1e-30", "-4.9e-320", "0"}) {
        SCOPED_TRACE(gm);
        // The nodes are named 1 to 4, so they keep these numbers and the matrix indices below can
        // be read straight from the deck. Each node has its own 1k to the ground, which keeps any
        // part of the circuit from floating.
        const Translated t = translate({"V1 1 0 AC 1", "R1 1 0 1k", "R2 2 0 1k", "R3 3 0 1k",
                                        "R4 4 0 1k", std::string("G1 3 4 1 2 ") + gm,
                                        ".print ac v(4)"});
        ASSERT_TRUE(t.deck) << joined(t.problems);
        const auto r = testing::run_session("G\nd.scr\nP\n",
                                            {{"d.scr", command_file_text(*t.deck, "d.cir")}});
        ASSERT_EQ(r.status, 0);
        // The expected value is parsed from the same text as the card, so both sides hold the same
        // rounding of the decimal number.
        const Real g = *parse_value(gm);
        const auto& m = r.state->circuit.gmat;
        // Row 3 is the current leaving n+, which is gm v(1) - gm v(2); row 4 is n- and has the
        // opposite signs. With gm 0 the negated value is -0.0, which still compares equal to 0.
        EXPECT_EQ(m[3][1], g);
        EXPECT_EQ(m[3][2], -g);
        EXPECT_EQ(m[4][1], -g);
        EXPECT_EQ(m[4][2], g);
        // The source's current does not depend on the voltage across its output, so nothing may
        // link nodes 3 and 4.
        EXPECT_EQ(m[3][4], 0.0);
        // The diagonal holds only the 1k resistor, 1/1000: the control nodes differ from the
        // output nodes, so no FET adds to these cells.
        EXPECT_EQ(m[3][3], 1e-3);
        EXPECT_EQ(m[4][4], 1e-3);
    }
}

TEST(Translate, each_deck_zest_cannot_take_is_refused_at_its_card_with_its_reason) {
    using Lines = std::vector<std::string>;
    std::vector<std::string> nodes21 = {"V1 1 0 AC 1"};
    for (int n = 1; n <= 20; ++n)
        nodes21.push_back("R" + std::to_string(n) + " " + std::to_string(n) + " " +
                          std::to_string(n + 1) + " 1k");
    nodes21.push_back("Vs 5 x DC 0"); // a join does not make a node
    // Vs shorts x to node 5, so R21 runs from node 5 to the ground. If x were counted as a node of
    // its own, the message would say 22 and not 21.
    nodes21.push_back("R21 x 0 1k");
    nodes21.push_back(".print ac v(2)");
    // Some pairs show where a limit lies. In POLY(1) a constant and a linear coefficient are
    // accepted elsewhere, but a third coefficient of 0.1 makes the source nonlinear. The sweep of
    // 11 points from 1000 to 1000.000001 Hz has 10 steps of 1e-07 Hz, under the least step of
    // 1e-6.
    const struct {
        // In the temperature cases, dtemp=5 on top of .temp 50 gives 55 degrees for R1, while
        // temp=27 on R2 overrides .temp and puts it at the nominal, so only R1 is refused. With
        // tnom=20 and no .temp the element is at 27, which is then away from the nominal.
        Lines deck;
        // The complete list in the order of reporting. An empty list means the deck must be
        // accepted: with Vdd a short, top is the ground, and V1 drives in against it.
        Lines problems;
    } cases[] = {
        {{"V1 1 0 AC 1", "R1 1 0 1k", "E1 2 0 POLY(1) 1 0 0 5 0.1", "R2 2 0 1k", ".print ac v(2)"},
         {"deck.cir:4: E1: a behavioural or nonlinear source has no ZEST entry; ZEST's "
          "controlled sources are linear (two output nodes, two control nodes and a gain)"}},
        {{"V1 1 0 AC 1 Rser=50", "R1 1 2 1k", "C1 2 0 1n", ".ac dec 10 1 1k", ".print ac v(2)"},
         {"deck.cir:2: V1: Rser=50 has no place in an independent source"}}, // and no "no AC source"
        {{"V1 1 0 AC 1", "R1 1 3 1k", "Eop 3 0 opamp 0 2", ".print ac v(3)"},
         {"deck.cir:4: Eop: node opamp has no admittance to anything: only Eop (line 4) names "
          "it, and ngspice finds such a circuit singular"}},
        {{"C1 out 0 1e-8", "V1 in 0 AC 1", ".print ac v(out)"},
         {"deck.cir:3: V1: node in has no admittance to anything: only V1 (line 3) names it, "
          "and ngspice finds such a circuit singular"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k", "F1 2 0 V1 3", "H1 2 0 V1 3", "B1 2 0 V=V(1)^2",
          "A1 1 2 amp", ".print ac v(2)"},
         {"deck.cir:4: F1: a current-controlled source has no ZEST entry; ZEST's controlled "
          "sources are controlled by a voltage",
          "deck.cir:5: H1: a current-controlled source has no ZEST entry; ZEST's controlled "
          "sources are controlled by a voltage",
          "deck.cir:6: B1: a behavioural source has no ZEST entry; ZEST's sources are linear",
          "deck.cir:7: A1: an XSPICE code model has no ZEST entry"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k", "I2 2 0 AC 1", ".print ac v(2)"},
         {"deck.cir:4: I2: a second AC source; ZEST's gain is V(out)/V(in) for one input (V1, "
          "line 2, drives it)"}},
        {{"Vdd top 0 5", "V1 in top AC 1", "R1 in x 1k", "R2 x top 1k", ".print ac v(x)"},
         {}}, // the supply grounds the source's other node: it drives in
        {{"V1 a b AC 1", "Vx b c 0", "R1 a c 1k", "R2 c 0 1k", ".print ac v(a)"},
         {"deck.cir:2: V1: the source lies between nodes a and b, neither of them the ground "
          "once the voltage sources without an AC value are shorts; ZEST's input is a node "
          "driven against the ground (0 or gnd)"}},
        {{"V1 1 0 AC 1", "Vdc 1 0 DC 1", "R1 1 0 1k", ".print ac v(1)"},
         {"deck.cir:2: V1: both its nodes are the ground once the voltage sources without an "
          "AC value are shorts; it drives nothing"}},
        {{"V1 1 0 AC 1", "L1 1 0 1m", "L2 2 0 1m", "L3 3 0 1m", "K1 L1 L2 0.5", "K2 L2 L3 0.5",
          "R1 2 3 1k", ".print ac v(3)"},
         {"deck.cir:7: K2: L2 is coupled by K1 already; ZEST's transformer couples two "
          "windings, and a winding belongs to one transformer"}},
        {nodes21,
         {"deck.cir:22: R20: the circuit has 21 nodes once the voltage sources without an AC "
          "value are shorts; ZEST numbers 20 besides the ground"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k", "R1 2 0 1k", ".print ac v(2)"},
         {"deck.cir:4: R1: a second element named R1 (the first is on line 3)"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k", "C1 2 0 1n"},
         {"deck.cir:1: deck: the deck prints no node voltage but the input: name the output with "
          "--out NODE"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k", "C1 2 0 1n", ".print ac v(1) v(2,1)"},
         {"deck.cir:1: deck: the deck prints no node voltage but the input: name the output with "
          "--out NODE"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k", "C1 2 0 1n", ".print ac v(3)"},
         {"deck.cir:5: .print: no element touches node 3, which v(3) prints"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k", "C1 2 0 1n", ".ac lin 11 1000 1000.000001", ".print ac v(2)"},
         {"deck.cir:5: .ac: a step of 1e-07 Hz is below the least step ZEST takes, 1e-6 Hz"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k", "C1 2 0 1n", ".ac dec 10 1e-9 1", ".print ac v(2)"},
         {"deck.cir:5: .ac: a sweep from 1e-9 Hz: ZEST's sweep starts at 1e-6 Hz at the lowest"}},
        {{"V1 1 2 AC 1", "R1 1 2 1k", ".print ac v(2)"},
         {"deck.cir:2: V1: the source lies between nodes 1 and 2, neither of them the ground "
          "once the voltage sources without an AC value are shorts; ZEST's input is a node "
          "driven against the ground (0 or gnd)"}},
        {{"V1 1 0 AC 1", "L1 1 0 1m", "L2 2 3 1m", "K1 L1 L2 0.5", "R1 2 3 1k", ".print ac v(2)"},
         {"deck.cir:4: L2: no element connects nodes 2 and 3 to the ground (a part of the "
          "circuit that floats); ngspice finds such a circuit singular"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k m=0", "R2 2 0 1k tc1=0.01", ".temp 50", "W1 1 2 ctl wmod",
          ".frobnicate", ".print ac v(2)"},
         {"deck.cir:3: R1: m=0 is no number of elements in parallel (above 0)",
          "deck.cir:4: R2: its temperature coefficients change its value at 50 degrees (.temp, "
          "line 5), away from the nominal 27; ZEST takes the value as given",
          "deck.cir:6: W1: an element of type W has no ZEST entry (ZEST takes R, C, L, K, T, E, "
          "G, V and I)",
          "deck.cir:7: .frobnicate: an unknown control line"}},
        {{"V1 1 0 AC 1", "R1 1 2 1k tc1=0.01 dtemp=5", "R2 2 0 1k tc=0,1e-6 temp=27", ".temp 50",
          "C1 2 0 1n", ".print ac v(2)"},
         {"deck.cir:3: R1: its temperature coefficients change its value at 55 degrees, away from the "
          "nominal 27; ZEST takes the value as given"}},
        {{".options tnom=20", "V1 1 0 AC 1", "R1 1 2 1k tc2=1e-5", "C1 2 0 1n", ".print ac v(2)"},
         {"deck.cir:4: R1: its temperature coefficients change its value at 27 degrees, away from the "
          "nominal 20; ZEST takes the value as given"}},
        {{"V1 1 0 AC 1", "R1 1 2 4k7", "C1 2", "R2 2 0 1k ac", "E1 2 0 value={v(1)}",
          ".print ac v(2)"},
         {"deck.cir:3: R1: 4k7 is not a value: a number, then at most a scale (f p n u m k meg "
          "g t) and unit letters",
          "deck.cir:4: C1: the line ends after 1 of its 2 fields (two nodes and a value)",
          "deck.cir:5: R2: ac has no place in the ZEST entry (a model or a value too many)",
          "deck.cir:6: E1: a behavioural or nonlinear source has no ZEST entry; ZEST's "
          "controlled sources are linear (two output nodes, two control nodes and a gain)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.deck));
        const Translated t = translate(c.deck);
        // A deck has to come back exactly when no problem is expected, so a refusal without a
        // reason fails here, and so does a deck returned along with problems.
        EXPECT_EQ(t.deck.has_value(), c.problems.empty());
        // Compares the full text, so a follow-up message that repeats an earlier fault also fails.
        // The V1 with Rser=50, for instance, must give one problem and no second one about a
        // lacking AC source.
        EXPECT_EQ(joined(t.problems), joined(c.problems));
    }
}

TEST(Translate, a_count_of_nodes_past_20_says_how_many_the_biased_devices_add) {
    std::vector<std::string> lines = {"V1 1 0 AC 1"};
    for (int n = 1; n <= 20; ++n)
        lines.push_back("R" + std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n + 1) + " 1k");
    lines.push_back(".print ac v(2)");
    // Built by hand instead of through the translate helper, because the counts of biased devices
    // have to be set on the expanded deck before it is translated.
    ExpandedDeck deck = expanded(lines);
    deck.biased = 2;
    // The number that the message gives as "add 5 of them". The count of devices, 2, does not
    // appear in the text.
    deck.own_nodes = 5;
    std::vector<Problem> problems;
    std::vector<Note> notes;
    EXPECT_FALSE(translate_deck(deck, {}, problems, notes));
    // Stops the test before problems[0] is read from an empty list, and checks that the extra
    // explanation is part of the one refusal and not a second problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problem_text(problems[0]),
              "deck.cir:22: R20: the circuit has 21 nodes once the voltage sources without an AC value are "
              "shorts; ZEST numbers 20 besides the ground; the devices biased by ngspice add 5 of them, each "
              "device's note names its own");
}

TEST(Translate, what_is_dropped_or_assumed_is_said_once) {
    const Translated t = translate({"V1 in 0 DC 0 AC 2 90", "Vcc vcc 0 12", "Ib vcc out 1m",
                                    "R1 in out 1k tc1=0.01", "C1 out 0 1u ic=0", "R2 out vcc 1meg",
                                    ".tran 1u 1m", ".options reltol=1e-4", ".ac lin 40 500000 500000",
                                    ".print ac v(out)", ".control", "run", "set x = 1", "print v(out)",
                                    ".endc"});
    ASSERT_TRUE(t.deck) << joined(t.problems);
    // The whole list is compared, so a note given twice fails. The order counts too: the sweep's
    // note comes last although its card stands before the .control block.
    EXPECT_EQ(joined(t.notes),
              joined({"deck.cir:2: note: V1's AC 2 90: ZEST's gain is the ratio V(out)/V(in), which the "
                      "source's magnitude and phase do not change",
                      "deck.cir:3: note: Vcc has no AC value: a short at AC, so its nodes vcc and 0 are "
                      "one node",
                      "deck.cir:4: note: Ib has no AC value: open at AC, left out",
                      "deck.cir:5: note: R1: its temperature coefficients have no effect at the nominal "
                      "temperature, at which ZEST takes its value",
                      "deck.cir:6: note: C1: ic= is a transient analysis's start; ignored",
                      "deck.cir:8: note: ignored .tran: ZEST runs the AC analysis only",
                      "deck.cir:9: note: ignored .options",
                      "deck.cir:13: note: the .control block's own commands are not run (run and set)",
                      "deck.cir:10: note: its 40 points are all at 500000 Hz; ZEST sweeps that "
                      "frequency once"}));
    // One point, which a replay sweeps once.
    const auto r = testing::run_session("G\nd.scr\nN\n\nP\n",
                                        {{"d.scr", command_file_text(*t.deck, "d.cir")}});
    ASSERT_EQ(r.status, 0);
    // Forty points between equal limits have a step of 0, so the sweep is carried over as equal
    // start and stop frequencies.
    EXPECT_EQ(r.state->settings.fmin, 5e5);
    EXPECT_EQ(r.state->settings.fmax, 5e5);
    // The replay must take each answer in the command file, equal limits included, without
    // complaint on the screen.
    EXPECT_EQ(r.screen.find("invalid entry"), std::string::npos) << r.screen;
}

TEST(Translate, an_impossible_display_comment_keeps_the_start_gain_limits) {
    std::vector<std::string> deck = rc;
    deck.insert(deck.begin(), "* ZEST display: disp prn ymax 5 ymin 30");
    const Translated t = translate(deck);
    ASSERT_TRUE(t.deck) << joined(t.problems);
    // Refusing the gain limits does not throw away the rest of the comment: disp prn still takes
    // effect.
    EXPECT_FALSE(t.deck->settings.disp);
    // The two limits are kept or replaced as a pair. A ymax of 5 would be possible above the kept
    // ymin of -50, yet it is not taken alone.
    EXPECT_EQ(t.deck->settings.ymax, 0);
    EXPECT_EQ(t.deck->settings.ymin, -50);
    EXPECT_TRUE(has(t.notes, "deck.cir:2: note: the display's ymax 5 is not above its ymin 30, which "
                             "ZEST refuses; the gain limits 0 and -50 are kept"));
}

TEST(Translate, the_output_named_by_the_caller_wins_and_must_be_a_node) {
    // The upper-case name matches node in, and the choice is reported in the deck's spelling. The
    // caller may also name the input node, which the search through printed voltages passes over,
    // and the name wins over the deck's own vdb(out).
    const Translated named = translate(rc, {.out_node = "IN"});
    ASSERT_TRUE(named.deck);
    EXPECT_EQ(named.deck->out_choice, "out: node 1 (in), named by --out");
    const Translated missing = translate(rc, {.out_node = "nowhere"});
    EXPECT_FALSE(missing.deck);
    // The name comes from the caller and not from a card, so the message has the file but no line
    // number.
    EXPECT_EQ(joined(missing.problems),
              "deck.cir: --out nowhere: no element of the deck touches node nowhere\n");
    // The ground has its own refusal. C1 does touch node 0, so the message about a node that no
    // element touches would be untrue here.
    const Translated ground = translate(rc, {.out_node = "gnd"});
    EXPECT_EQ(joined(ground.problems), "deck.cir: --out gnd is the ground, which is no output\n");
}

TEST(Translate, nodes_are_numbered_in_order_of_appearance_unless_named_1_to_n) {
    const auto named = translate({"V1 in 0 AC 1", "R1 in mid 1k", "C1 mid GND 1n",
                                  "R2 mid out 1k", "C2 out 0 1n", ".print ac vdb(out)"});
    ASSERT_TRUE(named.deck);
    // The list holds the name of node 1 first, then node 2 and so on. GND is the ground and gets
    // no place in it.
    EXPECT_EQ(named.deck->nodes, (std::vector<std::string>{"in", "mid", "out"}));
    // The names appear as 1, 3, 2 but together are exactly 1 to 3, so each node keeps its own
    // number.
    const auto numbered = translate({"V1 1 0 AC 1", "R1 1 3 1k", "C1 3 0 1n", "R2 3 2 1k",
                                     "C2 2 0 1n", ".print ac vdb(2)"});
    ASSERT_TRUE(numbered.deck);
    EXPECT_EQ(numbered.deck->nodes, (std::vector<std::string>{"1", "2", "3"}));
    // This is the second node of R1. Numbering by appearance would have made it 2.
    EXPECT_EQ(numbered.deck->entries[0].element.nodes[1], 3);
    // Skipped numbers would leave a node no element uses; joined names are
    // one node: such decks are numbered in order of appearance.
    const auto gap = translate({"V1 1 0 AC 1", "R1 1 5 1k", "C1 5 0 1n", ".print ac v(5)"});
    ASSERT_TRUE(gap.deck);
    // Position 1 of the list is node 2, so the node named 5 is number 2 in the entries.
    EXPECT_EQ(gap.deck->nodes, (std::vector<std::string>{"1", "5"}));
    // The names 1 to 3 leave no gap, but the 0 V source Vm makes 2 and 3 one node, so two nodes
    // remain and the names cannot serve as numbers.
    const auto joins = translate({"V1 1 0 AC 1", "R1 1 2 1k", "Vm 2 3 0", "C1 3 0 1n",
                                  ".print ac v(3)"});
    ASSERT_TRUE(joins.deck);
    EXPECT_EQ(joins.deck->nodes, (std::vector<std::string>{"1", "2 = 3"}));
}

TEST(Translate, a_stop_frequency_off_the_steps_is_noted) {
    std::vector<std::string> deck = rc;
    // Ten points per decade from 10 Hz multiply by 10^0.1 each time. After 36 steps the sweep is
    // at 10^4.6, about 39810.7 Hz; the next point, about 50118.7 Hz, is past 50 kHz, so the stop
    // frequency itself is never reached.
    deck.push_back(".ac dec 10 10 50k");
    const auto t = translate(deck);
    ASSERT_TRUE(t.deck);
    EXPECT_TRUE(has(t.notes, "deck.cir:6: note: ZEST's last point is 39810.7170553498 Hz; ngspice also "
                             "sweeps the stop frequency, 50000 Hz"));
}

TEST(Translate, command_file_replays_to_the_elements_sweep_and_nodes_of_the_deck) {
    // One deck with a resistor, a FET, a transformer and a linear sweep, taken through the command
    // file's text, so the writer and the replay are checked together with the translation.
    const auto t = translate({"Vin in 0 AC 1", "R1 in g 1k", "G1 d 0 g 0 5m", "Rd d 0 4.7k",
                              "L1 d x 1m", "L2 y 0 4m", "K1 L1 L2 0.5", "Rx x 0 10", "Ry y 0 100",
                              ".ac lin 11 1k 11k", ".print ac v(y)"});
    ASSERT_TRUE(t.deck) << joined(t.problems);
    const auto r = testing::run_session("G\nd.scr\nP\n", {{"d.scr", command_file_text(*t.deck, "d.cir")}});
    ASSERT_EQ(r.status, 0);
    const Settings& s = r.state->settings;
    EXPECT_FALSE(s.fsca);
    EXPECT_EQ(s.fmin, 1e3);
    EXPECT_EQ(s.fmax, 11e3);
    // Eleven points from 1 kHz to 11 kHz have ten intervals, so the step is 10000/10 = 1000 Hz.
    EXPECT_EQ(s.fdel, 1e3);
    EXPECT_EQ(s.innode, 1);
    EXPECT_EQ(s.outnode, 5);                      // in 1, g 2, d 3, x 4, y 5
    // No resistor joins g and d, so this cell holds the FET's 5m alone.
    EXPECT_EQ(r.state->circuit.gmat[3][2], 5e-3); // the FET: drain row, gate column
    EXPECT_EQ(r.screen.find("INVALID"), std::string::npos);
}

} // namespace
} // namespace zest::spice
