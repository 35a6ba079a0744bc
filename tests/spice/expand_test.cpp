// The expanding stage: fields of a card, parameters, subcircuits flattened
// with local names, models, control cards and every refusal in one pass.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "spice/expand.h"
#include "spice/fields.h"

namespace zest::spice {
namespace {

// A deck as the reading stage gives it: the title on line 1, then the lines.
ReadDeck deck_of(const std::vector<std::string>& lines) {
    ReadDeck d;
    d.title = {{"deck.cir", 1}, "title"};
    for (std::size_t i = 0; i < lines.size(); ++i)
        d.lines.push_back({{"deck.cir", i + 2}, lines[i]});
    return d;
}

// Writes a card as its kind, a colon and its fields, such as "R: x1.r1 1 0 1k", so one string
// comparison checks the kind, the local names and the values together.
std::string card_text(const Card& c) {
    std::string s(1, c.kind);
    s += ':';
    for (const std::string& f : c.fields) s += ' ' + f;
    return s;
}

// The result of the stage in text form, for comparison with lists of strings. The deck is kept
// beside it for what the texts leave out: title, places of cards, control lines and ZEST comments.
struct Expanded {
    ExpandedDeck deck;
    std::vector<std::string> cards, models, problems, notes;
};

// Runs the expanding stage on the lines and turns what it returns into texts. A problem is written
// with file, line and element, a note with its line and text only. The order is kept as the stage
// gives it, so the tests check the order too.
Expanded expanded(const std::vector<std::string>& lines) {
    Expanded e;
    std::vector<Problem> problems;
    std::vector<Note> notes;
    e.deck = expand_deck(deck_of(lines), problems, notes);
    for (const Card& c : e.deck.cards) e.cards.push_back(card_text(c));
    for (const Card& c : e.deck.models) e.models.push_back(card_text(c));
    for (const Problem& p : problems)
        e.problems.push_back(p.place.file + ":" + std::to_string(p.place.line) + ": " + p.element +
                             ": " + p.reason);
    for (const Note& n : notes) e.notes.push_back(std::to_string(n.place.line) + ": " + n.text);
    return e;
}

using Texts = std::vector<std::string>;

// Blanks, tabs and commas separate fields, and empty fields do not arise. Parentheses around a
// group are dropped, but those of a call such as v(2, 0) or of an expression after = stay. Blanks
// around = are removed, so name and value are one field. Braces and quotes keep their content
// whole, and a brace that is never closed takes the rest of the line.
TEST(Fields, a_card_splits_as_spice_splits_it) {
    using F = std::vector<std::string>;
    const struct {
        const char* text;
        F fields;
    } cases[] = {
        {"R1 1 2 1k", {"R1", "1", "2", "1k"}},
        {"  R1\t1,2 ,  1k  ", {"R1", "1", "2", "1k"}},
        {"", {}},
        {" , ", {}},
        {"E1 (3 0) (2 0) -10", {"E1", "3", "0", "2", "0", "-10"}},
        {"E1 (3,0) ((2 0)) -10", {"E1", "3", "0", "2", "0", "-10"}},
        {"R1 1 2 r = 1k", {"R1", "1", "2", "r=1k"}},
        {"R1 1 2 r= 1k m =2", {"R1", "1", "2", "r=1k", "m=2"}},
        {".print ac v(2, 0) vdb(3)", {".print", "ac", "v(2, 0)", "vdb(3)"}},
        {"V1 1 0 dc 0 ac 1 sin(0 1 1k)", {"V1", "1", "0", "dc", "0", "ac", "1", "sin(0 1 1k)"}},
        {"R1 1 2 {a + b}", {"R1", "1", "2", "{a + b}"}},
        {"R1 1 2 r = {a, b} m='2 * k'", {"R1", "1", "2", "r={a, b}", "m='2 * k'"}},
        {".model q npn (bf=100 is = 1e-14)", {".model", "q", "npn", "bf=100", "is=1e-14"}},
        {".param x = (a+b)*2 y=(1)", {".param", "x=(a+b)*2", "y=(1)"}},
        {"X1 a b s params: r=1", {"X1", "a", "b", "s", "params:", "r=1"}},
        {"R1 1 2 {unclosed 3", {"R1", "1", "2", "{unclosed 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fields(c.text), c.fields);
    }
}

// Two levels of instances, with one subcircuit used twice: once with r given on the X line, once
// with its default. The inner X1 has the same name as the top X1, which the dotted path keeps
// apart.
TEST(Expand, nested_instances_have_local_names_and_their_own_parameters) {
    const auto e = expanded({
        ".param gain=2",
        ".subckt stage in out r=1k",
        "R1 in mid {r}",
        "C1 mid 0 1n",
        "R2 mid OUT {2*r}",
        ".ends stage",
        ".subckt pair a b",
        "X1 a m stage r=3k",
        "X2 m b stage",
        ".ends",
        "V1 in 0 ac 1",
        "X1 in out pair",
        "R1 out 0 {gain*1k}",
        ".ac dec 10 1 1meg",
        ".print ac vdb(out)",
    });
    EXPECT_EQ(e.problems, Texts{});
    // In x1.x1, r is 3k, so R2 is 2*3k = 6000; x1.x2 has the default 1k and gets 2000. A port
    // takes the node it is connected to: out of the first stage is m of the pair, hence x1.m.
    // Other nodes get the path of their instance, and node 0 stays 0. OUT and out are one node.
    // Names inside instances become lower case, while the top R1 keeps its spelling.
    EXPECT_EQ(e.cards, (Texts{
                           "V: V1 in 0 ac 1",
                           "R: x1.x1.r1 in x1.x1.mid 3000",
                           "C: x1.x1.c1 x1.x1.mid 0 1n",
                           "R: x1.x1.r2 x1.x1.mid x1.m 6000",
                           "R: x1.x2.r1 x1.m x1.x2.mid 1000",
                           "C: x1.x2.c1 x1.x2.mid 0 1n",
                           "R: x1.x2.r2 x1.x2.mid out 2000",
                           // A name used inside a subcircuit and at the top is two elements.
                           "R: R1 out 0 2000",
                           ".: .ac dec 10 1 1meg",
                           ".: .print ac vdb(out)",
                       }));
    EXPECT_EQ(e.deck.title.text, "title");
    // Every card keeps the line it was written on.
    EXPECT_EQ(e.deck.cards[1].place.line, 4u);
    EXPECT_EQ(e.deck.cards[7].place.line, 14u);
}

// A name that a subcircuit does not define is looked up in the instance that holds it and then
// further out, so the same inner subcircuit gives different values depending on where it is used.
TEST(Expand, parameters_are_found_as_ngspice_finds_them) {
    const auto e = expanded({
        // Order does not matter; the last of two lines of one name is taken.
        ".param b={c*2} c=1k",
        ".param k=1 w=2 w=5",
        ".subckt inner a",
        ".param own=9",
        "R1 a 0 {k*1k}",
        "R2 a 0 {own*w}",
        ".ends",
        // A default may use another; the X line's values override them and
        // are evaluated where the X line is.
        ".subckt outer a k=3 h={k+1}",
        "X1 a inner",
        "R3 a 0 {h}",
        ".ends",
        "X1 n1 outer k={b/1k}",
        "X2 n2 outer params: h = 10",
        "X3 n3 inner",
        // A bare parameter name where an element has a value; a node of the
        // same name stays a node.
        "R4 c 0 c m=k",
        "C5 n5 0 '1n*w'",
        "V6 n6 0 dc 0 ac w",
    });
    EXPECT_EQ(e.problems, Texts{});
    // At the top c = 1000, b = 2000, k = 1 and w = 5. X1 sets k = 2000/1000 = 2, so its inner R1
    // is 2000 and h = k+1 = 3. X2 keeps the default k = 3 but sets h = 10. X3 is an instance of
    // inner at the top, so it sees k = 1. R2 is own*w = 9*5 = 45 in all three.
    EXPECT_EQ(e.cards, (Texts{
                           // The inner instance sees the k of the outer one that holds it.
                           "R: x1.x1.r1 n1 0 2000",
                           "R: x1.x1.r2 n1 0 45",
                           "R: x1.r3 n1 0 3",
                           "R: x2.x1.r1 n2 0 3000",
                           "R: x2.x1.r2 n2 0 45",
                           "R: x2.r3 n2 0 10",
                           "R: x3.r1 n3 0 1000",
                           "R: x3.r2 n3 0 45",
                           "R: R4 c 0 1000 m=1",
                           "C: C5 n5 0 5e-09",
                           "V: V6 n6 0 dc 0 ac 5",
                       }));
    EXPECT_EQ(e.notes,
              Texts{"3: parameter w is set again (it was set on line 3); the last value is "
                    "taken, as ngspice does"});
}

// The text must read back as the same double, or the later stages would work with another value
// than the one computed. Large round numbers take the exponent form where it is shorter: 1e+06 for
// a million. A value that is not an expression keeps its spelling, as the 1k inside sin() does.
TEST(Expand, values_are_written_as_the_shortest_text_of_their_double) {
    const auto e = expanded({
        "R1 1 0 {1/3}",
        "R2 1 0 r={1k/3} tc1={-1e-3}",
        "V1 1 0 sin(0 {2*1.5} 1k) ac {1}",
        "B1 1 0 v={v(2)*2}",
        "E1 2 0 value={v(1)*g}",
        "E2 3 0 1 0 {1e6}",
        "G3 3 0 laplace {v(1)} {1/(1+s)}",
        ".ac dec {5*2} 1 {10^6}",
        ".meas ac bw when vdb(2)='max-3'",
    });
    // No problem is expected although g and s are not parameters of the deck: the behavioural
    // expressions are passed on without being evaluated.
    EXPECT_EQ(e.problems, Texts{});
    EXPECT_EQ(e.cards, (Texts{
                           "R: R1 1 0 0.3333333333333333",
                           "R: R2 1 0 r=333.3333333333333 tc1=-0.001",
                           "V: V1 1 0 sin(0 3 1k) ac 1",
                           // Behavioural values are not numbers: kept for the next stage.
                           "B: B1 1 0 v={v(2)*2}",
                           "E: E1 2 0 value={v(1)*g}",
                           "E: E2 3 0 1 0 1e+06",
                           "G: G3 3 0 laplace {v(1)} {1/(1+s)}",
                           ".: .ac dec 10 1 1e+06",
                           ".: .meas ac bw when vdb(2)='max-3'",
                       }));
}

// Which fields are nodes, models, element names or values depends on the kind of card, and each
// role is renamed by its own rule. A .global node keeps its name inside an instance, and a model
// is local only if the subcircuit defines it. The source named by F1 and the inductors named by K1
// are elements, so they get the path as well.
TEST(Expand, element_fields_are_made_local_by_their_role) {
    const auto e = expanded({
        ".global vcc",
        ".model qtop npn bf=100",
        ".subckt amp in out",
        ".model qloc NPN (bf={beta} is=1e-14)",
        ".param beta=150",
        "Q1 out in e1 qloc",
        "Q2 out in e1 sub qtop",
        "Re e1 0 1k",
        "Rc vcc out 1k",
        "Vs e1 e2 0",
        "F1 out 0 vs 2",
        "L1 out 0 1m",
        "L2 in 0 1m",
        "K1 L1 L2 0.5",
        "E1 out 0 (in 0) 10",
        ".ends",
        "X1 a b amp",
        "X2 a c amp",
    });
    EXPECT_EQ(e.problems, Texts{});
    // The model at the top is there once, the local one once per instance, because its parameters
    // may differ between instances. Here beta is 150 in both, and it may be set on a line after
    // the model that uses it.
    EXPECT_EQ(e.models, (Texts{
                            ".: .model qtop npn bf=100",
                            ".: .model x1.qloc NPN bf=150 is=1e-14",
                            ".: .model x2.qloc NPN bf=150 is=1e-14",
                        }));
    ASSERT_EQ(e.cards.size(), 20u);
    // Q1 has three nodes and Q2 has four. The stage must tell the substrate node sub from a model
    // name: sub is made local, and qtop after it stays as it is.
    EXPECT_EQ(Texts(e.cards.begin(), e.cards.begin() + 10), (Texts{
                                                                "Q: x1.q1 b a x1.e1 x1.qloc",
                                                                "Q: x1.q2 b a x1.e1 x1.sub qtop",
                                                                "R: x1.re x1.e1 0 1k",
                                                                "R: x1.rc vcc b 1k",
                                                                "V: x1.vs x1.e1 x1.e2 0",
                                                                "F: x1.f1 b 0 x1.vs 2",
                                                                "L: x1.l1 b 0 1m",
                                                                "L: x1.l2 a 0 1m",
                                                                "K: x1.k1 x1.l1 x1.l2 0.5",
                                                                "E: x1.e1 b 0 a 0 10",
                                                            }));
    // The second instance starts at index 10, after the ten elements of the first, and refers to
    // its own copy of the model.
    EXPECT_EQ(e.cards[10], "Q: x2.q1 c a x2.e1 x2.qloc");
}

// The number after POLY says how many fields are controls: pairs of nodes for E and G, names of
// sources for F. What follows are coefficients and must not be renamed. POLY(2) on E1 takes "in 0
// m 0" as two pairs and leaves "0 1 1" alone.
TEST(Expand, polynomial_sources_have_their_control_nodes_and_sources_made_local) {
    const auto e = expanded({
        ".subckt s in out",
        "E1 out 0 POLY(2) in 0 m 0 0 1 1",
        "G2 out 0 poly (1) in m 0 1m",
        "F3 out 0 POLY(2) v1 v2 0 1 1",
        "H4 out m v1 {2*3}",
        ".ends",
        "X1 a b s",
    });
    EXPECT_EQ(e.problems, Texts{});
    // "poly (1)" with a blank splits into the two fields poly and 1, and still counts as one pair.
    // H4 has no POLY, so it names one source and then a value, 2*3 = 6. The sources v1 and v2 are
    // not defined in the subcircuit; they are renamed all the same, without a problem from this
    // stage.
    EXPECT_EQ(e.cards, (Texts{
                           "E: x1.e1 b 0 POLY(2) a 0 x1.m 0 0 1 1",
                           "G: x1.g2 b 0 poly 1 a x1.m 0 1m",
                           "F: x1.f3 b 0 POLY(2) x1.v1 x1.v2 0 1 1",
                           "H: x1.h4 b x1.m x1.v1 6",
                       }));
}

TEST(Expand, an_instance_multiplier_goes_to_its_resistors_capacitors_and_inductors) {
    const auto e = expanded({
        ".subckt s a b",   // 2
        "R1 a b 1k",       // 3
        "C1 a b 1n",       // 4
        "L1 a b 1m",       // 5
        ".ends",           // 6
        ".subckt t a b",   // 7
        "X1 a b s",        // 8
        ".ends",           // 9
        ".subckt e a b",   // 10
        "E1 a b a 0 2",    // 11
        ".ends",           // 12
        ".subckt own a b", // 13
        "R1 a b 1k m=3",   // 14
        ".ends",           // 15
        ".subckt outer a", // 16
        "X1 a 0 s m=2",    // 17
        ".ends",           // 18
        ".param k=2",      // 19
        "X1 1 0 s m={k*2}",
        "X2 2 0 t M=3",
        "X3 3 0 e m=2",
        "X4 4 0 own m=2",
        "X5 5 outer m=2",
        "X6 6 0 s m=1",
    });
    // X1 has m = k*2 = 4 with the top k of 2. The m=3 of X2 passes through the instance inside t
    // down to the elements. X6 has m=1, which changes nothing, so no field is added. The elements
    // of X3, X4 and X5 are missing because they are refused.
    EXPECT_EQ(e.cards, (Texts{
                           "R: x1.r1 1 0 1k m=4",
                           "C: x1.c1 1 0 1n m=4",
                           "L: x1.l1 1 0 1m m=4",
                           "R: x2.x1.r1 2 0 1k m=3",
                           "C: x2.x1.c1 2 0 1n m=3",
                           "L: x2.x1.l1 2 0 1m m=3",
                           "R: x6.r1 6 0 1k",
                           "C: x6.c1 6 0 1n",
                           "L: x6.l1 6 0 1m",
                       }));
    // A refusal is placed at the card inside the subcircuit that cannot take the multiplier, not
    // at the X line that gives it. Two multipliers, one inside the other, are refused and not
    // multiplied: X4 does not become m=6.
    EXPECT_EQ(e.problems,
              (Texts{
                  "deck.cir:11: x3.e1: instance X3 has m=2, a parallel multiplier ZEST takes only "
                  "on R, C and L",
                  "deck.cir:14: x4.r1: an m= of its own inside instance X4, which has m=2; ZEST "
                  "does not take the one in the other",
                  "deck.cir:17: x5.x1: m= on an instance inside instance X5, which has m= too; "
                  "ZEST does not take the one in the other",
              }));
}

// One deck with many mistakes, to check that the stage goes on after each one and that the
// problems come out sorted by line, though some are found only when an instance further down is
// expanded.
TEST(Expand, every_refusal_of_the_stage_in_one_pass_in_deck_order) {
    const auto e = expanded({
        ".subckt s a b",      // 2
        "R1 a b {undefined}", // 3
        ".ends",              // 4
        ".subckt s a b",      // 5
        ".ends",              // 6
        ".subckt loop a",     // 7
        "X1 a again",         // 8
        ".ends",              // 9
        ".subckt again a",    // 10
        "X1 a loop",          // 11
        ".ends",              // 12
        ".param p={q} q={p}", // 13
        ".param bad = 1 2",   // 14
        "X1 1 2 s",           // 15
        "X2 1 2 3 s",         // 16
        "X3 1 2 nothing",     // 17
        "X4 1 loop",          // 18
        "R5 1 0 {1/0}",       // 19
        "R6 1 0 {p*2}",       // 20
        "C7 1 0 {2*}",        // 21
        ".ends",              // 22
        ".if (1)",            // 23
        "X5 1 2 s x=1",       // 24
        ".else",              // 25
        ".endif",             // 26
        ".subckt open a",     // 27
        "R1 a 0 1",           // 28
    });
    EXPECT_EQ(
        e.problems,
        (Texts{
            "deck.cir:3: x1.r1: {undefined}: undefined is not a parameter",
            "deck.cir:5: .subckt: a second definition of subcircuit s (the first is on line 2)",
            "deck.cir:11: x4.x1.x1: subcircuit loop calls itself (loop -> again -> loop)",
            "deck.cir:13: .param: p: a circular definition: p -> q -> p",
            "deck.cir:14: .param: 2 is not name=value (a name, then = and a number or an "
            "expression in braces)",
            "deck.cir:16: X2: 3 nodes for subcircuit s, which has 2 (a b)",
            "deck.cir:17: X3: there is no subcircuit named nothing",
            "deck.cir:19: R5: {1/0}: division by zero",
            "deck.cir:21: C7: {2*}: malformed expression: it ends where a value should come",
            "deck.cir:22: .ends: .ends without a .subckt before it",
            "deck.cir:23: .if: a conditional netlist (.if, .elseif, .else, .endif), which "
            "ZEST does not read",
            "deck.cir:27: .subckt: .subckt open has no .ends",
        }));
    // X5 stands between .if and .else and is still expanded, as its note shows. An unknown
    // parameter on an X line is a note and not a problem, so it does not refuse the instance.
    EXPECT_EQ(e.notes,
              Texts{"24: X5: x is not a parameter of subcircuit s; ignored, as ngspice does"});
    // A card refused here is left out, not passed on half evaluated.
    EXPECT_EQ(e.cards, Texts{});
}

// Lines that are neither elements nor control cards each have their own place in the deck: the
// control block, the ZEST comments, and a note for a card that is dropped because it stands inside
// a subcircuit. An .options card at the top passes through as it is.
TEST(Expand, control_blocks_zest_comments_and_cards_inside_subcircuits) {
    const auto e = expanded({
        "* ZEST entry 1: R 1 2 1000",
        ".control",
        "ac dec 10 1 1k",
        "print vdb(2)",
        ".endc",
        ".subckt s a",
        ".ic v(a)=0",
        "R1 a 0 1k",
        ".ends",
        "X1 1 s",
        ".options temp=27",
        "* ZEST display: disp prn",
    });
    EXPECT_EQ(e.problems, Texts{});
    EXPECT_EQ(e.cards, (Texts{"R: x1.r1 1 0 1k", ".: .options temp=27"}));
    ASSERT_EQ(e.deck.control.size(), 4u);
    EXPECT_EQ(e.deck.control[0].text, ".control");
    EXPECT_EQ(e.deck.control[2].text, "print vdb(2)");
    EXPECT_EQ(e.deck.control[2].place.line, 5u);
    ASSERT_EQ(e.deck.zest_comments.size(), 2u);
    EXPECT_EQ(e.deck.zest_comments[1].text, "* ZEST display: disp prn");
    EXPECT_EQ(e.notes, Texts{"8: ignored .ic inside subcircuit s"});
}

// A deck of only 76 lines can ask for a million elements, so its length says nothing about the
// work. The stage has to count while it expands and stop at the limit.
TEST(Expand, a_deck_that_expands_without_end_is_refused_in_good_time) {
    // Ten instances of ten of ten ...: 10^6 resistors.
    std::vector<std::string> lines = {".subckt s0 a", "R1 a 0 1", ".ends"};
    for (int level = 1; level <= 6; ++level) {
        // Each level holds ten instances of the level below, so s1 stands for 10 resistors, s2 for
        // 100 and s6 for 10^6.
        lines.push_back(".subckt s" + std::to_string(level) + " a");
        for (int k = 0; k < 10; ++k)
            lines.push_back("X" + std::to_string(k) + " a s" + std::to_string(level - 1));
        lines.push_back(".ends");
    }
    lines.push_back("X1 1 s6");
    const auto e = expanded(lines);
    // Exactly one problem: once the limit is reached the whole expansion ends, and the instances
    // still to come do not each report it again.
    ASSERT_EQ(e.problems.size(), 1u);
    EXPECT_NE(e.problems[0].find("the subcircuits expand to more than 10000 elements and "
                                 "instances"),
              std::string::npos);
}

// The calls nest only about 40 deep, so a limit on depth would not catch this; the total number of
// calls has to be counted. Counting itself, f16 already takes 2^17 - 1 = 131071 calls, more than
// the limit of 100000.
TEST(Expand, functions_that_call_each_other_without_end_are_refused_in_good_time) {
    // f40 calls f39 twice, which calls f38 twice, ...: 2^40 calls.
    std::vector<std::string> lines = {".func f0(x) {x}"};
    for (int k = 1; k <= 40; ++k)
        lines.push_back(".func f" + std::to_string(k) + "(x) {f" + std::to_string(k - 1) + "(x)+f" +
                        std::to_string(k - 1) + "(x)}");
    lines.push_back("R1 1 0 {f40(1)}");
    const auto e = expanded(lines);
    ASSERT_EQ(e.problems.size(), 1u);
    EXPECT_NE(e.problems[0].find("the functions of the deck are called more than 100000 times"),
              std::string::npos);
    EXPECT_EQ(e.cards, Texts{});
}

// Each parameter needs the next one, which is defined on a later line, so p0 can be computed only
// by going through all 5000 first. Without a limit on the nesting, a recursive evaluation could
// use up the stack.
TEST(Expand, a_long_chain_of_parameters_is_refused_not_a_crash) {
    std::vector<std::string> lines;
    for (int k = 0; k < 5000; ++k)
        lines.push_back(".param p" + std::to_string(k) + "={p" + std::to_string(k + 1) + "+1}");
    lines.push_back(".param p5000=0");
    lines.push_back("R1 1 0 {p0}");
    const auto e = expanded(lines);
    // How many problems come is left open, so the test asks for at least one and reads the first.
    ASSERT_FALSE(e.problems.empty());
    EXPECT_NE(e.problems[0].find("nested more than 200 deep"), std::string::npos);
    EXPECT_EQ(e.cards, Texts{});
    // A shorter one is read.
    EXPECT_EQ(expanded({".param a={b+1} b={c+1} c=1", "R1 1 0 {a}"}).cards, Texts{"R: R1 1 0 3"});
}

// A body may be written in braces, after an = sign or in quotes. Inside it the arguments come
// first; any other name is looked up from the place of the call, which is how scaled sees the r of
// its instance.
TEST(Expand, functions_of_the_deck_take_their_arguments_then_the_names_where_they_are_called) {
    const auto e = expanded({
        ".func twice(x) {2*x}",           // 2
        ".func rpar(a, b) = {a*b/(a+b)}", // 3
        ".func loop(x) {loop(x)+1}",      // 4
        ".func bad(x) {x*nothing}",       // 5
        ".func broken {1}",               // 6
        ".subckt s a r=1k",               // 7
        ".func scaled(x) 'x*r'",          // 8
        "R1 a 0 {scaled(2)}",             // 9
        ".ends",                          // 10
        "R1 1 0 {rpar(twice(1k), 2k)}",   // 11
        "X2 2 s r=3k",                    // 12
        "R3 3 0 {twice(1, 2)}",           // 13
        "R4 4 0 {loop(1)}",               // 14
        "R5 5 0 {bad(1)}",                // 15
        "R6 6 0 {scaled(1)}",             // 16
    });
    // twice(1k) is 2000, and rpar(2000, 2000) is 4000000/4000 = 1000. In X2, r is 3k instead of
    // its default, so scaled(2) is 2*3000 = 6000.
    EXPECT_EQ(e.cards, (Texts{"R: R1 1 0 1000", "R: x2.r1 2 0 6000"}));
    EXPECT_EQ(e.problems,
              (Texts{
                  "deck.cir:6: .func: not a function: .func NAME(ARGUMENTS) {EXPRESSION}",
                  "deck.cir:13: R3: {twice(1, 2)}: twice() takes 1 argument, not 2",
                  "deck.cir:14: R4: {loop(1)}: in loop(): loop() calls itself",
                  "deck.cir:15: R5: {bad(1)}: in bad(): nothing is not a parameter",
                  // A function of a subcircuit is not seen outside it.
                  "deck.cir:16: R6: {scaled(1)}: scaled() is not a function ZEST knows",
              }));
}

TEST(Expand, a_definition_in_another_file_is_named_with_its_file) {
    ReadDeck d = deck_of({".subckt s a", ".ends", ".param k=1"});
    d.lines.push_back({{"lib.cir", 7}, ".subckt S b"});
    d.lines.push_back({{"lib.cir", 8}, ".ends"});
    d.lines.push_back({{"lib.cir", 9}, ".param k=2"});
    std::vector<Problem> problems;
    std::vector<Note> notes;
    expand_deck(d, problems, notes);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].place.file, "lib.cir");
    EXPECT_EQ(problems[0].reason,
              "a second definition of subcircuit S (the first is on line 2 of deck.cir)");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "parameter k is set again (it was set on line 4 of deck.cir); the "
                             "last value is taken, as ngspice does");
}

// Decks of random pieces of the language: no crash, every card has its
// fields, every problem names a line, and the problems come in deck order.
TEST(Expand, random_decks_expand_or_are_refused_in_deck_order) {
    // The pieces include unbalanced braces, quotes and parentheses, keywords without their
    // operands, numbers outside the range of a double (1e400, 1e308*10), a division by zero and a
    // name used as its own kind of trap, such as a function that is never defined.
    const std::vector<std::string> pieces = {".subckt",  ".ends",
                                             ".param",   ".func",
                                             ".model",   ".global",
                                             ".control", ".endc",
                                             ".if",      "X1",
                                             "X2",       "s",
                                             "t",        "a",
                                             "b",        "0",
                                             "gnd",      "R1",
                                             "C1",       "L1",
                                             "K1",       "E1",
                                             "F1",       "Q1",
                                             "B1",       "V1",
                                             "M1",       "A1",
                                             "{",        "}",
                                             "'",        "(",
                                             ")",        "=",
                                             ",",        "a=1",
                                             "b={a*2}",  "{a}",
                                             "{b/0}",    "params:",
                                             "m=2",      "q",
                                             "npn",      "bf={a}",
                                             "poly(2)",  "poly",
                                             "(1)",      "1k",
                                             "-",        "^",
                                             "**",       "?",
                                             ":",        "f(x)",
                                             "{f(1)}",   "{x*2}",
                                             "sqrt(",    "pi",
                                             "'a*b'",    "v={v(1)}",
                                             "laplace",  "* ZEST entry 1: R 1 2 3",
                                             "1e400",    "{1e308*10}",
                                             "\t"};
    // The seed is fixed and the sequence of this generator is set by the C++ standard, so a
    // failing deck is the same one on the next run.
    std::mt19937 random(25);
    for (int deck = 0; deck < 3000; ++deck) {
        std::vector<std::string> lines;
        // A deck has 0 to 11 lines of 0 to 7 pieces, so empty decks and empty lines occur as well.
        const auto count = random() % 12;
        for (std::size_t l = 0; l < count; ++l) {
            std::string text;
            const auto words = random() % 8;
            for (std::size_t w = 0; w < words; ++w) {
                text += pieces[random() % pieces.size()];
                // One piece in four gets no blank after it, so that neighbours run together into
                // words such as "R1{a}" that no piece has by itself.
                if (random() % 4) text += ' ';
            }
            lines.push_back(text);
        }
        std::vector<Problem> problems;
        std::vector<Note> notes;
        const ExpandedDeck d = expand_deck(deck_of(lines), problems, notes);
        // Later code reads fields[0] without asking, as the bias tests do, so a card without
        // fields must not leave the stage.
        for (const Card& c : d.cards) ASSERT_FALSE(c.fields.empty());
        for (std::size_t k = 0; k < problems.size(); ++k) {
            ASSERT_GE(problems[k].place.line, 2u);
            if (k > 0) {
                ASSERT_LE(problems[k - 1].place.line, problems[k].place.line);
            }
        }
    }
}

// A quoted text is accepted as the value of a parameter until a number is needed from it, and a
// parameter that refers to itself is a circle of one.
TEST(Expand, text_parameters_and_self_reference) {
    const auto e = expanded({
        ".param name=\"first\" pip={pip+3}",
        "R1 1 0 {name}",
    });
    EXPECT_EQ(e.problems, (Texts{
                              "deck.cir:2: .param: pip: a circular definition: pip -> pip",
                              "deck.cir:2: .param: name: \"first\" is a text, not a number",
                          }));
}

} // namespace
} // namespace zest::spice
