// zest-spice without ngspice: a round trip through a deck gives the circuit
// and the settings back bit for bit; the deck reader's values and refusals;
// what export refuses and reports; the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "examples/replay.h"
#include "output/dump.h"
#include "output/view_defaults.h"
#include "spice/command_file.h"
#include "spice/netlist.h"
#include "spice_cli.h"
#include "support/session.h"

namespace zest {
namespace {

using spice::read_deck;
using spice::refusal_text;

// The state a command file leaves when G replays it.
testing::SessionResult replayed(const std::string& commands) {
    return testing::run_session("G\nckt.scr\nP\n", {{"ckt.scr", commands}});
}

void expect_same_state(const Zest& a, const Zest& b) {
    EXPECT_EQ(dump_lines(a.settings, a.circuit), dump_lines(b.settings, b.circuit));
    EXPECT_EQ(view_defaults_lines(a.settings), view_defaults_lines(b.settings));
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
    const auto reading = read_deck(exported.deck);
    ASSERT_TRUE(reading.deck) << refusal_text("deck", reading.refusal) << '\n' << exported.deck;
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
    const std::string every_kind =
        "R\n1 2 0\nC\n2 0 -1e-9\nL\n2 3 1e-20\nT\n3 0 4 0 -1 0 1\nA\n4 0 5 0 1e5 0 0\n"
        "A\n5 0 6 0 -2 75 10\nQ\n6 0 7 0 0\nJ\n7 0 8 5e-3\nX\n8 0 9 0 0 0\nS\n9 0 50 1e8\n"
        "O\n9 0 75 3e8\nR\n9 0 50\n";
    const std::string settings =
        "M\nfsca\nlin\nfstp\n1e6\nfmin\n1e6\nfmax\n3.05e8\ndisp\nprn\n"
        "ysca\nlin\nymin\n-3\nymax\n-2\nwidt\n100\next\nin\n2\nout\n7\nnone\nN\n";
    for (const std::string& text : {every_kind + settings, every_kind + "N\n"}) {
        const auto path = folder.path() / "every.scr";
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
    for (const auto& c : cases) EXPECT_EQ(spice::spice_value(c.text), c.value) << c.text;
}

std::string deck_of(const std::string& elements) {
    return "a test deck\nV1 1 0 AC 1\n" + elements + ".ac dec 10 10 100k\n.print ac v(2)\n.end\n";
}

TEST(SpiceDecks, each_deck_zest_cannot_take_is_refused_at_its_line_with_its_reason) {
    std::string nodes21;
    for (int n = 1; n <= 20; ++n)
        nodes21 += "R" + std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n + 1) +
                   " 1k\n";
    const struct {
        std::string deck;
        std::string message;
    } cases[] = {
        {deck_of("R1 1 2 1k\n.subckt amp in out\nR2 in out 1k\n.ends\n"),
         "deck.cir:4: .subckt amp: ZEST has no subcircuits: write the subcircuit's elements into "
         "the deck"},
        {deck_of("R1 1 2 1k\nQ1 2 3 0 npn\n"),
         "deck.cir:4: Q1: a transistor model needs an operating point; enter its beta and r_e as "
         "a ZEST Q entry"},
        {"21 nodes\nV1 1 0 AC 1\n" + nodes21 + ".end\n",
         "deck.cir:22: R20: node 21 would be the 21st node; ZEST numbers 20 besides the ground"},
        {deck_of("R1 1 2 1k\nW1 2 0 ctrl wmodel\n"),
         "deck.cir:4: W1: an element of type W has no ZEST entry (ZEST takes R, C, L, K, T, E, G "
         "and one AC voltage source)"},
        {"between two nodes\nV1 1 2 AC 1\nR1 1 2 1k\nR2 2 0 1k\n.end\n",
         "deck.cir:2: V1: the source lies between nodes 1 and 2, neither of them the ground; "
         "ZEST's input is a node driven against the ground (0 or gnd)"},
        {"no ground\nV1 1 2 AC 1\nR1 1 2 1k\n.end\n",
         "deck.cir:2: V1: no element of the deck touches the ground (node 0 or gnd), ZEST's node "
         "0"},
        {deck_of("R1 1 2 4k7\n"),
         "deck.cir:3: R1: 4k7 is not a value: a number, then at most a scale (f p n u m k meg g "
         "t) and unit letters"},
        {deck_of("R1 1 2 1k\nC1 2\n"),
         "deck.cir:4: C1: the line ends after 1 of its 3 fields (two nodes and a value)"},
        {deck_of("L1 1 2 1m\nL2 2 0 4m\nK1 L1 L2 1\n"),
         "deck.cir:5: K1: a coupling of 1 is outside 0.0001 to 0.9999, which the transformer "
         "takes"},
        {deck_of("R1 1 2 1k\nG1 2 0 1 3 1m\nR2 3 0 1k\n"),
         "deck.cir:4: G1: its output and its control share no node; ZEST's FET is a source whose "
         "control and output share the source node"},
        {deck_of("R1 1 2 1k\nV2 2 0 DC 5\n"),
         "deck.cir:4: V2: a voltage source without an AC value is a short at AC, which ZEST "
         "cannot enter; its input is the one AC source"},
        {deck_of("R1 1 2 1k\n.include models.lib\n"),
         "deck.cir:4: .include: the deck reader reads no other file: put the lines into the deck"},
        {deck_of("R1 1 2 1k tc=0.01\n"), "deck.cir:3: R1: tc=0.01 has no place in the ZEST entry"},
        {deck_of("R1 1 2 1k\nT1 2 0 3 0 Z0=50\nR2 3 0 50\n"),
         "deck.cir:4: T1: a line needs its delay: TD, or F (and NL)"},
        {deck_of("R1 1 2 1k\nR1 2 0 1k\n"), "deck.cir:4: R1: a second element named R1"},
        {"no source\nR1 1 2 1k\nR2 2 0 1k\n.end\n",
         "deck.cir:4: deck: the deck has no AC voltage source; ZEST's input is the node it drives"},
    };
    for (const auto& c : cases) {
        const auto reading = read_deck(c.deck);
        ASSERT_FALSE(reading.deck) << c.deck;
        EXPECT_EQ(refusal_text("deck.cir", reading.refusal), c.message) << c.deck;
    }
}

TEST(SpiceDecks, nodes_are_numbered_in_order_of_appearance_unless_named_1_to_n) {
    const auto named = read_deck("t\nV1 in 0 AC 1\nR1 in mid 1k\nC1 mid GND 1n\nR2 mid out 1k\n"
                                 "C2 out 0 1n\n.print ac vdb(out)\n.end\n");
    ASSERT_TRUE(named.deck);
    EXPECT_EQ(named.deck->nodes, (std::vector<std::string>{"in", "mid", "out"}));
    const auto numbered = read_deck("t\nV1 1 0 AC 1\nR1 1 3 1k\nC1 3 0 1n\nR2 3 2 1k\n"
                                    "C2 2 0 1n\n.print ac vdb(2)\n.end\n");
    ASSERT_TRUE(numbered.deck);
    EXPECT_EQ(numbered.deck->nodes, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(numbered.deck->entries[0].element.nodes[1], 3);
    // Skipped numbers would leave a node no element uses: such a deck is
    // numbered in order of appearance.
    const auto gap = read_deck("t\nV1 1 0 AC 1\nR1 1 5 1k\nC1 5 0 1n\n.end\n");
    ASSERT_TRUE(gap.deck);
    EXPECT_EQ(gap.deck->nodes, (std::vector<std::string>{"1", "5"}));
}

TEST(SpiceDecks, a_stop_frequency_off_the_steps_is_noted) {
    const auto reading =
        read_deck("t\nV1 1 0 AC 1\nR1 1 2 1k\nC1 2 0 1n\n.ac dec 10 10 50k\n.print ac v(2)\n");
    ASSERT_TRUE(reading.deck);
    const auto& notes = reading.deck->notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "ZEST's last point is 39810.7170553498 Hz; ngspice also sweeps the stop "
                        "frequency, 50000 Hz"),
              notes.end());
}

TEST(SpiceDecks, command_file_replays_to_the_elements_sweep_and_nodes_of_the_deck) {
    const auto reading =
        read_deck("RC and FET\nVin in 0 AC 1\nR1 in g 1k\nG1 d 0 g 0 5m\nRd d 0 4.7k\n"
                  "L1 d x 1m\nL2 y 0 4m\nK1 L1 L2 0.5\nRx x 0 10\nRy y 0 100\n"
                  ".ac lin 11 1k 11k\n.print ac v(y)\n.end\n");
    ASSERT_TRUE(reading.deck) << refusal_text("d", reading.refusal);
    const auto r = replayed(spice::command_file_text(*reading.deck, "d.cir"));
    ASSERT_EQ(r.status, 0);
    const Settings& s = r.state->settings;
    EXPECT_FALSE(s.fsca);
    EXPECT_EQ(s.fmin, 1e3);
    EXPECT_EQ(s.fmax, 11e3);
    EXPECT_EQ(s.fdel, 1e3);
    EXPECT_EQ(s.innode, 1);
    EXPECT_EQ(s.outnode, 5);                      // in 1, g 2, d 3, x 4, y 5
    EXPECT_EQ(r.state->circuit.gmat[3][2], 5e-3); // the FET: drain row, gate column
    EXPECT_EQ(r.screen.find("INVALID"), std::string::npos);
}

// Writes a command file into a fresh folder and exports it.
ExportResult export_text(const testing::TempFolder& folder, const std::string& text) {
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
    EXPECT_EQ(r.deck.find(" 21 "), std::string::npos);
}

TEST(SpiceExport, values_are_written_as_the_circuit_holds_them_after_the_entries_limits) {
    const testing::TempFolder folder;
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

struct Cli {
    int status;
    std::string out;
    std::string err;
};
Cli cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = run_zest_spice(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(SpiceCommandLine, usage_refusals_and_files_written_whole_or_not_at_all) {
    const testing::TempFolder folder;
    const auto at = [&](const char* name) { return (folder.path() / name).string(); };
    EXPECT_EQ(cli({}).status, 2);
    EXPECT_EQ(cli({"export"}).status, 2);
    EXPECT_EQ(cli({"convert", "a", "b"}).status, 2);
    EXPECT_EQ(cli({"export", "a", "b", "c"}).status, 2);
    EXPECT_EQ(cli({"--help"}).status, 0);

    std::ofstream(at("good.scr")) << "R\n1 2 1000\nC\n2 0 1e-7\nN\n";
    std::ofstream(at("bad.cir")) << "bad\nV1 1 0 AC 1\nQ1 1 2 0 npn\n.end\n";
    // The input is never overwritten, however it is named.
    const Cli same = cli({"export", at("good.scr"), folder.path().string() + "/./good.scr"});
    EXPECT_EQ(same.status, 2);
    EXPECT_NE(same.err.find("is the input file"), std::string::npos);
    EXPECT_EQ(cli({"import", at("good.scr")}).status, 2); // its default output is itself

    const Cli refused = cli({"import", at("bad.cir"), at("bad.scr")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, at("bad.cir") +
                               ":3: Q1: a transistor model needs an operating point; enter its "
                               "beta and r_e as a ZEST Q entry\n");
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
