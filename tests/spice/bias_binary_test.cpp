// zest-spice import of decks with transistors and diodes, the real program:
// what the terminal and the command file say of the bias, and a machine
// without ngspice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "binary/shell_command.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* amplifier =
    "amp\nvcc vcc 0 12\nvin in 0 ac 1\nc1 in b 10u\nr1 vcc b 100k\nr2 b 0 24k\nq1 c b e gen\n"
    "rc vcc c 3.9k\nre e 0 1k\n.model gen npn\n.ac dec 5 10 1meg\n.print ac v(c)\n.end\n";

TEST(BiasBinary, the_terminal_and_the_command_file_say_each_operating_point_and_how_many_ngspice_biased) {
    TempFolder work;
    std::ofstream(work.path() / "amp.cir") << amplifier;
    // Changing to the folder first lets the deck be named without its path, so the messages begin
    // with plain "amp.cir".
    const std::string in =
        "cd " + shell_quoted(work.path().string()) + " && " + shell_quoted(ZEST_SPICE_BINARY) + " ";
    // Both output streams are joined, so the test doesn't depend on which one carries the notes.
    const CommandResult r = run_command(in + "import amp.cir amp.scr 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("amp.cir:7: note: q1: Ic "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("amp.cir: note: 1 device biased by ngspice at the deck's operating point; it adds "
                            "0 nodes of its own\n"),
              std::string::npos)
        << r.output;
    std::ifstream file(work.path() / "amp.scr", std::ios::binary);
    const std::string commands((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(commands.find("q1: Ic "), std::string::npos);
    // A card that replaces a device bears the device's name, and the command file leads back from
    // it to the deck line.
    EXPECT_NE(commands.find("q1.gm (deck line 7)"), std::string::npos) << commands;
}

// The PATH set in front of the program holds for that one command and names just the work folder,
// where there are decks but no programs. The program itself is started by its own path.
TEST(BiasBinary, without_ngspice_a_deck_that_needs_it_is_refused_with_how_to_install_it_and_others_import) {
    TempFolder work;
    std::ofstream(work.path() / "amp.cir") << amplifier;
    std::ofstream(work.path() / "rc.cir") << "rc\nv1 in 0 ac 1\nr1 in out 1k\nc1 out 0 1u\n.print ac v(out)\n.end\n";
    // No ngspice on this PATH.
    const std::string in = "cd " + shell_quoted(work.path().string()) + " && PATH=" +
                           shell_quoted(work.path().string()) + " " + shell_quoted(ZEST_SPICE_BINARY) + " ";
    CommandResult r = run_command(in + "import amp.cir amp.scr 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("amp.cir:7: q1: ngspice is not installed; it finds the operating point of "
                            "transistors and diodes (Debian: apt-get install ngspice)\n"),
              std::string::npos)
        << r.output;
    // A refused import leaves no command file behind, not even one without the transistor.
    EXPECT_FALSE(fs::exists(work.path() / "amp.scr"));
    // The same PATH serves here: a deck with only a source, a resistor and a capacitor has nothing
    // to bias, so the lack of ngspice must not stop it.
    r = run_command(in + "import rc.cir rc.scr 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(work.path() / "rc.scr"));
}

// The deck alone stays within twenty nodes; the nodes inside its transistors take it past. Without
// the counts per device the user could not tell where the extra nodes come from.
TEST(BiasBinary, a_deck_its_devices_take_past_twenty_nodes_is_refused_with_the_count_and_the_nodes_each_adds) {
    TempFolder work;
    std::string deck = "five stages\nvcc vcc 0 12\nvin in 0 ac 1\n";
    std::string previous = "in";
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        deck += "c" + n + " " + previous + " b" + n + " 10u\nra" + n + " vcc b" + n + " 100k\nrb" + n + " b" + n +
                " 0 22k\nq" + n + " c" + n + " b" + n + " e" + n + " qn\nrc" + n + " vcc c" + n + " 4.7k\nre" + n +
                " e" + n + " 0 1k\n";
        previous = "c" + n;
    }
    // Nonzero rb, rc and re give a transistor the nodes #b, #c and #e; the transcapacitance adds
    // #dbc.
    deck += ".model qn npn bf=150 rb=100 rc=5 re=0.5 tf=0.3n cje=10p cjc=5p vaf=80\n.print ac v(c5)\n.end\n";
    std::ofstream(work.path() / "five.cir") << deck;
    const CommandResult r = run_command("cd " + shell_quoted(work.path().string()) + " && " +
                                        shell_quoted(ZEST_SPICE_BINARY) + " import five.cir five.scr 2>&1");
    EXPECT_EQ(r.status, 1);
    // 36 is 16 of the deck (in, and b, c and e of five stages) plus 5 times 4 inside the
    // transistors. The node vcc doesn't count: a supply without an AC value is ground to the AC
    // analysis.
    EXPECT_NE(r.output.find("the circuit has 36 nodes"), std::string::npos) << r.output;
    // The notes on the bias are printed although the import fails, since they explain the count.
    EXPECT_NE(r.output.find("five.cir:7: note: q1: Ic "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("; 4 nodes of its own (q1#b, q1#c, q1#e, q1#dbc)\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("five.cir: note: 5 devices biased by ngspice at the deck's operating point; they add "
                            "20 nodes of their own\n"),
              std::string::npos)
        << r.output;
}

} // namespace
} // namespace zest::testing
