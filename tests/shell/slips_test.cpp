// The slips a user makes at the keyboard: a typo in a number, a node that is
// not in the circuit, a name that is too long. Each is refused with its
// message and two bells, the session and its circuit go on, and the logfile
// holds only what was accepted, so that it replays to the same rows.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/session.h"

namespace zest::testing {
namespace {

// The rows of an analysis: the screen lines after the headings up to the
// next menu.
std::vector<std::string> rows_of(const std::string& screen) {
    const auto start = screen.find("ANALYZE \n");
    if (start == std::string::npos) return {};
    // A plot row shows its frequency with a unit; a table row starts with it
    // in the scientific form.
    static const std::regex row(R"(^( *[0-9.]+ +[a-z]+ [|EGP]|[ -][0-9]\.[0-9]{7}E[+-][0-9]+ ).*)");
    std::vector<std::string> rows;
    for (const auto& line : screen_lines(screen.substr(start)))
        if (std::regex_match(line, row)) rows.push_back(line);
    return rows;
}

TEST(Slips, typos_in_an_entry_are_refused_and_the_session_goes_on) {
    auto folder = std::make_shared<TempFolder>();
    const auto typed = run_session_in(
        folder, "F\nrc.scr\nr\n1,2,1000\nr\n1 2 4k7\nr\n1 2 1000\nc\n2 0 1e-6\nn\np\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_NE(typed.screen.find("resistance in ohms\ninvalid number 1,2,1000, entry ignored\a\a\n"
                                "ENTER ELEMENT TYPE"),
              std::string::npos);
    EXPECT_NE(typed.screen.find("resistance in ohms\ninvalid number 4k7, entry ignored\a\a\n"
                                "ENTER ELEMENT TYPE"),
              std::string::npos);
    const auto rows = rows_of(typed.screen);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].substr(0, 13), " 100.000  hz ");
    EXPECT_EQ(typed.file("rc.scr"), crlf({"r", "   1   2    1.0000000000E+03    ", "c",
                                          "   2   0    1.0000000000E-06    ", "n"}));

    const auto replay = run_session_in(folder, "G\nrc.scr\np\n");
    EXPECT_EQ(rows_of(replay.screen), rows);
}

TEST(Slips, a_typo_in_any_element_entry_leaves_nothing_in_the_logfile) {
    const struct {
        const char* letter;
        const char* numbers; // the last one mistyped
    } entries[] = {
        {"R", "1 2 4k7"},          {"c", "1 2 x"},           {"L", "1 2 1,5"},
        {"T", "1 0 2 0 1e-3 2 .9."}, {"A", "1 0 2 0 1e5 75 1O0"}, {"Q", "1 0 2 100 2b5"},
        {"J", "1 0 2 5m-"},        {"X", "1 0 2 0 50 1e7%"}, {"S", "1 0 75 2e7k1"},
        {"o", "1 0 75 3e7.k"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.letter);
        auto folder = std::make_shared<TempFolder>();
        const auto r = run_session_in(
            folder, std::string("F\nlog.scr\n") + e.letter + "\n" + e.numbers + "\nV\nP\n");
        EXPECT_NE(r.screen.find(", entry ignored\a\a\n"), std::string::npos);
        EXPECT_EQ(r.state->settings.highnode, 1);
        // Neither the letter nor a line of it: the next command follows.
        EXPECT_EQ(r.file("log.scr"), crlf({"V", "P"}));
    }
}

TEST(Slips, typo_in_an_answer_asks_again_and_logs_only_the_answer_taken) {
    auto folder = std::make_shared<TempFolder>();
    const auto typed = run_session_in(folder, "F\nm.scr\nm\nfmin\n10k5\n100\nnone\np\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.state->settings.fmin, 100);
    const std::string question = "enter new start frequency in hertz\n";
    EXPECT_NE(typed.screen.find(question + "invalid number 10k5\a\a\n" + question), std::string::npos);
    EXPECT_EQ(typed.file("m.scr"), crlf({"m", "fmin", " 1.0000000000E+02", "none", "p"}));

    const auto replay = run_session_in(folder, "G\nm.scr\n");
    EXPECT_EQ(replay.state->settings.fmin, 100);
    EXPECT_EQ(replay.screen.find("invalid"), std::string::npos);
}

TEST(Slips, typo_in_a_command_file_ends_it_and_keeps_the_circuit_before) {
    const auto r = run_session("G\ncmd.scr\nV\nP\n",
                               {{"cmd.scr", "R\r\n1 2 1000\r\nC\r\n1 2 4k7\r\nC\r\n2 0 1e-6\r\nP\r\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("invalid number 4k7\a\a\nend of command file\nENTER ELEMENT TYPE"),
              std::string::npos);
    const Circuit& c = r.state->circuit;
    EXPECT_EQ(c.gmat[1][2], -1e-3);
    EXPECT_EQ(c.cmat, NodeMatrix{});
    // The next command came from the keyboard.
    EXPECT_NE(r.screen_after("end of command file").find("THESE ARE THE CURRENT DEFAULT VALUES"),
              std::string::npos);
}

TEST(Slips, a_replay_enters_the_values_typed_to_the_last_digit) {
    auto folder = std::make_shared<TempFolder>();
    const std::string circuit = "R\n1 2 1590\nC\n2 0 1e-7\nM\ndisp\nprn\nnone\n";
    const auto typed = run_session_in(folder, "F\nrc.scr\n" + circuit + "N\nP\n");
    const auto rows = rows_of(typed.screen);
    ASSERT_EQ(rows.size(), 10u);
    // 1590 ohm, not 1600: the gain at 1 kHz is 0.70745.
    EXPECT_NE(rows[3].find("7.0745"), std::string::npos) << rows[3];
    const auto replay = run_session_in(folder, "G\nrc.scr\nP\n");
    EXPECT_EQ(rows_of(replay.screen), rows);
    EXPECT_EQ(replay.state->circuit.gmat, typed.state->circuit.gmat);
}

TEST(Slips, analysis_nodes_must_be_in_the_circuit) {
    const auto refused = run_session("R\n1 0 1000\nm\nout\n25\nin\n0\nnone\nP\n");
    EXPECT_NE(refused.screen.find("enter new output node number\ninvalid entry, OUT not changed\a\a\n"),
              std::string::npos);
    EXPECT_NE(refused.screen.find("enter new input node number\ninvalid entry, IN not changed\a\a\n"),
              std::string::npos);
    EXPECT_EQ(refused.state->settings.outnode, 1);
    EXPECT_EQ(refused.state->settings.innode, 1);

    // A node of 1 to 20 is taken; N then finds it is not in this circuit.
    struct Case {
        const char* settings;
        const char* message;
    };
    for (const Case c : {Case{"out\n2\n", "node 2 is not in the circuit\a\a\n"},
                         Case{"in\n3\n", "node 3 is not in the circuit\a\a\n"}}) {
        SCOPED_TRACE(c.settings);
        const auto r = run_session(std::string("F\nlog.scr\nR\n1 0 1000\nm\n") + c.settings +
                                   "none\nn\nV\nP\n");
        EXPECT_EQ(r.status, 0);
        const std::string after = r.screen_after("ANALYZE \n");
        EXPECT_EQ(after.rfind(c.message, 0), 0u) << after.substr(0, 80);
        EXPECT_EQ(after.find("FREQUENCY"), std::string::npos);
        EXPECT_EQ(after.find("GAIN"), std::string::npos);
        EXPECT_EQ(after.find(" hz |"), std::string::npos);
        EXPECT_NE(after.find("THESE ARE THE CURRENT DEFAULT VALUES"), std::string::npos);
        // No closing pause: the start-up waits, then those of V.
        EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 3000, 100}));
        // N closed the logfile as always.
        EXPECT_FALSE(r.state->logfile.is_open());
        EXPECT_EQ(file_lines(r.file("log.scr")).back(), "n");
    }
}

TEST(Slips, a_name_longer_than_12_characters_is_asked_again) {
    const std::string refusal = "file name longer than 12 characters\a\a\n";
    // F: the long name is not created; the next name is.
    const auto f = run_session("F\naverylongname.scr\n/tmp/xy/a.scr\nshort.scr\nP\n");
    const std::string f_prompt = "enter logfile name as XXXXXX.XXX ckt.scr\n                     >> ";
    EXPECT_NE(f.screen.find(f_prompt + refusal + f_prompt + refusal + f_prompt), std::string::npos);
    EXPECT_FALSE(f.has_file("averylongname.scr"));
    EXPECT_FALSE(f.has_file("averylongnam"));
    EXPECT_EQ(f.file("short.scr"), crlf({"P"}));

    // G: a long name is refused, not reported missing; twelve characters with
    // blanks around them are taken.
    const auto g = run_session("G\nlongname_rc.scr\n  twelve_c.scr  \nP\n",
                               {{"longname_rc.scr", "R\r\n1 2 5\r\n"}, {"twelve_c.scr", "R\r\n1 2 7\r\n"}});
    const std::string g_prompt = "enter command file name and extension\n";
    EXPECT_NE(g.screen.find(g_prompt + refusal + g_prompt), std::string::npos);
    EXPECT_EQ(g.screen.find("file not found"), std::string::npos);
    EXPECT_EQ(g.state->circuit.gmat[1][2], -1 / 7.0);
}

// Today's fault: a command file that ran out inside MODIFY left a logfile
// whose replay read the next commands as MODIFY words and lost a resistor.
TEST(Slips, a_dialogue_cut_short_by_its_command_file_is_closed_in_the_logfile) {
    auto folder = std::make_shared<TempFolder>();
    std::ofstream(folder->path() / "cut.scr", std::ios::binary) << "M\r\nfmin\r\n10\r\n";
    const auto typed = run_session_in(folder, "F\nlog.scr\nG\ncut.scr\nR\n1 2 1000\nP\n");
    EXPECT_EQ(typed.file("log.scr"),
              crlf({"M", "fmin", " 1.0000000000E+01", "none", "R", "   1   2    1.0000000000E+03    ",
                    "P"}));
    // The logged G asks its name at the keyboard; an empty one goes on.
    const auto replay = run_session_in(folder, "G\nlog.scr\n\n");
    EXPECT_EQ(replay.state->settings.fmin, 10);
    EXPECT_EQ(replay.state->circuit.gmat, typed.state->circuit.gmat);
}

} // namespace
} // namespace zest::testing
