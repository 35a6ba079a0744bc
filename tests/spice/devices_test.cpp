// Each kind of device written as its small-signal circuit: ngspice's AC
// analysis of the circuit the bias stage writes agrees with ngspice's AC
// analysis of the deck itself, point by point.
#include <gtest/gtest.h>

#include <cmath>

#include "spice/bias.h"
#include "spice/devices.h"
#include "spice/device_decks.h"
#include "spice/expand.h"
#include "spice/read.h"

namespace zest::spice {
namespace {

using testing::AcPoint;

// One case: a deck file in the devices folder and the number of devices in it that the bias stage
// must replace. The count also fixes how many notes the test expects.
struct Equivalence {
    const char* deck;
    std::size_t devices;
};

class EquivalentCircuit : public ::testing::TestWithParam<Equivalence> {};

// The deck goes through the bias stage, then ngspice runs the same AC sweep on the deck as written
// and on the rewritten one. The deck comes from the plain reader of the test helpers, not from the
// expanding stage, so a failure here points at the bias stage or at that reader. Problems are
// listed one by one before the assertion stops the test, so that a refused device shows its
// reason.
TEST_P(EquivalentCircuit, agrees_with_ngspice_on_the_deck_itself) {
    const std::string name = GetParam().deck;
    const ExpandedDeck deck = testing::plain_expanded(testing::file_text(testing::device_deck_path(name)), name);
    std::vector<Problem> problems;
    std::vector<Note> notes;
    const ExpandedDeck biased = bias_deck(deck, ngspice_program(), problems, notes);
    for (const Problem& p : problems) ADD_FAILURE() << p.place.line << ": " << p.element << ": " << p.reason;
    ASSERT_TRUE(problems.empty());
    for (const Card& c : biased.cards) EXPECT_FALSE(needs_operating_point(c)) << c.fields[0];
    // One note more than there are devices: for a deck of two, three notes, the last of which must
    // hold "2 device". Leaving the plural s out of the searched text lets it match both "1 device"
    // and "2 devices".
    ASSERT_EQ(notes.size(), GetParam().devices + 1);
    EXPECT_NE(notes.back().text.find(std::to_string(GetParam().devices) + " device"), std::string::npos)
        << notes.back().text;

    // The sweep and the printed node are taken once, from the deck as written, and used for both
    // runs, so the two lists of points can be compared index by index.
    const testing::AcCommand ac = testing::ac_command(deck);
    std::string error;
    const std::vector<AcPoint> original = testing::ngspice_ac(testing::ac_deck(deck, ac), error);
    ASSERT_FALSE(original.empty()) << error;
    // The second argument of the comparison is the divisor, so the deck itself is the reference. A
    // different number of points or a different frequency gives infinity there, which fails the
    // limit as well.
    const std::vector<AcPoint> equivalent = testing::ngspice_ac(testing::ac_deck(biased, ac), error);
    ASSERT_FALSE(equivalent.empty()) << error;
    // ngspice solves both circuits with the same values: what is left is
    // the rounding of two eliminations (a value left out, such as a
    // junction's 1e-12 S, shows as 1e-8).
    EXPECT_LT(testing::largest_relative_difference(equivalent, original), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Devices, EquivalentCircuit,
                         ::testing::Values(Equivalence{"diode.cir", 1}, Equivalence{"ce-gummel-poon.cir", 1},
                                           Equivalence{"jfet.cir", 1}, Equivalence{"mos1.cir", 1},
                                           Equivalence{"bsim4.cir", 1}, Equivalence{"manual-ac-coupled.cir", 1},
                                           Equivalence{"manual-differential-pair.cir", 2},
                                           Equivalence{"mos2.cir", 1}, Equivalence{"mos3.cir", 1},
                                           Equivalence{"pmos-reverse.cir", 2}, Equivalence{"multipliers.cir", 4},
                                           Equivalence{"pnp-bsim4-pmos.cir", 2}, Equivalence{"bsim4-reverse.cir", 1},
                                           Equivalence{"bsim3.cir", 2}, Equivalence{"temperature.cir", 2},
                                           Equivalence{"diode-level3.cir", 1}, Equivalence{"pjfet.cir", 1},
                                           Equivalence{"jfet2.cir", 1}, Equivalence{"mesfet.cir", 1}),
                         [](const auto& case_info) {
                             std::string n = case_info.param.deck;
                             // GoogleTest allows only letters, digits and underscores in the name
                             // of a case, and the names must differ within the suite:
                             // "ce-gummel-poon.cir" becomes ce_gummel_poon.
                             n = n.substr(0, n.find('.'));
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// What a BSIM4 model card sets that is not checked is refused, with the
// values ngspice reports for it.
TEST(EquivalentCircuit, a_bsim4_model_of_a_mode_not_checked_is_refused_with_its_reason) {
    const std::string deck = testing::file_text(testing::device_deck_path("bsim4.cir"));
    const std::string model = "vth0=0.4";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"rgatemod=1", "gate, body or source/drain resistance network"},
        {"rbodymod=1", "gate, body or source/drain resistance network"},
        {"rdsmod=1 rsh=10", "gate, body or source/drain resistance network"},
        {"trnqsmod=1", "non-quasi-static BSIM4 (trnqsmod)"},
        {"acnqsmod=1", "non-quasi-static BSIM4 (acnqsmod)"},
        {"igcmod=1", "substrate, GIDL and gate currents"},
        {"cgsl=1e-10", "bias-dependent BSIM4 overlap capacitance"}};
    for (const auto& [setting, reason] : cases) {
        std::string text = deck;
        // The setting is put right after a parameter the deck already has, as in "vth0=0.4
        // rgatemod=1", so it lands on the same card. The deck file must keep the text vth0=0.4:
        // without it find returns npos and replace throws.
        text.replace(text.find(model), model.size(), model + " " + setting);
        std::vector<Problem> problems;
        std::vector<Note> notes;
        bias_deck(testing::plain_expanded(text, "bsim4.cir"), ngspice_program(), problems, notes);
        // Exactly one refusal for a device, even when the case sets two parameters (rdsmod=1
        // rsh=10). The assertion also guards the index into problems below.
        ASSERT_EQ(problems.size(), 1u) << setting;
        EXPECT_EQ(problems[0].element, "m1");
        EXPECT_NE(problems[0].reason.find(reason), std::string::npos) << setting << ": " << problems[0].reason;
    }
}

// The same through the reading and expanding stages: devices of subcircuit
// instances, named and numbered as the expansion names them.
TEST(EquivalentCircuit, of_an_expanded_deck_with_devices_in_subcircuits_agrees_with_ngspice) {
    const std::string name = "subcircuit-devices.cir";
    std::vector<Problem> problems;
    std::vector<Note> notes;
    const ReadDeck read = read_deck_text(testing::file_text(testing::device_deck_path(name)), name, ".",
                                         load_deck_file, problems, notes);
    const ExpandedDeck deck = expand_deck(read, problems, notes);
    ASSERT_TRUE(problems.empty()) << problems.front().reason;
    // A list of its own, so that notes from reading and expanding do not enter the count below.
    // The problems list is shared, but it was just asserted empty, so what it holds afterwards
    // comes from the bias stage.
    std::vector<Note> biased_notes;
    const ExpandedDeck biased = bias_deck(deck, ngspice_program(), problems, biased_notes);
    for (const Problem& p : problems) ADD_FAILURE() << p.place.line << ": " << p.element << ": " << p.reason;
    ASSERT_EQ(biased_notes.size(), 5u);
    EXPECT_TRUE(biased_notes[0].text.starts_with("x1.q1: ")) << biased_notes[0].text;

    // The command is written out here and not looked up in the deck: five points per decade over
    // the nine decades from 10 Hz to 10 GHz, at node out.
    const testing::AcCommand ac{"ac dec 5 10 10g", "out"};
    std::string error;
    const std::vector<AcPoint> original = testing::ngspice_ac(testing::ac_deck(deck, ac), error);
    ASSERT_FALSE(original.empty()) << error;
    const std::vector<AcPoint> equivalent = testing::ngspice_ac(testing::ac_deck(biased, ac), error);
    ASSERT_FALSE(equivalent.empty()) << error;
    EXPECT_LT(testing::largest_relative_difference(equivalent, original), 1e-12);
}

} // namespace
} // namespace zest::spice
