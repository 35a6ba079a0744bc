// zest-spice as its user meets it, through its command line: what a deck's
// lines become in the command file, what is refused and in which words, the
// outputs it never replaces, and files written whole whatever the process's
// standard input and file-size limit. Each case is a scenario a user can
// type; none depends on how the importer is built inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binary/shell_command.h"
#include "spice_cli.h"
#include "support/file_size_limit.h"
#include "support/session.h"
#include "support/text.h"
#include "support/spice_cli_run.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

using SpiceRun = Cli;
const auto spice = cli;

// A deck imported to a command file, both in a fresh folder.
struct Imported {
    SpiceRun run;
    std::string commands; // the command file written, empty when none
};

Imported import_deck(const std::string& deck) {
    const TempFolder folder;
    const auto at = [&](const char* name) { return (folder.path() / name).string(); };
    std::ofstream(at("deck.cir"), std::ios::binary) << deck;
    Imported r;
    r.run = spice({"import", at("deck.cir"), at("deck.scr")});
    if (fs::exists(at("deck.scr"))) r.commands = read_file(at("deck.scr"));
    return r;
}

const std::string source = "V1 1 0 AC 1\n";

TEST(SpicePins, lines_take_their_quarter_wave_and_their_four_nodes) {
    // F alone is a quarter wave at F: NL is 0.25 when not given.
    const auto f_only =
        import_deck("t\n" + source + "T1 1 0 2 0 Z0=50 F=1meg\nR1 2 0 50\n.print ac v(2)\n.end\n");
    ASSERT_EQ(f_only.run.status, 0) << f_only.run.err;
    EXPECT_NE(f_only.commands.find("X\r\n   1   0   2   0  5.0000000000E+01  1.0000000000E+06 "),
              std::string::npos)
        << f_only.commands;
    // NL given: the quarter-wave frequency is F / (4 NL).
    const auto half = import_deck("t\n" + source +
                                  "T1 1 0 2 0 Z0=50 F=1meg NL=0.5\nR1 2 0 50\n.print ac v(2)\n.end\n");
    EXPECT_NE(half.commands.find("  5.0000000000E+05 "), std::string::npos) << half.commands;
    // Four nodes, none of them the ground of another: all four kept.
    const auto four = import_deck("t\n" + source +
                                  "R0 1 3 10\nT1 1 3 2 4 Z0=75 TD=1u\nR1 2 0 50\nR2 4 0 50\n"
                                  ".print ac v(2)\n.end\n");
    ASSERT_EQ(four.run.status, 0) << four.run.err;
    EXPECT_NE(four.commands.find("X\r\n   1   3   2   4  7.5000000000E+01  2.5000000000E+05 "),
              std::string::npos)
        << four.commands;
}

TEST(SpicePins, refusals_name_the_line_the_element_and_the_reason) {
    const struct {
        const char* card;
        const char* reason;
    } cases[] = {
        {"T1 1 0 2 0 Z0=50 TD=0\nR1 2 0 50", ":3: T1: a line needs a TD above 0"},
        {"T1 1 0 2 0 Z0=50 F=0\nR1 2 0 50", ":3: T1: a line needs an F and an NL above 0"},
        {"L1 1 0 1m\nK1 L1", ":4: K1: the line ends after 1 of its 3 fields (two inductors and a coupling)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        const auto r = import_deck("t\n" + source + c.card + "\n.end\n");
        EXPECT_EQ(r.run.status, 1);
        EXPECT_NE(r.run.err.find(std::string(c.reason) + "\n"), std::string::npos) << r.run.err;
        EXPECT_EQ(r.commands, "");
    }
    // An AC value of 0 is no input (the source is a short at AC); any other
    // is taken, its size noted.
    const auto zero = import_deck("t\nV1 1 0 AC 0\nR1 1 2 1k\nR2 2 0 1k\n.print ac v(2)\n.end\n");
    EXPECT_EQ(zero.run.status, 1);
    EXPECT_NE(zero.run.err.find(":1: deck: the deck has no AC source; ZEST's input is the node it drives\n"),
              std::string::npos)
        << zero.run.err;
    EXPECT_NE(zero.run.err.find(":2: note: V1 has no AC value: a short at AC"), std::string::npos)
        << zero.run.err;
    const auto six = import_deck("t\nV1 1 0 AC 6\nR1 1 2 1k\nC1 2 0 1u\n.print ac v(2)\n.end\n");
    EXPECT_EQ(six.run.status, 0) << six.run.err;
    EXPECT_NE(six.commands.find("in: node 1 (1), driven by V1 (line 2)"), std::string::npos);
    EXPECT_NE(six.run.err.find(":2: note: V1's AC 6: ZEST's gain is the ratio V(out)/V(in)"),
              std::string::npos)
        << six.run.err;
}

TEST(SpicePins, a_deck_with_no_printed_node_needs_its_output_named) {
    // No guess: refused with the advice, and nothing written.
    const auto r = import_deck("t\n" + source + "R1 1 2 1k\nC1 2 0 1u\n.end\n");
    EXPECT_EQ(r.run.status, 1);
    EXPECT_NE(r.run.err.find("name the output with --out NODE\n"), std::string::npos) << r.run.err;
    EXPECT_EQ(r.commands, "");
    // Named: replayed, the output is that node.
    const TempFolder folder;
    const auto at = [&](const char* name) { return (folder.path() / name).string(); };
    std::ofstream(at("deck.cir"), std::ios::binary) << "t\n" + source + "R1 1 2 1k\nC1 2 0 1u\n.end\n";
    const SpiceRun named = spice({"import", at("deck.cir"), at("deck.scr"), "--out", "2"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_NE(read_file(at("deck.scr")).find("out: node 2 (2), named by --out"), std::string::npos);
    const auto replay = run_session("G\nckt.scr\nP\n", {{"ckt.scr", read_file(at("deck.scr"))}});
    EXPECT_EQ(replay.state->settings.outnode, 2);
}

TEST(SpicePins, summary_and_notes_read_as_the_readme_shows_them) {
    const auto r = import_deck("amp\n" + source +
                               "R1 1 2 1k\nC1 2 0 1u\n.ac dec 10 1 1k\n"
                               ".control\nrun\nprint v(2)\n.endc\n.end\n");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_NE(r.run.out.find(": 2 entries on 2 nodes from "), std::string::npos) << r.run.out;
    EXPECT_TRUE(r.run.out.ends_with("deck.cir, for G\n")) << r.run.out;
    // The block's print names the output; its other commands are not run.
    EXPECT_NE(r.commands.find("out: node 2 (2), printed on line 8"), std::string::npos) << r.commands;
    EXPECT_NE(r.commands.find("deck.cir:7: note: the .control block's own commands are not run (run)"),
              std::string::npos)
        << r.commands;

    // Export: the output's gain in dB, and a note when ngspice's points
    // cannot be the sweep's.
    const TempFolder folder;
    const auto at = [&](const char* name) { return (folder.path() / name).string(); };
    std::ofstream(at("odd.scr")) << "R\n1 2 1000\nC\n2 0 1e-7\nM\nfstp\n2.5\nnone\nN\n";
    const SpiceRun e = spice({"export", at("odd.scr"), at("odd.cir")});
    ASSERT_EQ(e.status, 0) << e.err;
    const std::string deck = read_file(at("odd.cir"));
    EXPECT_NE(deck.find("* The output: gain in dB and phase (radians) of node 2.\n"), std::string::npos)
        << deck;
    EXPECT_NE(e.err.find("ngspice takes whole points per decade, so its frequencies are not the sweep's"),
              std::string::npos)
        << e.err;
    EXPECT_NE(deck.find("so its frequencies are not the sweep's\n"), std::string::npos);
}

TEST(SpicePins, an_output_name_it_derived_never_replaces_a_file) {
    const TempFolder folder;
    const auto at = [&](const char* name) { return (folder.path() / name).string(); };
    const std::string hand_written =
        "* my amplifier\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.print ac v(out)\n.end\n";
    std::ofstream(at("amp.cir"), std::ios::binary) << hand_written;
    ASSERT_EQ(spice({"import", at("amp.cir")}).status, 0);
    // Back the other way, the derived name is the hand-written deck: refused,
    // with the command that names it.
    const SpiceRun e = spice({"export", at("amp.scr")});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "zest-spice: " + at("amp.cir") +
                         " exists and is not replaced unless it is named: zest-spice export " +
                         at("amp.scr") + " " + at("amp.cir") + "\n");
    EXPECT_EQ(read_file(at("amp.cir")), hand_written);
    // Import the same way, and a dangling link of the derived name.
    const std::string commands = read_file(at("amp.scr"));
    EXPECT_EQ(spice({"import", at("amp.cir")}).status, 1);
    EXPECT_EQ(read_file(at("amp.scr")), commands);
    fs::create_symlink(at("nowhere"), at("link.scr"));
    std::ofstream(at("link.cir"), std::ios::binary) << hand_written;
    EXPECT_EQ(spice({"import", at("link.cir")}).status, 1);
    EXPECT_FALSE(fs::exists(at("nowhere")));
    // A mistyped input is reported as missing, not as a taken output name
    // (nothing is written either way).
    const SpiceRun missing = spice({"export", at("link.scr")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.find("exists and is not replaced"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
    EXPECT_EQ(read_file(at("link.cir")), hand_written);
    // Named on the command line, it is replaced as asked.
    const SpiceRun named = spice({"export", at("amp.scr"), at("amp.cir")});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(read_file(at("amp.cir")).starts_with("* ZEST circuit of amp.scr"));
    // Nothing was left beside them.
    std::size_t hidden = 0;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        hidden += entry.path().filename().string().starts_with(".");
    EXPECT_EQ(hidden, 0u);
}

// A deck whose command file is some kilobytes long.
std::string ladder_deck() {
    std::string deck = "ladder\n" + source;
    for (int i = 1; i < 20; ++i)
        deck += "R" + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i + 1) +
                " 1k\nC" + std::to_string(i) + " " + std::to_string(i + 1) + " 0 1n\n";
    return deck + ".print ac v(20)\n.end\n";
}

TEST(SpicePins, outputs_are_written_whole_or_not_at_all_by_the_real_program) {
    TempFolder work;
    std::ofstream(work.path() / "ladder.cir", std::ios::binary) << ladder_deck();
    const std::string in =
        "cd " + shell_quoted(work.path().string()) + " && " + shell_quoted(ZEST_SPICE_BINARY) + " ";
    // With its standard input closed, the file it writes may take
    // descriptor 0: it is written all the same.
    CommandResult r = run_command(in + "import ladder.cir closed.scr 0<&- 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string whole = read_file(work.path() / "closed.scr");
    EXPECT_GT(whole.size(), 2048u);
    EXPECT_TRUE(whole.ends_with("\r\n"));
    // Under a file-size limit below its size: refused, not killed, and
    // nothing is left; one above it: written whole.
    r = run_command("ulimit -f 1 && " + in + "import ladder.cir small.scr 2>&1");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("small.scr: cannot be written: File too large"), std::string::npos)
        << r.output;
    r = run_command("ulimit -f 64 && " + in + "import ladder.cir roomy.scr 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(work.path() / "roomy.scr"), whole);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"closed.scr", "ladder.cir", "roomy.scr"}));
    // A deck that ends a K line early: refused in words, never a crash.
    std::ofstream(work.path() / "k.cir", std::ios::binary)
        << "k\n" + source + "L1 1 0 1m\nK1 L1\nR1 1 2 1k\nR2 2 0 1k\n.ac dec 1 1 10\n.print ac v(2)\n.end\n";
    r = run_command(in + "import k.cir k.scr 2>&1");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output, "k.cir:4: K1: the line ends after 1 of its 3 fields (two inductors and a coupling)\n");
}

TEST(SpicePins, an_output_cut_by_the_size_limit_in_process_leaves_nothing) {
    // In the test's own process, where a write past the limit fails with
    // EFBIG: no retry without end, the half-written file removed.
    const TempFolder folder;
    const auto at = [&](const char* name) { return (folder.path() / name).string(); };
    std::ofstream(at("ladder.cir"), std::ios::binary) << ladder_deck();
    SpiceRun r;
    {
        const FileSizeLimit limit(1000);
        r = spice({"import", at("ladder.cir"), at("out.scr")});
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("out.scr: cannot be written: File too large"), std::string::npos) << r.err;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) files += !entry.path().empty();
    EXPECT_EQ(files, 1u);
}

} // namespace
} // namespace zest::testing
