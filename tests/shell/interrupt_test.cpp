// Ctrl-C outside a sweep drops what is being typed, not the session: the
// circuit and the settings are kept, the menu comes back, and the logfile
// stays a record that replays to them. And a menu line is one letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/same_session.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

const std::string menu_prompt = "\n ENTER >> ";
const std::string view_last_line = "EXTernal file dump is disabled  logfile generation is enabled to log.scr\n";

// The logfile `log` of a session, replayed alone in a fresh session, gives
// its circuit and settings.
void expect_logfile_replays(const SessionResult& typed, const std::string& log = "log.scr") {
    ASSERT_TRUE(typed.has_file(log));
    const auto replay = run_session("G\n" + log + "\nP\n", {{log, typed.file(log)}});
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.screen.find("end of command file"), std::string::npos) << typed.file(log);
    expect_same_session(*typed.state, *replay.state);
}

TEST(CtrlC, at_an_element_prompt_the_entry_is_ignored) {
    const auto r = run_session("F\nlog.scr\nR\n1 2 1000\nC\nD\nN\nP\n", {},
                               ctrl_c_when_screen_ends_with({"capacitance in farads\n"}));
    EXPECT_EQ(r.status, 0);
    // The prompt, a line end, and the menu again; the next line is a command.
    EXPECT_NE(r.screen.find("capacitance in farads\n\nENTER ELEMENT TYPE"), std::string::npos);
    EXPECT_NE(r.screen.find("DUMP     highnode  =  2"), std::string::npos);
    EXPECT_EQ(r.state->circuit.cmat, NodeMatrix{});
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1e-3);
    EXPECT_EQ(file_lines(r.file("log.scr")),
              (std::vector<std::string>{"R", "   1   2    1.0000000000E+03    ", "D", "N"}));
    expect_logfile_replays(r);
}

TEST(CtrlC, in_modify_the_dialogue_ends_as_with_none) {
    // At the answer of the second turn, then at the word of a new dialogue.
    const auto r = run_session("F\nlog.scr\nR\n1 2 1000\nM\nfmin\n10\nfmax\nV\nM\nN\nP\n", {},
                               ctrl_c_when_screen_ends_with(
                                   {"enter new stop frequency in hertz\n",
                                    "parameter to change ? NONE to exit  >>"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.state->settings.fmin, 10);
    EXPECT_EQ(r.state->settings.fmax, 100000);
    EXPECT_NE(r.screen.find("FMIN   =  1.0E+01 FMAX =  1.0E+05"), std::string::npos);
    EXPECT_EQ(file_lines(r.file("log.scr")),
              (std::vector<std::string>{"R", "   1   2    1.0000000000E+03    ", "M", "fmin",
                                        " 1.0000000000E+01", "none", "V", "M", "none", "N"}));
    expect_logfile_replays(r);
}

TEST(CtrlC, in_a_pause_cuts_it_short) {
    // The 3-second pause after VIEW, and the ones of the start.
    const auto r = run_session("F\nlog.scr\nV\nR\n1 2 5\nN\nP\n", {},
                               ctrl_c_once([](const Moment& m) {
                                   return m.screen.ends_with(view_last_line);
                               }));
    EXPECT_EQ(r.status, 0);
    // Start-up, then neither of VIEW's pauses, then the sweep's closing pause.
    EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 3000, 100}));
    EXPECT_EQ(r.state->circuit.gmat[1][2], -0.2);
    expect_logfile_replays(r);

    const auto start = run_session("P\n", {}, ctrl_c_once([](const Moment& m) {
                                       return m.pauses.size() == 1;
                                   }));
    EXPECT_EQ(start.status, 0);
    EXPECT_NE(start.screen.find("welcome to ZEST."), std::string::npos);
    EXPECT_NE(start.screen.find("exiting the program"), std::string::npos);
}

TEST(CtrlC, at_a_file_name_or_a_yes_no_question_nothing_is_opened_or_changed) {
    const std::string rc = "R\n1 2 1000\nC\n2 0 1e-6\n";
    // F while logging: the logfile being written goes on, without the F.
    const auto f = run_session("F\nlog.scr\n" + rc + "F\nV\nN\nP\n", {},
                               ctrl_c_when_screen_ends_with(
                                   {"enter logfile name as XXXXXX.XXX log.scr\n                     >> "}));
    EXPECT_EQ(f.status, 0);
    EXPECT_NE(f.screen.find(view_last_line), std::string::npos);
    EXPECT_EQ(file_lines(f.file("log.scr")).back(), "N");
    EXPECT_EQ(count_of(f.file("log.scr"), "F\r\n"), 0u);
    expect_logfile_replays(f);
    // The overwrite question: the old file is kept as it was.
    const auto yn = run_session("F\nold.scr\nV\nP\n", {{"old.scr", "kept"}},
                                ctrl_c_when_screen_ends_with({"old.scr already exists, overwrite it?  Y/N >>"}));
    EXPECT_EQ(yn.file("old.scr"), "kept");
    EXPECT_FALSE(yn.state->settings.logging);
    EXPECT_EQ(yn.state->settings.logfile_name, "ckt.scr");
    // G: no command file.
    const auto g = run_session(rc + "G\nV\nP\n", {},
                               ctrl_c_when_screen_ends_with({"enter command file name and extension\n"}));
    EXPECT_NE(g.screen.find("THESE ARE THE CURRENT"), std::string::npos);
    EXPECT_FALSE(g.state->settings.scripting);
    // The result file of an analysis: no file, no rows, the name kept.
    const auto n = run_session(rc + "M\next\nnone\nN\nV\nP\n", {},
                               ctrl_c_when_screen_ends_with({"default = ckt.prn\n                     >> "}));
    EXPECT_EQ(n.status, 0);
    EXPECT_EQ(n.screen.find(" hz |"), std::string::npos);
    EXPECT_FALSE(n.has_file("ckt.prn"));
    EXPECT_EQ(n.state->settings.plotfile_name, "ckt.prn");
    EXPECT_EQ(n.state->circuit.cmat[2][2], 1e-6);
    EXPECT_NE(n.screen_after("default = ckt.prn").find("THESE ARE THE CURRENT"), std::string::npos);
}

TEST(CtrlC, an_f_abandoned_after_cannot_create_leaves_the_logfile_being_written_open) {
    // The name that cannot be created is asked again, and Ctrl-C there: what
    // is typed next goes on into the logfile of before.
    const auto r = run_session("F\nlog.scr\nr\n1 2 1000\nF\nnodir/x\nc\n2 0 1e-6\nV\nP\n", {},
                               ctrl_c_when_screen_ends_with(
                                   {"cannot create nodir/x\nenter logfile name as XXXXXX.XXX nodir/x\n"
                                    "                     >> "}));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find(view_last_line), std::string::npos);
    EXPECT_EQ(r.file("log.scr"), crlf({"r", "   1   2    1.0000000000E+03    ", "c",
                                       "   2   0    1.0000000000E-06    ", "V", "P"}));
    expect_logfile_replays(r);
    // A name that is created closes the old logfile, with the F its last line.
    const auto moved = run_session("F\nlog.scr\nr\n1 2 1000\nF\nnodir/x\nnew.scr\nc\n2 0 1e-6\nP\n");
    EXPECT_EQ(moved.file("log.scr"), crlf({"r", "   1   2    1.0000000000E+03    ", "F"}));
    expect_logfile_replays(moved, "new.scr");
}

TEST(CtrlC, at_the_overwrite_question_of_a_result_file_the_name_before_is_kept) {
    // The printfile named was refused by the Ctrl-C: the next analysis
    // offers the name of before.
    const std::string rc = "R\n1 2 1000\nC\n2 0 1e-6\nM\ndisp\nprn\next\nnone\n";
    const auto r = run_session(rc + "N\nold.tbl\nN\n\nP\n", {{"old.tbl", "kept"}},
                               ctrl_c_when_screen_ends_with({"old.tbl already exists, overwrite it?  Y/N >>"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.file("old.tbl"), "kept");
    EXPECT_EQ(count_of(r.screen, "enter printfile name as XXXXXX.XXX  default = ckt.plt\n"), 2u);
    EXPECT_EQ(r.state->settings.printfile_name, "ckt.plt");
    EXPECT_EQ(file_lines(r.file("ckt.plt")).size(), 1u + 10u);
}

TEST(CtrlC, a_command_file_being_read_ends) {
    const FileMap files = {{"rc.scr", "R\r\n1 2 1000\r\nC\r\n2 0 1e-6\r\nL\r\n2 0 1\r\nN\r\n"}};
    const auto r = run_session("F\nlog.scr\nG\nrc.scr\nV\nP\n", files,
                               ctrl_c_when_screen_ends_with({"capacitance in farads\n"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("capacitance in farads\n\nend of command file\nENTER ELEMENT TYPE"),
              std::string::npos);
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1e-3);
    EXPECT_EQ(r.state->circuit.cmat, NodeMatrix{});
    EXPECT_EQ(r.state->circuit.lmat, NodeMatrix{});
    EXPECT_EQ(file_lines(r.file("log.scr")),
              (std::vector<std::string>{"R", "   1   2    1.0000000000E+03    ", "V", "P"}));
}

TEST(CtrlC, at_the_menu_prompt_the_menu_is_written_again) {
    const auto r = run_session("R\n1 2 5\nP\n", {},
                               ctrl_c_when_screen_ends_with({menu_prompt, menu_prompt}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.screen, "ENTER ELEMENT TYPE OR COMMAND"), 4u);
    EXPECT_EQ(r.state->circuit.gmat[1][2], -0.2);
}

// Each menu line, from the keyboard and from a command file, and what it
// does: a line whose first word is one letter works as ever (its first
// character is the command); a longer word runs nothing and logs nothing.
TEST(MenuLine, a_menu_line_is_one_letter) {
    const struct {
        const char* line;
        const char* screen; // what the menu answers
        bool logged;        // whether the line is logged as a command
    } lines[] = {
        {"prn", "INVALID INPUT prn\a\a\n", false},
        {"bogus", "INVALID INPUT bogus\a\a\n", false},
        {"R1 1 2 1k", "INVALID INPUT R1\a\a\n", false},
        {"  r  ", "INVALID INPUT  \a\a\n", true}, // the first character, a blank
        {"", "INVALID INPUT \r\a\a\n", true},
        {"V", "THESE ARE THE CURRENT", true},
        {"v ", "THESE ARE THE CURRENT", true},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(std::string("\"") + l.line + "\"");
        const std::string keyed = std::string(l.line) + "\n";
        const auto typed = run_session("R\n1 2 5\nF\nlog.scr\n" + keyed + "P\n");
        EXPECT_EQ(typed.status, 0);
        EXPECT_NE(typed.screen.find(l.screen), std::string::npos);
        // The circuit is kept, and the session goes on to P.
        EXPECT_EQ(typed.state->circuit.gmat[1][2], -0.2);
        EXPECT_NE(typed.screen.find("exiting the program"), std::string::npos);
        const auto logged = file_lines(typed.file("log.scr"));
        EXPECT_EQ(logged.size(), l.logged ? 4u : 3u);
        expect_logfile_replays(typed);

        const auto replayed =
            run_session("G\nf.scr\nP\n", {{"f.scr", "R\r\n1 2 5\r\n" + std::string(l.line) + "\r\nP\r\n"}});
        EXPECT_NE(replayed.screen.find(l.screen), std::string::npos);
        EXPECT_EQ(replayed.state->circuit.gmat[1][2], -0.2);
        EXPECT_NE(replayed.screen.find("exiting the program"), std::string::npos);
    }
    // The answer typed one prompt too late no longer stops the program.
    const auto late = run_session("R\n1 2 1000\nM\nnone\ndisp\nprn\nR\n2 0 1\nD\nP\n");
    EXPECT_NE(late.screen.find("INVALID INPUT disp\a\a\n"), std::string::npos);
    EXPECT_NE(late.screen.find("INVALID INPUT prn\a\a\n"), std::string::npos);
    EXPECT_EQ(count_of(late.screen, "exiting the program"), 1u);
    EXPECT_EQ(late.state->circuit.gmat[2][2], 1e-3 + 1);
}

} // namespace
} // namespace zest::testing
