// zest-spice without ngspice: a round trip through a deck gives the circuit
// and the settings back bit for bit; the deck reader's values and refusals;
// what export refuses and reports; the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "examples/replay.h"
#include "forms/value.h"
#include "output/dump.h"
#include "output/view_defaults.h"
#include "spice/command_file.h"
#include "spice/import.h"
#include "spice/netlist.h"
#include "spice_cli.h"
#include "support/spice_cli_run.h"
#include "support/session.h"

namespace zest {
namespace {

using spice::refusal_text;

// A deck in memory through the import pipeline.
spice::ImportResult imported(const std::string& text) {
    return spice::import_deck_text(text, "deck.cir", {});
}

std::string problems_of(const spice::ImportResult& r) {
    std::string text;
    for (const auto& p : r.problems) text += spice::problem_text(p) + "\n";
    return text;
}

// The state a command file leaves when G replays it.
testing::SessionResult replayed(const std::string& commands) {
    // The text becomes ckt.scr in the session's folder. The typed P stops the session when the
    // file does not do so itself.
    return testing::run_session("G\nckt.scr\nP\n", {{"ckt.scr", commands}});
}

// Compares two sessions first by the text they would display, then by the stored numbers. Both are
// needed: equal text could hide a difference in the last bits, and the text covers settings that
// are not compared one by one here.
void expect_same_state(const Zest& a, const Zest& b) {
    EXPECT_EQ(dump_lines(a.settings, a.circuit), dump_lines(b.settings, b.circuit));
    EXPECT_EQ(view_defaults_lines(a.settings), view_defaults_lines(b.settings));
    // Whole matrices are compared with exact equality; there is no tolerance anywhere in the round
    // trip.
    EXPECT_EQ(a.circuit.gmat, b.circuit.gmat);
    EXPECT_EQ(a.circuit.cmat, b.circuit.cmat);
    EXPECT_EQ(a.circuit.lmat, b.circuit.lmat);
    EXPECT_EQ(a.settings.fdel, b.settings.fdel);
}

// Export, import, replay: the same DISPLAY MATRICES and VIEW DEFAULTS.
void expect_round_trip(const std::filesystem::path& file) {
    const auto original = replayed(testing::read_text(file));
    ASSERT_EQ(original.status, 0);
    const ExportResult exported = export_deck(file.string());
    ASSERT_FALSE(exported.refusal) << exported.refusal->reason;
    const auto reading = imported(exported.deck);
    ASSERT_TRUE(reading.deck) << problems_of(reading) << exported.deck;
    const std::string commands = spice::command_file_text(*reading.deck, "deck.cir");
    const auto back = replayed(commands);
    ASSERT_EQ(back.status, 0);
    expect_same_state(*original.state, *back.state);
}

TEST(SpiceRoundTrip, every_example_comes_back_from_its_deck_bit_for_bit) {
    for (const auto& example : testing::example_files()) {
        SCOPED_TRACE(example.filename().string());
        expect_round_trip(example);
    }
}

// Every kind of entry, values the entries move to their limits, settings
// that differ from the start values, and a sweep whose step was never derived
// (no MODIFY at all, so the start value 2.1544 stays).
TEST(SpiceRoundTrip, entries_at_their_limits_and_every_setting_come_back) {
    const testing::TempFolder folder;
    // The entries form a chain in which each two-port starts at the node where the one before
    // ended, from 1 up to 9, so no node number is skipped. Zero resistances, a negative
    // capacitance and a coupling of 1 make the entries apply their limits; the round trip must
    // give back the limited values.
    const std::string every_kind =
        "R\n1 2 0\nC\n2 0 -1e-9\nL\n2 3 1e-20\nT\n3 0 4 0 -1 0 1\nA\n4 0 5 0 1e5 0 0\n"
        "A\n5 0 6 0 -2 75 10\nQ\n6 0 7 0 0\nJ\n7 0 8 5e-3\nX\n8 0 9 0 0 0\nS\n9 0 50 1e8\n"
        "O\n9 0 75 3e8\nR\n9 0 50\n";
    // Input 2 and output 7 differ from the start values, so a deck that lost either of them would
    // be noticed.
    const std::string settings =
        "M\nfsca\nlin\nfstp\n1e6\nfmin\n1e6\nfmax\n3.05e8\ndisp\nprn\n"
        "ysca\nlin\nymin\n-3\nymax\n-2\nwidt\n100\next\nin\n2\nout\n7\nnone\nN\n";
    for (const std::string& text : {every_kind + settings, every_kind + "N\n"}) {
        const auto path = folder.path() / "every.scr";
        // Opening the file truncates it, so the second text replaces the first. The unnamed stream
        // closes at the end of the statement, before the export reads the path.
        std::ofstream(path) << text;
        SCOPED_TRACE(text);
        expect_round_trip(path);
    }
}

TEST(SpiceValues, numbers_scales_and_unit_letters) {
    const struct {
        const char* text;
        std::optional<Real> value;
    } cases[] = {
        {"10", 10},
        {"-2.5", -2.5},
        {".5", 0.5},
        {"2.", 2},
        {"1e3", 1e3},
        {"4.7E-3", 4.7e-3},
        {"1f", 1e-15},
        {"3p", 3e-12},
        {"10n", 10e-9},
        {"2.2u", 2.2e-6},
        {"4m", 4e-3},
        {"4M", 4e-3},
        {"10k", 10e3},
        {"1meg", 1e6},
        {"1MEG", 1e6},
        {"2g", 2e9},
        {"1t", 1e12},
        {"1mil", 25.4e-6},
        {"10nF", 10e-9},
        {"10kohm", 10e3},
        {"5megohm", 5e6},
        {"3V", 3},
        {"1e-3k", 1},
        {"4k7", std::nullopt},
        {"k", std::nullopt},
        {"1k-", std::nullopt},
        {"-", std::nullopt},
        {"1..2", std::nullopt},
        {"1e999", std::nullopt},
        {"{r}", std::nullopt},
        {"10%", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_value(c.text), c.value) << c.text;
}

// Writes a command file into a fresh folder and exports it.
ExportResult export_text(const testing::TempFolder& folder, const std::string& text) {
    // The name is fixed, so each call replaces the file of the call before, and the expected
    // messages can count on ckt.scr.
    const auto path = folder.path() / "ckt.scr";
    std::ofstream(path) << text;
    return export_deck(path.string());
}

TEST(SpiceExport, a_command_file_zest_would_not_replay_whole_is_refused) {
    const testing::TempFolder folder;
    const std::string file = (folder.path() / "ckt.scr").string();
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"R\n1 2 4k7\nN\n", file + ":2: R: invalid number 4k7; zest ends the command file here"},
        {"R\n1 2 1000\nB\nR\n1 0 1\nN\n",
         file + ":3: B: CLEAR AND BEGIN empties the circuit and ends the command file"},
        {"R\n1 2 1000\nG\n", file + ":3: G: asks for a file name at the keyboard, which an export "
                                    "cannot answer"},
        {"R\n1 2 1000\nM\nout\n2\nin\n3\nnone\nN\n", file + ":9: N: node 3 is not in the circuit"},
        {"M\nnone\nN\n", file + ":3: N: the command file enters no element"},
        {"R\n1 2 1000\nM\nfmin\n1e5\nfmax\n1e3\nnone\nN\n",
         file + ":9: N: the sweep has no points: fmin is above fmax"},
    };
    for (const auto& c : cases) {
        const ExportResult r = export_text(folder, c.text);
        ASSERT_TRUE(r.refusal) << c.text;
        EXPECT_EQ(refusal_text(file, *r.refusal), c.message);
    }
}

TEST(SpiceExport, entries_zest_refuses_are_left_out_and_reported) {
    const testing::TempFolder folder;
    // Node 21 is out of range. A replay ignores such an entry and goes on, so the export warns and
    // continues where a mistyped number would make it refuse.
    const ExportResult r =
        export_text(folder, "R\n1 2 1000\nR\n2 21 5\nC\n2 0 1e-9\nM\nfstp\n3\nnone\nN\n");
    ASSERT_FALSE(r.refusal);
    const std::string file = (folder.path() / "ckt.scr").string();
    EXPECT_EQ(r.warnings, std::vector<std::string>{
                              file + ":4: R: node numbers must be 0 to 20, entry ignored"});
    EXPECT_NE(r.deck.find("R1 1 2 1000\n"), std::string::npos);
    // The refused entry has no number: the capacitor is the second element.
    EXPECT_NE(r.deck.find("* ZEST entry 2: C 2 0 1e-09 (ckt.scr line 5)\nC2 2 0 1e-09\n"),
              std::string::npos);
    // The refused node must not reach the deck in any other line either.
    EXPECT_EQ(r.deck.find(" 21 "), std::string::npos);
}

// A sweep of one point: a step that cannot advance, or a sweep from fmin to
// itself. ngspice's dec sweep of one frequency has no points (and "dec inf"
// is no sweep at all); its lin sweep of one point is that frequency.
TEST(SpiceExport, a_sweep_of_one_point_is_written_as_ngspice_sweeps_it) {
    const testing::TempFolder folder;
    const struct {
        const char* settings;
        const char* line;
    } cases[] = {
        {"M\nfstp\n1e300\nnone\nN\n", ".ac lin 1 100 100\n"},
        {"M\nfmin\n5e3\nfmax\n5e3\nnone\nN\n", ".ac lin 1 5000 5000\n"},
        {"M\nfsca\nlin\nfmin\n1e20\nfmax\n2e20\nfstp\n1\nnone\nN\n", ".ac lin 1 1e+20 1e+20\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const auto path = folder.path() / "one.scr";
        std::ofstream(path) << std::string("R\n1 2 1000\nC\n2 0 1e-9\n") + c.settings;
        const ExportResult r = export_deck(path.string());
        ASSERT_FALSE(r.refusal) << r.refusal->reason;
        EXPECT_NE(r.deck.find(c.line), std::string::npos) << r.deck;
        expect_round_trip(path);
    }
}

TEST(SpiceExport, values_are_written_as_the_circuit_holds_them_after_the_entries_limits) {
    const testing::TempFolder folder;
    // The resistor of 0 becomes 1e-15. The transformer's secondary is 1e-3 times 2 squared, or
    // 0.004, and its coupling of 1 is held to 0.9999. The amplifier's output resistance of 0
    // becomes 1e-6, so a gain of 10 needs a transconductance of 10 / 1e-6 = 1e7. The stub's
    // frequency of -1 is raised to 1e-6 Hz, and a quarter period of that is the delay of 250000 s.
    const ExportResult r = export_text(folder, "R\n1 2 0\nT\n2 0 3 0 1e-3 2 1\nA\n3 0 4 0 10 0 5\n"
                                               "O\n4 0 0 -1\nM\nfstp\n3\nnone\nN\n");
    ASSERT_FALSE(r.refusal);
    for (const char* line : {"R1 1 2 1e-15\n", "LS2 3 0 0.004\n", "KT2 LP2 LS2 0.9999\n",
                             "RA3 4 0 1e-06\n", "GA3 0 4 3 0 1e+07\n",
                             "TO4 4 0 far4 0 Z0=1e-06 TD=250000\n", "RO4 far4 0 1e+06\n"})
        EXPECT_NE(r.deck.find(line), std::string::npos) << line << r.deck;
    // An op-amp whose output resistance is at the floor has no pole.
    EXPECT_EQ(r.deck.find("CA3"), std::string::npos);
}

using testing::Cli;
using testing::cli;

TEST(SpiceCommandLine, usage_refusals_and_files_written_whole_or_not_at_all) {
    const testing::TempFolder folder;
    const auto at = [&](const char* name) { return (folder.path() / name).string(); };
    EXPECT_EQ(cli({}).status, 2);
    EXPECT_EQ(cli({"export"}).status, 2);
    EXPECT_EQ(cli({"convert", "a", "b"}).status, 2);
    EXPECT_EQ(cli({"export", "a", "b", "c"}).status, 2);
    EXPECT_EQ(cli({"--help"}).status, 0);

    std::ofstream(at("good.scr")) << "R\n1 2 1000\nC\n2 0 1e-7\nN\n";
    std::ofstream(at("bad.cir"))
        << "bad\nV1 1 0 AC 1\nR1 1 2 1k\nF1 2 0 V1 2\n.ac dec 5 1 1k\n.print ac v(2)\n.end\n";
    // The input is never overwritten, however it is named.
    const Cli same = cli({"export", at("good.scr"), folder.path().string() + "/./good.scr"});
    EXPECT_EQ(same.status, 2);
    EXPECT_NE(same.err.find("is the input file"), std::string::npos);
    EXPECT_EQ(cli({"import", at("good.scr")}).status, 2); // its default output is itself

    const Cli refused = cli({"import", at("bad.cir"), at("bad.scr")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, at("bad.cir") +
                               ":4: F1: a current-controlled source has no ZEST entry; ZEST's "
                               "controlled sources are controlled by a voltage\n");
    EXPECT_FALSE(std::filesystem::exists(at("bad.scr")));
    EXPECT_EQ(cli({"export", at("missing.scr")}).status, 1);

    EXPECT_EQ(cli({"export", at("good.scr")}).status, 0);
    EXPECT_NE(testing::read_text(at("good.cir")).find("R1 1 2 1000\n"), std::string::npos);
    EXPECT_EQ(cli({"import", at("good.cir"), at("back.scr")}).status, 0);
    EXPECT_TRUE(
        testing::read_text(at("back.scr")).starts_with("R\r\n   1   2    1.0000000000E+03"));
    // An output that cannot be written: nothing is left behind.
    EXPECT_EQ(cli({"export", at("good.scr"), at("no-such-folder/x.cir")}).status, 1);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 4u); // good.scr, bad.cir, good.cir, back.scr
}

} // namespace
} // namespace zest
