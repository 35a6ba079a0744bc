// zest-spice against ngspice. Every example is exported and its deck run in
// ngspice as it stands; hand-written decks of textbook circuits are imported,
// replayed, and their rows compared with ngspice on the decks themselves.
// Gains within 1e-6 relative, phases within 0.01 degree, wherever a line of
// the circuit is exact (its sine and cosine not floored).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "examples/replay.h"
#include "oracle/oracle.h"
#include "spice/command_file.h"
#include "spice/import.h"
#include "spice/netlist.h"
#include "spice_cli.h"

namespace zest::oracle {
namespace {

std::vector<std::filesystem::path> deck_files() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(ZEST_SOURCE_DIR) / "tests" / "spice" / "decks"))
        if (entry.path().extension() == ".cir") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Lines of the screen that end in two bells: the start-up message, and any refusal.
std::size_t refusals(const std::string& screen) {
    std::size_t n = 0;
    for (auto at = screen.find("\a\a\n"); at != std::string::npos;
         at = screen.find("\a\a\n", at + 1))
        ++n;
    return n;
}

TEST(SpiceOracle, every_example_exported_runs_in_ngspice_to_the_points_of_zest) {
    const auto examples = testing::example_files();
    ASSERT_GE(examples.size(), 9u);
    for (const auto& example : examples) {
        const std::string name = example.stem().string();
        SCOPED_TRACE(name);
        const auto r = testing::replay_example(example);
        ASSERT_EQ(r.status, 0);
        const Settings& s = r.state->settings;
        const auto ours = zest_points(*r.state, sweep_frequencies(s));

        const ExportResult exported = export_deck(example.string());
        ASSERT_FALSE(exported.refusal) << exported.refusal->reason;
        EXPECT_TRUE(exported.warnings.empty());
        const auto spice =
            ngspice_deck_points(exported.deck, std::to_string(s.innode), std::to_string(s.outnode));
        ASSERT_EQ(spice.size(), ours.size()) << exported.deck;
        // At a line floor (the notch's null) neither gain nor phase is the
        // exact line's: those points are left out, as in the other checks.
        const auto a = compare_points(name + " exported", ours, spice, &r.state->circuit);
        EXPECT_GT(a.compared, 10);
    }
}

TEST(SpiceOracle, textbook_decks_imported_give_the_rows_of_ngspice_on_the_deck) {
    const auto decks = deck_files();
    ASSERT_GE(decks.size(), 8u);
    for (const auto& path : decks) {
        const std::string name = path.stem().string();
        SCOPED_TRACE(name);
        const std::string text = testing::read_text(path);
        const auto reading = spice::import_deck_text(text, path.filename().string(), {});
        std::string problems;
        for (const auto& p : reading.problems) problems += spice::problem_text(p) + "\n";
        ASSERT_TRUE(reading.deck) << problems;
        const spice::ImportedDeck& d = *reading.deck;
        const std::string commands = spice::command_file_text(d, path.filename().string());
        const auto r = testing::run_session("G\ndeck.scr\nP\n", {{"deck.scr", commands}});
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.screen.find("node skipped"), std::string::npos);
        EXPECT_EQ(refusals(r.screen), 1u) << "a refusal besides the start-up message:\n"
                                          << r.screen;
        const Settings& s = r.state->settings;
        const auto ours = zest_points(*r.state, sweep_frequencies(s));
        const auto spice = ngspice_deck_points(text, deck_node_name(d, s.innode), deck_node_name(d, s.outnode));
        ASSERT_EQ(spice.size(), ours.size()) << commands;
        const auto a = compare_points(name + " imported", ours, spice, &r.state->circuit);
        EXPECT_GT(a.compared, 10);
        EXPECT_LE(a.worst_floor_phase, phase_tolerance);
    }
}

} // namespace
} // namespace zest::oracle

namespace zest::oracle {
namespace {

// A sweep that cannot advance is one point in zest and in the exported deck.
TEST(SpiceOracle, a_sweep_of_one_point_exported_is_one_point_in_ngspice) {
    const testing::TempFolder folder;
    const auto path = folder.path() / "one.scr";
    const std::string commands = "R\n1 2 1000\nC\n2 0 1e-7\nM\nfstp\n1e300\nfmin\n1590\nnone\nN\n";
    std::ofstream(path) << commands;
    const ExportResult exported = export_deck(path.string());
    ASSERT_FALSE(exported.refusal) << exported.refusal->reason;
    const auto r = testing::run_session("G\none.scr\nP\n", {{"one.scr", commands}});
    ASSERT_EQ(r.status, 0);
    const auto ours = zest_points(*r.state, sweep_frequencies(r.state->settings));
    const auto spice = ngspice_deck_points(exported.deck, "1", "2");
    ASSERT_EQ(ours.size(), 1u);
    ASSERT_EQ(spice.size(), 1u) << exported.deck;
    compare_points("one point", ours, spice, &r.state->circuit);
}

} // namespace
} // namespace zest::oracle
