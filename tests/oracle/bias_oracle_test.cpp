// Transistors and diodes through the whole import: each deck of
// tests/spice/devices (but multipliers.cir, which stands for the expanded
// form of subcircuit-devices.cir) imported (ngspice finds the operating point), its
// command file replayed in zest, and zest's rows compared with ngspice's own
// AC analysis of the deck as written: gains within 1e-6 relative, phases
// within 0.01 degree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "examples/replay.h"
#include "oracle/oracle.h"
#include "spice/command_file.h"
#include "spice/import.h"

namespace zest::oracle {
namespace {

// The deck with every other analysis commented out, so that ngspice's rows
// are those of its .ac alone (the manual's amplifier has a .tran, the
// differential pair a .tf).
std::string with_ac_alone(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        std::string word = line.substr(0, line.find(' '));
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
        if (word == ".tran" || word == ".tf" || word == ".op" || word == ".dc" || word == ".noise") line = "*" + line;
        out += line + "\n";
        start = end + 1;
    }
    return out;
}

class DeviceDeck : public ::testing::TestWithParam<const char*> {};

TEST_P(DeviceDeck, imported_and_analysed_by_zest_gives_the_rows_of_ngspice_on_the_deck) {
    const std::filesystem::path path =
        std::filesystem::path(ZEST_SOURCE_DIR) / "tests" / "spice" / "devices" / GetParam();
    const std::string text = testing::read_text(path);
    const auto reading = spice::import_deck_text(text, path.filename().string(), {});
    std::string problems;
    for (const auto& p : reading.problems) problems += spice::problem_text(p) + "\n";
    ASSERT_TRUE(reading.deck) << problems;
    const spice::ImportedDeck& d = *reading.deck;
    EXPECT_TRUE(std::any_of(reading.notes.begin(), reading.notes.end(), [](const spice::Note& n) {
        return n.text.find("biased by ngspice") != std::string::npos;
    }));
    const std::string commands = spice::command_file_text(d, path.filename().string());
    const auto r = testing::run_session("G\ndeck.scr\nP\n", {{"deck.scr", commands}});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.screen.find("node skipped"), std::string::npos) << r.screen;
    const Settings& s = r.state->settings;
    const auto ours = zest_points(*r.state, sweep_frequencies(s));
    const std::string ac_only = with_ac_alone(text);
    const auto spice = ngspice_deck_points(ac_only, deck_node_name(d, s.innode), deck_node_name(d, s.outnode));
    ASSERT_EQ(spice.size(), ours.size()) << commands;
    const auto a = compare_points(std::string(GetParam()) + " imported", ours, spice, nullptr);
    EXPECT_GT(a.compared, 10);
}

INSTANTIATE_TEST_SUITE_P(Bias, DeviceDeck,
                         ::testing::Values("diode.cir", "ce-gummel-poon.cir", "jfet.cir", "mos1.cir", "mos2.cir",
                                           "mos3.cir", "bsim4.cir", "bsim4-reverse.cir", "pmos-reverse.cir",
                                           "pnp-bsim4-pmos.cir", "subcircuit-devices.cir", "bsim3.cir", "temperature.cir",
                                           "diode-level3.cir", "pjfet.cir", "jfet2.cir", "mesfet.cir",
                                           "manual-ac-coupled.cir",
                                           "manual-differential-pair.cir"),
                         [](const auto& case_info) {
                             std::string n = case_info.param;
                             n = n.substr(0, n.find('.'));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

} // namespace
} // namespace zest::oracle
