// zest-spice import on the command line: the input and output said on
// standard error in their fixed forms, then what was dropped or assumed;
// every problem of a deck at once, in deck order, and nothing written;
// --out NODE for a deck that prints no node voltage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "spice/import.h"
#include "spice_cli.h"
#include "support/spice_cli_run.h"
#include "support/session.h"
#include "support/text.h"

namespace zest {
namespace {

using testing::Cli;
using testing::cli;

// GoogleTest builds a new fixture object for each test, so each test has its own folder and a
// command file left by one can't be found by another.
class SpiceImport : public ::testing::Test {
  protected:
    testing::TempFolder folder;
    // The same string serves as a command-line argument and as a part of the expected messages, so
    // the two agree character for character.
    std::string at(const std::string& name) const { return (folder.path() / name).string(); }
    // Binary mode keeps the line ends as the test wrote them. The unnamed stream is destroyed at
    // the end of its statement, which flushes and closes the file before the path is handed to the
    // command line.
    std::string deck(const std::string& name, const std::string& text) const {
        std::ofstream(at(name), std::ios::binary) << text;
        return at(name);
    }
};

TEST_F(SpiceImport, the_input_and_output_are_said_first_then_what_was_assumed) {
    const std::string in = deck("amp.cir", "amp\nVcc vcc 0 12\nVin IN 0 AC 1\nR1 in OUT 1k\n"
                                           "R2 out vcc 2k\n.op\n.print ac vdb(out)\n.end\n");
    const Cli r = cli({"import", in, at("amp.scr")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of standard error is compared, so the order is pinned as well as the words: input,
    // output, the notes by line, and last the note about a missing card, which has no line to
    // point at.
    EXPECT_EQ(r.err, "in: node 1 (IN), driven by Vin (line 3)\n"
                     "out: node 2 (OUT), printed on line 7\n" +
                         in + ":2: note: Vcc has no AC value: a short at AC, so its nodes vcc and "
                              "0 are one node\n" +
                         in + ":6: note: ignored .op: ZEST runs the AC analysis only\n" + in +
                         ": note: the deck has no .ac line; ZEST's sweep is kept\n");
    // The command file keeps the same lines after its N.
    const std::string commands = testing::read_file(at("amp.scr"));
    // The command file ends its lines with CR LF where standard error has a bare LF. The leading
    // \r\n makes sure that "in:" begins a line of its own.
    EXPECT_NE(commands.find("\r\nin: node 1 (IN), driven by Vin (line 3)\r\n"
                            "out: node 2 (OUT), printed on line 7\r\n"),
              std::string::npos)
        << commands;
}

TEST_F(SpiceImport, every_problem_is_listed_in_deck_order_and_nothing_is_written) {
    const std::string in =
        deck("bad.cir", "bad\nV1 1 0 AC 1\nR1 1 2 1k\nF1 2 0 V1 2\nR2 2 0 1k tc1=0.01\n"
                        "Q1 2 1 0 npn\n.temp 60\nV2 2 0 AC 1\n.print ac v(2)\n.end\n");
    const Cli r = cli({"import", in, at("bad.scr")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, in + ":4: F1: a current-controlled source has no ZEST entry; ZEST's controlled "
                          "sources are controlled by a voltage\n" +
                         in + ":5: R2: its temperature coefficients change its value at 60 degrees "
                              "(.temp, line 7), away from the nominal 27; ZEST takes the value as given\n" +
                         in + ":6: Q1: no .model card named npn\n" +
                         in + ":8: V2: a second AC source; ZEST's gain is V(out)/V(in) for one "
                              "input (V1, line 2, drives it)\n" +
                         // then the notes, which may explain a problem
                         in + ":7: note: ignored .temp: an R, C or L changes with temperature only "
                              "by its temperature coefficients\n" +
                         in + ": note: the deck has no .ac line; ZEST's sweep is kept\n");
    EXPECT_EQ(r.out, "");
    // A refused deck must not leave a partial command file behind, which a user could take for a
    // finished import.
    EXPECT_FALSE(std::filesystem::exists(at("bad.scr")));
}

TEST_F(SpiceImport, a_deck_that_prints_no_node_voltage_needs_out_on_the_command_line) {
    // Nodes are numbered as they first appear: in is 1, mid 2 and out 3. Choosing mid later on
    // tells a real --out from a default of the last node.
    const std::string in = deck("rc.cir", "rc\nV1 in 0 AC 1\nR1 in mid 1k\nC1 mid 0 1u\n"
                                          "R2 mid out 1k\nC2 out 0 1u\n.end\n");
    const Cli refused = cli({"import", in, at("rc.scr")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              in + ":1: deck: the deck prints no node voltage but the input: name the output with "
                   "--out NODE\n" +
                  in + ": note: the deck has no .ac line; ZEST's sweep is kept\n");
    EXPECT_FALSE(std::filesystem::exists(at("rc.scr")));
    // --out before or after the files; the name in any case.
    for (const auto& args : {std::vector<std::string>{"import", "--out", "MID", in, at("rc.scr")},
                             std::vector<std::string>{"import", in, at("rc.scr"), "--out=MID"}}) {
        // Without this the second pass could replay the file of the first and hide a failed write.
        // Removing a file that does not exist, as in the first pass, is not an error.
        std::filesystem::remove(at("rc.scr"));
        const Cli r = cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Only the beginning is compared, since the note about the missing .ac line follows.
        EXPECT_TRUE(r.err.starts_with("in: node 1 (in), driven by V1 (line 2)\n"
                                      "out: node 2 (mid), named by --out\n"))
            << r.err;
        // The written file is run in a session held in memory, so the checks below are of the
        // state its commands lead to and not of their text.
        const auto replay =
            testing::run_session("G\nrc.scr\nP\n", {{"rc.scr", testing::read_file(at("rc.scr"))}});
        ASSERT_EQ(replay.status, 0);
        // The output is mid, node 2, while the highest node stays 3: choosing an inner node as the
        // output must not drop the part of the circuit behind it.
        EXPECT_EQ(replay.state->settings.outnode, 2);
        EXPECT_EQ(replay.state->settings.highnode, 3);
    }
    // A derived name that exists is refused with the command that names it,
    // --out and all.
    std::filesystem::remove(at("rc.scr"));
    // With no output named, the name comes from the deck: rc.cir gives rc.scr in the same folder.
    // The file was removed just above because this first run has to succeed and create it.
    const Cli derived = cli({"import", in, "--out", "mid"});
    ASSERT_EQ(derived.status, 0) << derived.err;
    // The same command again now meets the file of the run before. The message must offer a
    // complete command, with --out mid kept, or a user who copies it would get the refusal for a
    // missing output instead.
    EXPECT_EQ(cli({"import", in, "--out", "mid"}).err,
              "zest-spice: " + at("rc.scr") + " exists and is not replaced unless it is named: " +
                  "zest-spice import " + in + " --out mid " + at("rc.scr") + "\n");
    // Status 2 is for a command line that is wrong in itself, here --out without its node and
    // --out given to export. Status 1, above, is for a deck that can't be imported.
    EXPECT_EQ(cli({"import", in, "--out"}).status, 2);
    EXPECT_EQ(cli({"export", in, "--out", "x"}).status, 2);
}

} // namespace
} // namespace zest

namespace zest::spice {
namespace {

// Decks through every stage, as the command line reads them.
TEST(SpiceImportPipeline, decks_in_the_forms_engineers_write_come_in) {
    // An entry is the element's letter and its node numbers. In the first case X1 puts the R1 and
    // C1 of sec on nodes 1-2 and 2-0, and the top R1 and C1 follow on 2-3 and 3-0. E1 gives "A 2 0
    // 3 0": the controlling pair comes before the output pair, the reverse of the card. V1 gives
    // no entry, as it is the input.
    const struct {
        const char* what;
        std::string deck;
        std::vector<std::string> entries; // letter and nodes
        const char* out;
    } cases[] = {
        {"a name inside a subcircuit and again at the top is no second element",
         "t\nV1 in 0 AC 1\n.subckt sec a b\nR1 a b 1k\nC1 b 0 1n\n.ends\nX1 in mid sec\n"
         "R1 mid out 1k\nC1 out 0 1n\n.print ac v(out)\n.end\n",
         {"R 1 2", "C 2 0", "R 2 3", "C 3 0"},
         "out: node 3 (out), printed on line 10"},
        {"node pairs in parentheses",
         "t\nV1 1 0 AC 1\nR1 1 2 1k\nE1 (3 0) (2 0) -10\nR2 3 0 1k\n.print ac v(3)\n.end\n",
         {"R 1 2", "A 2 0 3 0", "R 3 0"},
         "out: node 3 (3), printed on line 6"},
        {"a byte-order mark, CR LF, and a print of the .control block against gnd",
         "\xEF\xBB\xBFt\r\nV1 1 0 AC 1\r\nR1 1 2 1k\r\nC1 2 0 1n\r\n.control\r\nrun\r\n"
         "print v(2,gnd)\r\n.endc\r\n.end\r\n",
         {"R 1 2", "C 2 0"},
         "out: node 2 (2), printed on line 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportResult r = import_deck_text(c.deck, "deck.cir", {});
        // Gathered before the assertion, so that a deck refused by mistake shows its reasons in
        // the failure message.
        std::string problems;
        for (const auto& p : r.problems) problems += problem_text(p) + "\n";
        ASSERT_TRUE(r.deck) << problems;
        std::vector<std::string> entries;
        for (const auto& e : r.deck->entries) {
            std::string text(1, e.element.kind);
            // Only the first node_count nodes belong to the element: two for a resistor, four for
            // a controlled source.
            for (int i = 0; i < e.element.node_count; ++i)
                text += ' ' + std::to_string(e.element.nodes[static_cast<std::size_t>(i)]);
            entries.push_back(text);
        }
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(r.deck->out_choice, c.out);
    }
}

TEST(SpiceImportPipeline, the_problems_of_every_stage_come_in_deck_order) {
    const ImportResult r = import_deck_text(
        "t\nV1 1 0 AC 1\nX1 1 2 nosuch\nF1 2 0 V1 2\n.param a={b}\nR1 2 0 {a}\n.include gone.inc\n"
        "H1 2 0 V1 2\n.print ac v(2)\n.end\n",
        "deck.cir", {}, ".",
        [](const std::string&, std::string& error) -> std::optional<std::string> {
            error = "no such file";
            return std::nullopt;
        });
    ASSERT_FALSE(r.deck);
    std::vector<std::size_t> lines;
    for (const auto& p : r.problems) lines.push_back(p.place.line);
    // Equal neighbours count as sorted, so several problems on one line are allowed. The number of
    // problems is left open.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << lines.size();
    std::string text;
    for (const auto& p : r.problems) text += problem_text(p) + "\n";
    for (const char* part : {"deck.cir:3: X1", "deck.cir:4: F1", "deck.cir:7:", "deck.cir:8: H1"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

// A .temp is said once, and truly: in a deck of R, C and L it changes
// nothing; in a deck of devices they were biased at it.
TEST(SpiceImportPipeline, a_temperature_is_said_once_as_it_acts_on_the_deck) {
    const std::string circuit = "t\nV1 1 0 AC 1\nR1 1 2 1k\nC1 2 0 1n\n.temp 60\n.print ac v(2)\n";
    // ngspice that gives every value it is asked 1e-3 (the diode's series
    // resistance too: a node of its own), at 60 degrees.
    const RunNgspice ngspice = [](const std::string& deck, std::string&) -> std::optional<std::string> {
        std::string out;
        std::istringstream lines(deck);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("print @")) {
                const bool temperature = line.ends_with("[temp]") || line.ends_with("[tnom]");
                out += line.substr(6) + (temperature ? " = 60\n" : " = 1e-3\n");
            }
        return out;
    };
    const struct {
        std::string deck;
        std::string note; // of the .temp, or of the devices biased at it
        const char* not_said;
    } cases[] = {
        {circuit, "deck.cir:5: note: ignored .temp: an R, C or L changes with temperature only by its "
                  "temperature coefficients",
         "biased"},
        {circuit + "D1 2 0 dmod\n.model dmod d\n",
         "deck.cir: note: 1 device biased by ngspice at the deck's operating point (at 60 degrees, its "
         ".temp); it adds 1 node of its own",
         "ignored .temp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deck);
        // The loader is passed only because ngspice comes after it in the argument list; these
        // decks include nothing.
        const ImportResult r = import_deck_text(c.deck, "deck.cir", {}, ".", load_deck_file, ngspice);
        std::string problems;
        for (const auto& p : r.problems) problems += problem_text(p) + "\n";
        ASSERT_TRUE(r.deck) << problems;
        std::string notes;
        for (const auto& n : r.notes) notes += note_text(n) + "\n";
        // The added line end makes the note match to its last word, so a longer note that merely
        // begins this way fails.
        EXPECT_NE(notes.find(c.note + "\n"), std::string::npos) << notes;
        EXPECT_EQ(notes.find(c.not_said), std::string::npos) << notes;
    }
}

TEST(SpiceImportPipeline, a_deck_that_is_not_text_has_that_one_problem) {
    // The length is given because a string built from a plain literal would stop at the NUL. It
    // counts 2 bytes for the title line, 11 for the V1 card, then the NUL and the line end: 15.
    const ImportResult r = import_deck_text(std::string("t\nV1 1 0 AC 1\0\n", 15), "deck.cir", {});
    // Exactly one problem: a file that is not text must not also be blamed for what couldn't be
    // read from it, such as a missing output.
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_TRUE(problem_text(r.problems[0]).starts_with("deck.cir: not a text deck"))
        << problem_text(r.problems[0]);
}

TEST(SpiceImportPipeline, an_element_with_a_model_is_refused_as_such) {
    // The .model card named by R1 is present, so the refusal is about using a model at all, not
    // about a missing card as for a transistor without one.
    const ImportResult r = import_deck_text(
        "t\nV1 1 0 AC 1\nR1 1 2 1k rmod\nC1 2 0 1n\n.model rmod r tc1=0.01\n.print ac v(2)\n", "deck.cir",
        {});
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(problem_text(r.problems[0]),
              "deck.cir:3: R1: an element with a model (rmod) has no ZEST entry; ZEST takes a value, as "
              "it is given");
}

TEST(SpiceImportPipeline, the_problems_of_an_included_file_stand_where_it_is_included) {
    const ImportResult r = import_deck_text(
        "t\nF0 1 0 V1 2\nV1 1 0 AC 1\n.include parts.inc\nH9 2 0 V1 2\n.print ac v(2)\n.end\n",
        "deck.cir", {}, ".",
        [](const std::string& path, std::string& error) -> std::optional<std::string> {
            // Only the end of the path is compared, so the test does not depend on how the folder
            // "." is joined to the name.
            if (path.ends_with("parts.inc")) return "R1 1 2 1k\nB1 2 0 V=1\n";
            error = "no such file";
            return std::nullopt;
        });
    std::vector<std::string> places;
    for (const auto& p : r.problems) places.push_back(p.place.file + ":" + std::to_string(p.place.line));
    EXPECT_EQ(places, (std::vector<std::string>{"deck.cir:2", "parts.inc:2", "deck.cir:5"}));
}

} // namespace
} // namespace zest::spice
