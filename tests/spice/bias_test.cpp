// The bias stage on its own: which cards it replaces and refuses, what it
// hands ngspice, and how it reads ngspice's answer. ngspice is a fake here
// that records the deck and prints chosen values; devices_test.cpp runs the
// real one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "platform/run_program.h"
#include "spice/bias.h"
#include "spice/device_decks.h"
#include "spice/devices.h"

namespace zest::spice {
namespace {

using testing::plain_expanded;

// ngspice that prints `output` for every deck, or fails with `error`.
struct FakeNgspice {
    // Handed back unchanged whatever the deck asks, so a test must name devices and models in it
    // just as the stage prints them.
    std::string output;
    // When not empty, the run fails with this as its reason and `output` is not used.
    std::string error;
    // A deck is recorded before the failure is decided, so an empty list proves that ngspice was
    // not called at all.
    std::vector<std::string> decks;
    RunNgspice runner() {
        // The lambda keeps a pointer to this object, so the fake must outlive the runner. It reads
        // `output` and `error` at the time of the call.
        return [this](const std::string& deck, std::string& why) -> std::optional<std::string> {
            decks.push_back(deck);
            if (!error.empty()) {
                why = error;
                return std::nullopt;
            }
            return output;
        };
    }
};

// The three results of one run of the stage: the deck it returns and the two lists it fills
// through references.
struct Biasing {
    ExpandedDeck deck;
    std::vector<Problem> problems;
    std::vector<Note> notes;
};

// Expands the text as a deck named deck.cir, the file name that the places in problems carry, and
// runs the stage on it with the fake. The caller keeps the fake and can look at its decks
// afterwards.
Biasing bias(const std::string& text, FakeNgspice& ngspice) {
    Biasing b;
    b.deck = bias_deck(plain_expanded(text, "deck.cir"), ngspice.runner(), b.problems, b.notes);
    return b;
}

// The printed values of a bipolar without base, collector or emitter
// resistance (gx, rc, re 0), of one and at the nominal temperature, named
// as ngspice prints them; every other value 1e-3 unless `given`.
std::string bipolar_values(const std::string& name, const std::string& model,
                           const std::map<std::string, std::string>& given = {}) {
    // Area and multiplier 1 leave the values unscaled, and temp equals the tnom of 27 printed for
    // the model below.
    const std::map<std::string, std::string> usual{{"gx", "0"}, {"area", "1"}, {"m", "1"}, {"temp", "27"}};
    std::string out;
    // The list comes from needed_values, the stage's own, so a value it starts to need is printed
    // here too. A value in `given` wins over `usual`, which wins over 1e-3: gm becomes 1e-3 unless
    // a test passes its own.
    for (const std::string& v : needed_values(DeviceKind::bipolar).instance) {
        const auto it = given.find(v);
        const auto u = usual.find(v);
        out += "@" + name + "[" + v + "] = " +
               (it != given.end() ? it->second : u != usual.end() ? u->second : "1.00000000000000000e-03") + "\n";
    }
    // Model values are 0 except tnom, which switches off whatever a model parameter would add.
    for (const std::string& v : needed_values(DeviceKind::bipolar).model)
        out += "@" + model + "[" + v + "] = " + (v == "tnom" ? "27" : "0") + "\n";
    return out;
}

TEST(BiasStage, deck_without_devices_passes_unchanged_and_ngspice_is_not_run) {
    FakeNgspice ngspice;
    const std::string text = "rc\nv1 in 0 ac 1\nr1 in out 1k\nc1 out 0 1u\n.ac dec 5 1 1meg\n.end\n";
    const Biasing b = bias(text, ngspice);
    EXPECT_TRUE(ngspice.decks.empty());
    EXPECT_TRUE(b.problems.empty());
    EXPECT_TRUE(b.notes.empty());
    // The title and .end are not cards: v1, r1, c1 and .ac make the four.
    ASSERT_EQ(b.deck.cards.size(), 4u);
    EXPECT_EQ(b.deck.cards[1].fields, (std::vector<std::string>{"r1", "in", "out", "1k"}));
}

TEST(BiasStage, ngspice_gets_the_circuit_as_written_with_names_it_takes_and_none_of_the_decks_commands) {
    FakeNgspice ngspice;
    // ngspice prints a value under the name it was given, so the fake answers for q.x1.q1, not for
    // the deck's x1.q1.
    ngspice.output = bipolar_values("q.x1.q1", "qn");
    // The names with a dot are those an expanded subcircuit leaves. The coupling x1.k1 also refers
    // to two inductors by name, and these references must be renamed along with the inductors or
    // ngspice would not find them.
    const std::string text = "amp\nvcc vcc 0 12\nx1.l1 a 0 1m\nx1.l2 b 0 1m\nx1.k1 x1.l1 x1.l2 0.5\n"
                             "x1.q1 c b e qn\nrc vcc c 1k\n.options gmin=1e-13 savecurrents\n.tran 1u 1m\n.print ac v(c)\n"
                             ".model qn npn bf=100\n.end\n";
    // The result is dropped on purpose; what counts here is the deck the fake recorded.
    bias(text, ngspice);
    ASSERT_EQ(ngspice.decks.size(), 1u);
    // The lines are searched with a newline at both ends, so that a longer line containing one
    // does not pass for it. This shows that .options keeps gmin and loses only savecurrents.
    const std::string& deck = ngspice.decks[0];
    for (const char* line : {"\nvcc vcc 0 12\n", "\nl.x1.l1 a 0 1m\n", "\nk.x1.k1 l.x1.l1 l.x1.l2 0.5\n",
                             "\nq.x1.q1 c b e qn\n", "\n.options gmin=1e-13\n", "\n.model qn npn bf=100\n",
                             "\nprint @q.x1.q1[gm]\n", "\nprint @qn[rc]\n", "\nset numdgt=17\n"})
        EXPECT_NE(deck.find(line), std::string::npos) << line << " not in\n" << deck;
    // savecurrents would print a device's current as a complex vector of the AC plot.
    for (const char* absent : {".tran", ".print", "savecurrents"})
        EXPECT_EQ(deck.find(absent), std::string::npos) << absent;
    // A title of its own, whatever the deck's (ngspice 39 falls over some).
    EXPECT_EQ(deck.substr(0, deck.find('\n')), "zest-spice: the operating point of a deck");
}

TEST(BiasStage, a_device_becomes_cards_named_after_it_in_its_place_with_its_operating_point) {
    FakeNgspice ngspice;
    ngspice.output = bipolar_values("q1", "qn");
    const Biasing b = bias("ce\nvcc vcc 0 12\nq1 c b e qn\nrc vcc c 1k\n.model qn npn\n.end\n", ngspice);
    ASSERT_TRUE(b.problems.empty());
    // The supply, the transistor's cards, the resistor: in deck order.
    ASSERT_GE(b.deck.cards.size(), 3u);
    // The supply and the resistor stand around the transistor in the deck, so finding them first
    // and last shows that the new cards took its place and were not appended.
    EXPECT_EQ(b.deck.cards.front().fields[0], "vcc");
    EXPECT_EQ(b.deck.cards.back().fields[0], "rc");
    std::set<std::string> nodes;
    // The bounds leave out the first and the last card, vcc and rc, which are not the
    // transistor's.
    for (std::size_t i = 1; i + 1 < b.deck.cards.size(); ++i) {
        const Card& c = b.deck.cards[i];
        EXPECT_TRUE(c.fields[0].starts_with("q1.")) << c.fields[0];
        EXPECT_EQ(c.place.line, 3u);
        EXPECT_NE(std::string("RCLG").find(c.kind), std::string::npos);
        // Field 0 is the name and the last field the value; what lies between are nodes, two for
        // R, C and L and four for G.
        for (std::size_t k = 1; k + 1 < c.fields.size(); ++k) nodes.insert(c.fields[k]);
    }
    // Without base, collector and emitter resistance only the node of the
    // transcapacitance (cexbc) is the device's own.
    EXPECT_EQ(nodes, (std::set<std::string>{"c", "b", "e", "0", "q1#dbc"}));
    // One note for the device, then one that sums up the deck.
    ASSERT_EQ(b.notes.size(), 2u);
    EXPECT_EQ(b.notes[0].place.line, 3u);
    // The faked 1e-3 shows up as Ic and Vbe. Vce is Vbe less Vbc, 0.001 - 0.001, hence 0.
    EXPECT_NE(b.notes[0].text.find("q1: Ic 0.001 A, Vbe 0.001 V, Vce 0 V"), std::string::npos) << b.notes[0].text;
    EXPECT_EQ(b.notes[1].text, "1 device biased by ngspice at the deck's operating point; it adds 1 node of its own");
    EXPECT_EQ(b.deck.biased, 1u);
    EXPECT_EQ(b.deck.own_nodes, 1u); // for the count of nodes past 20
}

TEST(BiasStage, values_are_written_with_every_digit) {
    FakeNgspice ngspice;
    // gm gets seventeen places after the point, as ngspice prints them under numdgt=17; a value
    // cut to a few digits on the way would show.
    ngspice.output = bipolar_values("q1", "qn", {{"gm", "5.17644997723472819e-02"}});
    const Biasing b = bias("ce\nq1 c b e qn\n.model qn npn\n.end\n", ngspice);
    // Without this flag the test would pass if no card were named q1.gm, as the loop would then
    // check nothing.
    bool found = false;
    for (const Card& c : b.deck.cards)
        if (c.fields[0] == "q1.gm") {
            found = true;
            EXPECT_EQ(c.kind, 'G');
            // The current flows from c to e and is controlled by the voltage from b to e. The
            // value is shorter than the one printed but reads back as the same double, so no
            // precision is lost.
            EXPECT_EQ(c.fields, (std::vector<std::string>{"q1.gm", "c", "e", "b", "e", "0.05176449977234728"}));
        }
    EXPECT_TRUE(found);
}

// One deck that the stage must refuse before it calls ngspice.
struct Refusal {
    const char* deck_lines;
    const char* element;
    const char* reason; // a part of it
};

// Runs the one test below for each Refusal in the list that follows.
class RefusedDevice : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedDevice, is_listed_with_its_place_and_reason_and_left_out) {
    FakeNgspice ngspice;
    const Biasing b = bias(std::string("deck\nv1 in 0 ac 1\n") + GetParam().deck_lines + "\n.end\n", ngspice);
    // Exactly one problem: a refused device must not be reported again by a later step for want of
    // values.
    ASSERT_EQ(b.problems.size(), 1u);
    EXPECT_EQ(b.problems[0].place.file, "deck.cir");
    EXPECT_EQ(b.problems[0].place.line, 3u);
    EXPECT_EQ(b.problems[0].element, GetParam().element);
    EXPECT_NE(b.problems[0].reason.find(GetParam().reason), std::string::npos) << b.problems[0].reason;
    // The source v1 remains in the deck, but no card that would still need a bias does.
    for (const Card& c : b.deck.cards) EXPECT_FALSE(needs_operating_point(c)) << c.fields[0];
    EXPECT_TRUE(ngspice.decks.empty()); // nothing left for ngspice to bias
}

// The cases go from models without an exact form, through levels not checked, to cards that are
// wrong in themselves. 1t is 1e12 in SPICE notation and, like -5e9, does not fit a 32-bit integer;
// the message must repeat it as written, not as some wrapped number. In the diode case the model
// exists but is of another type. Test names may hold only letters, digits and underscores, so they
// are built from the index.
INSTANTIATE_TEST_SUITE_P(
    BiasStage, RefusedDevice,
    ::testing::Values(
        Refusal{"q1 c in 0 qn\n.model qn npn bf=100 ptf=20", "q1", "excess phase (PTF) has no exact ZEST form"},
        Refusal{"q1 c in 0 qv\n.model qv npn level=4", "q1", "a VBIC transistor has no exact ZEST form"},
        Refusal{"q1 c in 0 qs\n.model qs npn rco=50 qco=1e-12", "q1", "quasi-saturation (RCO) is not checked"},
        Refusal{"q1 c in 0 qh\n.model qh npn level=8", "q1", "bipolar level 8 is not checked"},
        Refusal{"z1 d in 0 mz\n.model mz nmf level=2", "z1", "a MESA MESFET has no exact ZEST form"},
        Refusal{"j1 d in 0 jp\n.model jp njf level=3", "j1", "JFET level 3 is not checked"},
        Refusal{"d1 in 0 dz\n.model dz d level=2", "d1", "diode level 2 is not checked"},
        Refusal{"m1 d in 0 0 m9\n.model m9 nmos level=9", "m1", "MOSFET level 9 is not checked"},
        Refusal{"m1 d in 0 0 mt\n.model mt nmos level=1t", "m1", "model mt has no model level 1t"},
        Refusal{"q1 c in 0 qt\n.model qt npn level=-5e9", "q1", "model qt has no model level -5e9"},
        Refusal{"d1 in 0 nowhere", "d1", "no .model card named nowhere"},
        Refusal{"d1 in 0 qn\n.model qn npn", "d1", "is not a diode model"},
        Refusal{"m1 d in 0", "m1", "needs 4 nodes and a model name"}),
    [](const auto& case_info) { return "case_" + std::to_string(case_info.index); });

TEST(BiasStage, without_ngspice_the_first_device_says_how_to_install_it_and_the_rest_passes) {
    FakeNgspice ngspice;
    // The runner fails with the library's own text for a missing ngspice, so the stage meets the
    // same reason as on a machine without it.
    ngspice.error = ngspice_missing;
    const Biasing b = bias("deck\nv1 in 0 ac 1\nd1 in a dm\nr1 a 0 1k\nd2 a 0 dm\n.model dm d\n.end\n", ngspice);
    // Two diodes need ngspice, yet there is one problem: the advice to install it is the same for
    // both, so it is given once, at the first.
    ASSERT_EQ(b.problems.size(), 1u);
    EXPECT_EQ(b.problems[0].element, "d1");
    EXPECT_NE(b.problems[0].reason.find("apt-get install ngspice"), std::string::npos);
    // Both diodes are gone from the result although only d1 was reported; v1 and r1 are left.
    ASSERT_EQ(b.deck.cards.size(), 2u);
    EXPECT_EQ(b.deck.cards[1].fields[0], "r1");
}

TEST(BiasStage, an_operating_point_ngspice_cannot_find_is_refused_with_its_words_for_each_device) {
    FakeNgspice ngspice;
    // Of these lines only the one starting with "Error:" belongs in the reason; the warnings
    // before it and the line on the aborted simulation after it do not.
    ngspice.output = "Note: Starting dynamic gmin stepping\nWarning: Dynamic gmin stepping failed\n"
                     "Error: Transient op failed, timestep too small\nac simulation(s) aborted\n"
                     "@d1[gd] = nan\n";
    const Biasing b = bias("deck\nd1 in a dm\nd2 a 0 dm\n.model dm d\n.end\n", ngspice);
    // Unlike a missing ngspice, a failed operating point is reported at each device, with the same
    // reason.
    ASSERT_EQ(b.problems.size(), 2u);
    EXPECT_EQ(b.problems[0].element, "d1");
    EXPECT_EQ(b.problems[1].element, "d2");
    EXPECT_EQ(b.problems[0].reason,
              "ngspice found no operating point: Error: Transient op failed, timestep too small");
    EXPECT_TRUE(b.notes.empty());
}

TEST(BiasStage, an_operating_point_only_ngspice_s_transient_fallback_gives_is_refused) {
    // Two coupling capacitors in series leave the node between them with no DC
    // path: gmin and source stepping fail, and ngspice's transient op ends in
    // a state that depends on the run, which agrees with no later analysis.
    FakeNgspice ngspice;
    // The answer holds a proper number for gd and the run calls itself a success, so neither can
    // be what decides. The stage must go by the messages on the failed stepping.
    ngspice.output = "Warning: True gmin stepping failed\nNote: Starting source stepping\n"
                     "Warning: source stepping failed\nNote: Transient op started\n"
                     "Note: Transient op finished successfully\n@d1[gd] = 1.0e-3\n";
    const Biasing b = bias("deck\nd1 in a dm\n.model dm d\n.end\n", ngspice);
    ASSERT_EQ(b.problems.size(), 1u);
    EXPECT_EQ(b.problems[0].element, "d1");
    EXPECT_TRUE(b.problems[0].reason.starts_with("ngspice found no DC operating point: gmin and source stepping failed"))
        << b.problems[0].reason;
    EXPECT_TRUE(b.notes.empty());
}

TEST(BiasStage, a_value_that_is_not_a_number_is_no_value) {
    FakeNgspice ngspice;
    // A single value is spoiled and the others are good. C++ number parsing can accept "-nan", so
    // a value has to be checked for being finite as well, or it would end up in a card.
    ngspice.output = bipolar_values("q1", "qn", {{"gpi", "-nan"}});
    const Biasing b = bias("deck\nq1 c b 0 qn\n.model qn npn\n.end\n", ngspice);
    ASSERT_EQ(b.problems.size(), 1u);
    // The reason names the value, so the user can look it up in ngspice.
    EXPECT_EQ(b.problems[0].reason, "ngspice gave no value of gpi for it");
}

TEST(BiasStage, ngspice_itself_on_a_deck_without_an_operating_point_and_one_whose_singular_matrix_it_gets_past) {
    // A loop of two supplies has none; a diode to a node held only by a
    // capacitor has one once ngspice's gmin steps past the singular matrix.
    const auto real = [](const std::string& text) {
        // Same as bias() above, but with the real program, so ngspice must be installed where this
        // test runs.
        Biasing b;
        b.deck = bias_deck(plain_expanded(text, "deck.cir"), ngspice_program(), b.problems, b.notes);
        return b;
    };
    // v1 holds the node in at 1 V and v2 holds the same node at 2 V, which no solution can
    // satisfy.
    const Biasing loop = real("loop\nv1 in 0 dc 1 ac 1\nv2 in 0 dc 2\nd1 in 0 dm\n.model dm d\n.end\n");
    ASSERT_EQ(loop.problems.size(), 1u);
    EXPECT_TRUE(loop.problems[0].reason.starts_with("ngspice found no operating point: ")) << loop.problems[0].reason;
    // Node a has no DC path except through the diode. A singular matrix on the way is only a
    // warning if a later step converges, so the deck must pass: the two notes are that of d1 and
    // the sum.
    const Biasing floating = real("floating\nv1 in 0 dc 1 ac 1\nd1 in a dm\nc1 a 0 1p\n.model dm d\n.end\n");
    EXPECT_TRUE(floating.problems.empty());
    EXPECT_EQ(floating.notes.size(), 2u);
}

TEST(BiasStage, problems_of_every_step_come_in_deck_order) {
    FakeNgspice ngspice;
    // The three problems arise at different steps: q1 is refused for its ptf before ngspice runs,
    // m1 and d2 only when values are missing from the answer. Reported as they arise, q1 would
    // come first; the list has to follow the deck lines instead.
    ngspice.output = "@m1[gm] = 1.0e-3\n"; // too little for m1, nothing for d2
    const Biasing b = bias("deck\nm1 d g 0 0 nm\nq1 c b 0 qn\nd2 a 0 dm\n.model nm nmos\n.model qn npn ptf=1\n"
                           ".model dm d\n.end\n",
                           ngspice);
    ASSERT_EQ(b.problems.size(), 3u);
    EXPECT_EQ(b.problems[0].element, "m1");
    EXPECT_EQ(b.problems[1].element, "q1");
    EXPECT_EQ(b.problems[2].element, "d2");
}

// Forty devices make for a long answer from one run, in which a message of ngspice landing inside
// a printed value would spoil it. Any such value would appear as a problem here.
TEST(BiasStage, ngspice_itself_biases_forty_mosfets_in_one_run_every_value_whole) {
    std::string text = "many\nvdd vdd 0 1.8\nvin g 0 dc 0.9 ac 1\n";
    // The gates share node g, while a transistor has a drain node and a load resistor of its own,
    // so its bias doesn't hang on its neighbours.
    for (int i = 1; i <= 40; ++i)
        text += "m" + std::to_string(i) + " d" + std::to_string(i) + " g 0 0 nm w=2u l=0.18u\nrd" +
                std::to_string(i) + " vdd d" + std::to_string(i) + " 5k\n";
    text += ".model nm nmos level=14 version=4.8.1\n.end\n";
    std::vector<Problem> problems;
    std::vector<Note> notes;
    bias_deck(plain_expanded(text, "deck.cir"), ngspice_program(), problems, notes);
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().element << ": " << problems.front().reason;
    // 40 notes for the devices and the closing one with the count.
    ASSERT_EQ(notes.size(), 41u);
    EXPECT_TRUE(notes.back().text.starts_with("40 devices biased by ngspice")) << notes.back().text;
}

// ngspice takes the type of an element from its first letter, so x1.q1 would be read as a
// subcircuit call. The kind is therefore put in front of a name with a dot, even when the name
// already ends in such a letter, as in m.x1.m1. A plain name only turns to lower case.
TEST(BiasStage, element_names_ngspice_takes) {
    EXPECT_EQ(element_name('Q', "Q1"), "q1");
    EXPECT_EQ(element_name('Q', "x1.q1"), "q.x1.q1");
    EXPECT_EQ(element_name('R', "x2.x1.rload"), "r.x2.x1.rload");
    EXPECT_EQ(element_name('M', "m.x1.m1"), "m.x1.m1");
}

TEST(BiasStage, a_bsim4_mode_that_is_not_checked_is_refused) {
    FakeNgspice ngspice;
    std::string out;
    // The instance values are 0 except rgatemod, so that mode alone is the cause of the refusal.
    // The deck's model card doesn't mention it: the stage learns the mode from what ngspice
    // prints, which is why this can't be among the refusals made before the run.
    for (const std::string& v : needed_values(DeviceKind::bsim4).instance)
        out += "@m1[" + v + "] = " + (v == "rgatemod" ? "1" : "0") + "\n";
    for (const std::string& v : needed_values(DeviceKind::bsim4).model) out += "@nm[" + v + "] = 0\n";
    ngspice.output = out;
    const Biasing b = bias("deck\nm1 d g 0 0 nm\n.model nm nmos level=14\n.end\n", ngspice);
    ASSERT_EQ(b.problems.size(), 1u);
    EXPECT_NE(b.problems[0].reason.find("gate, body or source/drain resistance"), std::string::npos);
}

TEST(RunProgram, arguments_reach_the_program_as_they_stand_and_no_shell_reads_them) {
    const TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // A shell would create the file owned, end the command at the semicolon and run id. Here echo
    // receives three plain arguments and prints them with blanks between.
    const ProgramRun r = run_program({"echo", "$(touch owned)", ";", "`id`"}, folder.path(), 10000);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "$(touch owned) ; `id`\n");
    // The output alone would not show that touch never ran; the missing file does.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "owned"));
}

TEST(RunProgram, runs_in_its_folder_and_captures_standard_error_apart) {
    const TemporaryFolder folder;
    // ls is given a bare name, which it finds only if the program was started in this folder.
    std::ofstream(folder.path() / "here") << "x\n";
    const ProgramRun r = run_program({"ls", "here", "no-such-file"}, folder.path(), 10000);
    ASSERT_TRUE(r.started);
    // The missing file makes ls fail, yet the run counts as started: a program's own failure is
    // told by its status, not by `started`.
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.output, "here\n");
    EXPECT_NE(r.errors.find("no-such-file"), std::string::npos);
}

TEST(RunProgram, a_line_of_output_is_never_cut_by_one_of_errors) {
    // ngspice buffers its output and not its errors: together, an error
    // came in the middle of a printed value.
    const ProgramRun r = run_program(
        {"sh", "-c", "for i in 1 2 3 4 5 6 7 8; do printf 'value = 1.25'; echo Note >&2; echo e-03; done"}, {},
        10000);
    ASSERT_TRUE(r.started);
    std::string expected;
    // One turn of the loop prints half a value, an error and then the other half. In a shared
    // stream "Note" would stand between 1.25 and e-03; kept apart, the value comes out whole.
    for (int i = 0; i < 8; ++i) expected += "value = 1.25e-03\n";
    EXPECT_EQ(r.output, expected);
    // Nothing of the errors is lost either: eight times five characters.
    EXPECT_EQ(r.errors.size(), 8 * std::string("Note\n").size());
}

TEST(RunProgram, a_missing_program_is_not_started_and_says_so) {
    const ProgramRun r = run_program({"zest-no-such-program"}, {}, 1000);
    // A caller can tell a program that isn't there from one that ran and failed, and has the
    // reason ready in `error`.
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, "zest-no-such-program is not installed");
    EXPECT_FALSE(program_on_path("zest-no-such-program"));
}

TEST(RunProgram, a_program_past_its_time_limit_is_killed) {
    // The limit is what is tested: the program would run for a minute.
    const ProgramRun r = run_program({"sleep", "60"}, {}, 50);
    // A killed program still counts as started, so a caller has to look at `timed_out` as well.
    // The status is -1 because there is no exit status of its own to give.
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.status, -1);
}

TEST(RunProgram, a_temporary_folder_goes_with_what_it_holds) {
    // Holds a copy of the path, since the folder object no longer exists when the last check is
    // made.
    std::filesystem::path kept;
    {
        const TemporaryFolder folder;
        kept = folder.path();
        // The file makes the folder non-empty: removing it must take its contents too, where a
        // plain removal of a directory would fail.
        std::ofstream(kept / "deck.cir") << "x\n";
        EXPECT_TRUE(std::filesystem::exists(kept / "deck.cir"));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

} // namespace
} // namespace zest::spice
