// Whole sessions, typed at the keyboard and replayed from command files.
#include <gtest/gtest.h>

#include "session/echo.h"
#include "support/session.h"

namespace zest::testing {
namespace {

// The logged form of nodes 1 and 2 with 4700 ohms: four columns for each node, four blanks,
// sixteen characters of value and four blanks, 32 in all. Several tests compare whole logfiles
// with it, so a change of the echo format must be made here too.
const char* const resistor_entry_line = "   1   2    4.7000000000E+03    ";

// Typed keys do not appear in the captured screen, so the prompt and the answer to it share a
// line: " ENTER >> STOP ". The exact line count at the end catches extra output anywhere between
// the banner and the exit.
TEST(Session, starts_with_defaults_message_banner_and_menu_and_stops_with_status_0) {
    const auto r = run_session("P\n");
    EXPECT_EQ(r.status, 0);
    const auto lines = screen_lines(r.screen);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "logfile generation is off\a\a");
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "");
    EXPECT_EQ(lines[13], "                                welcome to ZEST.");
    EXPECT_EQ(lines[14], "             It won't do as much as SPICE would, but it's tasty");
    EXPECT_EQ(lines[15], "ENTER ELEMENT TYPE OR COMMAND USING  CODE AS SHOWN ");
    EXPECT_EQ(lines[20], " Q  BIPOLAR TRANSISTOR    F  FORM SCRIPT FILE      ");
    EXPECT_EQ(lines[25], " S  SHORTED STUB                                   ");
    EXPECT_EQ(lines[28], " node 0 is the common node. no node numbers may be skipped.");
    EXPECT_EQ(lines[29], " however, nodes may be entered in any order");
    EXPECT_EQ(lines[31], " ENTER >> STOP ");
    EXPECT_EQ(lines[32], "exiting the program");
    EXPECT_EQ(lines.size(), 33u);
    // The first menu comes after the 1000 ms of the message and the banner's 3000 ms.
    EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000}));
}

// The stamp between the two nodes is minus the conductance, so 100 ohms gives -0.01. In the last
// case blanks after the letter do not count as numbers on its line, and the entry is read from the
// next one.
TEST(Session, command_letters_in_either_case_and_an_element_s_numbers_on_its_line) {
    for (const char* typed : {"r\n1 2 100\n", "R\n1 2 100\n", "r 1 2 100\n", "R  \n1 2 100\n"}) {
        const auto r = run_session(std::string(typed) + "P\n");
        EXPECT_DOUBLE_EQ(r.state->circuit.gmat[1][2], -0.01) << typed;
    }
}

// The message shows just the first character of the line. The P that follows must still be obeyed,
// which shows that an invalid letter leaves the session at its menu.
TEST(Session, other_characters_are_invalid_with_two_bells) {
    for (const char* typed : {"E", "H", "I", "K", "U", "W", "Y", "Z", "7", " "}) {
        const auto r = run_session(std::string(typed) + "\nP\n");
        EXPECT_NE(r.screen.find(std::string(" ENTER >> INVALID INPUT ") + typed[0] + "\a\a\n"),
                  std::string::npos)
            << typed;
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Session, empty_line_is_the_command_cr_and_is_logged_as_a_line) {
    // The log starts after F and its file name, so neither is in it. The empty line is kept as a
    // line of its own, and a replay then meets the same invalid command.
    const auto r = run_session("F\nlog.scr\n\nP\n");
    EXPECT_NE(r.screen.find("INVALID INPUT \r\a\a\n"), std::string::npos);
    EXPECT_EQ(r.file("log.scr"), crlf({"", "P"}));
}

TEST(Session, logged_resistor_gives_three_crlf_lines_and_replays_to_the_same_stamp) {
    // Both sessions share one folder, so the second can open the new.scr that the first wrote. The
    // letter is logged in the case it was typed, while the numbers are put in the fixed columns.
    auto folder = std::make_shared<TempFolder>();
    const auto typed = run_session_in(folder, "F\nnew.scr\nr\n1 2 4700\nP\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.file("new.scr"), crlf({"r", resistor_entry_line, "P"}));
    EXPECT_EQ(std::string(resistor_entry_line).size(), 32u);

    // No P is typed here: the P in the command file ends the session. It and the r account for the
    // two pauses of 100 ms; the G from the keyboard adds none.
    const auto replay = run_session_in(folder, "G\nnew.scr\n");
    EXPECT_EQ(replay.status, 0);
    // Exact comparison is meant: 1/4700 on both diagonals and its negative off them come out bit
    // for bit, because the logged text reads back as the same double.
    const auto& gmat = replay.state->circuit.gmat;
    EXPECT_EQ(gmat[1][1], 1 / 4700.0);
    EXPECT_EQ(gmat[2][2], 1 / 4700.0);
    EXPECT_EQ(gmat[1][2], -1 / 4700.0);
    EXPECT_EQ(gmat[2][1], -1 / 4700.0);
    // Replayed lines are shown as they are read; the menu is not.
    EXPECT_NE(replay.screen.find("r\nRESISTOR \nenter nodenumber, nodenumber, resistance in ohms\n" +
                                 std::string(resistor_entry_line) + "\nP\nSTOP \n"),
              std::string::npos);
    // 100 ms after each command letter read from the file.
    EXPECT_EQ(replay.pauses, (std::vector<int>{1000, 3000, 100, 100}));
}

TEST(Session, values_are_logged_in_full_and_replay_as_typed) {
    auto folder = std::make_shared<TempFolder>();
    run_session_in(folder, "F\na.scr\nc\n1 0 4750\nl\n2 0 -3.3\nr\n1 2 1.23456789012345\nP\n");
    // A session of a lone P serves here to read the file left in the folder. The minus sign takes
    // one of the four blanks before the value, and 1.23456789012345 gets fourteen decimals in
    // place of the usual ten.
    EXPECT_EQ(run_session_in(folder, "P\n").file("a.scr"),
              crlf({"c", "   1   0    4.7500000000E+03    ", "l", "   2   0   -3.3000000000E+00    ",
                    "r", "   1   2    1.23456789012345E+00    ", "P"}));
    const auto replay = run_session_in(folder, "G\na.scr\n");
    EXPECT_EQ(replay.state->circuit.cmat[1][1], 4750.0);
    // Inductances are stored as reciprocals, capacitances as they are. With the other end at node
    // 0, the diagonal element holds the one value alone.
    EXPECT_EQ(replay.state->circuit.lmat[2][2], 1 / -3.3);
    // A value of more than eleven significant digits keeps all it needs.
    EXPECT_EQ(replay.state->circuit.gmat[1][2], -1 / 1.23456789012345);
}

TEST(Session, entry_numbers_over_two_lines_are_read_and_logged_on_one) {
    // Reading goes on to the next line until the entry has its three numbers; what follows them on
    // that line is dropped and does not reach the logfile.
    const auto r = run_session("F\nout.scr\nG\nin.scr\n",
                               {{"in.scr", "R\r\n1\r\n2 4700 trailing words\r\nP\r\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1 / 4700.0);
    EXPECT_EQ(r.file("out.scr"), crlf({"R", resistor_entry_line, "P"}));
}

TEST(Session, command_file_lines_may_end_in_cr_lf_or_crlf) {
    // The final B has no line end at all and still counts as a command. It hands control back to
    // the keyboard, whose P stops the session, so the end of the file is not reported.
    const auto r = run_session("G\nmixed.scr\nP\n", {{"mixed.scr", "r\n1 2 100\rc\r\n2 0 1e-6\nB"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.screen.find("end of command file"), std::string::npos);
    EXPECT_NE(r.screen.find("CLEAR and RESTART "), std::string::npos);
}

TEST(Session, keyboard_lines_ending_in_crlf_drop_the_cr) {
    const auto r = run_session("r\r\n1 2 100\r\nP\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.state->circuit.gmat[1][2], -0.01);
}

TEST(Session, keyboard_crlf_is_dropped_from_a_file_name_and_a_word_answer) {
    // A CR left on the name would become part of it, and log.scr would not be found under its
    // plain name.
    const auto named = run_session("F\r\nlog.scr\r\nP\r\n");
    EXPECT_TRUE(named.has_file("log.scr"));
    EXPECT_EQ(named.file("log.scr"), crlf({"P"}));

    // The answer lin must match without its CR to turn fsca off, and a CR kept in the log would
    // show as a doubled one before the LF.
    const auto answered = run_session("F\nword.scr\nM\r\nfsca\r\nlin\r\nnone\r\nP\r\n");
    EXPECT_FALSE(answered.state->settings.fsca);
    EXPECT_EQ(answered.file("word.scr"), crlf({"M", "fsca", "lin", "none", "P"}));
}

TEST(Session, command_file_without_p_returns_to_the_keyboard) {
    const auto r = run_session("G\nshort.scr\nP\n", {{"short.scr", "r\r\n1 2 100\r\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("end of command file\nENTER ELEMENT TYPE"), std::string::npos);
    EXPECT_EQ(r.state->circuit.gmat[1][2], -0.01);
}

TEST(Session, command_file_running_out_inside_an_entry_drops_the_entry) {
    // Two of the three numbers have been read when the file ends. Node 2 was among them, yet
    // highnode stays 1: an entry changes nothing until it is complete.
    const auto r = run_session("G\ncut.scr\nP\n", {{"cut.scr", "r\r\n1 2\r\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("end of command file"), std::string::npos);
    EXPECT_EQ(r.state->circuit.gmat[1][2], 0.0);
    EXPECT_EQ(r.state->settings.highnode, 1);
}

TEST(Session, end_of_keyboard_input_ends_with_status_0_and_a_complete_logfile) {
    // Without a P the log simply ends at the last entry; no stop line is added for the end of
    // input.
    const auto r = run_session("F\nend.scr\nr\n1 2 4700\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("end of input\n"), std::string::npos);
    EXPECT_EQ(r.file("end.scr"), crlf({"r", resistor_entry_line}));
}

TEST(Session, stop_and_restart_close_the_logfile_as_its_last_line) {
    // After B the session goes on and needs the P typed last, but the log is closed by then and
    // does not get it.
    for (const char* last : {"P", "B"}) {
        const auto r = run_session(std::string("F\nlast.scr\nr\n1 2 4700\n") + last + "\nP\n");
        EXPECT_EQ(r.file("last.scr"), crlf({"r", resistor_entry_line, last})) << last;
    }
}

TEST(Session, restart_empties_the_circuit_and_keeps_the_settings) {
    // highnode and outnode sit among the settings but follow the circuit, so they return to 1,
    // while innode and width keep what was typed. The X entry had taken a place in linetab, so
    // nextline must also go back to 1.
    const auto r = run_session("r\n1 3 100\nx\n1 0 2 0 50 1e6\nM\nin\n2\nwidth\n100\nnone\nB\nP\n");
    const Zest& z = *r.state;
    EXPECT_EQ(z.settings.highnode, 1);
    EXPECT_EQ(z.settings.outnode, 1);
    EXPECT_EQ(z.settings.innode, 2);
    EXPECT_EQ(z.settings.width, 100);
    EXPECT_EQ(z.circuit.gmat[1][3], 0.0);
    EXPECT_EQ(z.circuit.nextline, 1);
    EXPECT_EQ(z.circuit.linetab[1].type, 0);
    EXPECT_NE(r.screen.find("CLEAR and RESTART \n"), std::string::npos);
}

TEST(Session, restart_from_a_command_file_goes_back_to_the_keyboard) {
    // The lines after B are not run: the 5 ohm resistor would have left -0.2 between nodes 1 and
    // 2.
    const auto r = run_session("G\nb.scr\nP\n", {{"b.scr", "r\r\n1 2 100\r\nB\r\nr\r\n1 2 5\r\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.state->circuit.gmat[1][2], 0.0);
    EXPECT_EQ(r.screen.find("end of command file"), std::string::npos);
}

TEST(Session, logfile_name_prompt_empty_name_and_overwrite_question) {
    // An empty name gives zest.log; when it exists the question names it,
    // and any answer but Y asks for a name again.
    const auto r = run_session("F\n\nn\n\nyes\nP\n", {{"zest.log", "old"}});
    EXPECT_NE(r.screen.find("enter logfile name as XXXXXX.XXX ckt.scr\n"
                            "                     >> "
                            "zest.log already exists, overwrite it?  Y/N >>"
                            "enter logfile name as XXXXXX.XXX zest.log\n"),
              std::string::npos);
    // The second empty name meets the same question, and "yes" passes for Y. The old content is
    // replaced, not added to.
    EXPECT_EQ(r.file("zest.log"), crlf({"P"}));
}

TEST(Session, f_while_logging_closes_the_first_logfile_with_the_f) {
    const auto r = run_session("F\none.scr\nr\n1 2 4700\nF\ntwo.scr\nP\n");
    EXPECT_EQ(r.file("one.scr"), crlf({"r", resistor_entry_line, "F"}));
    // The second begins with the circuit entered so far.
    EXPECT_EQ(r.file("two.scr"), crlf({"r", resistor_entry_line, "P"}));
}

TEST(Session, logfile_that_cannot_be_created_asks_again) {
    // The folder "no" does not exist, so creation fails and the next line is taken as another
    // name, not as a command.
    const auto r = run_session("F\nno/dir.scr\nok.scr\nP\n");
    EXPECT_NE(r.screen.find("cannot create no/dir.scr\n"), std::string::npos);
    EXPECT_EQ(r.file("ok.scr"), crlf({"P"}));
}

TEST(Session, get_script_not_found_asks_again_and_empty_name_returns) {
    const auto r = run_session("G\nmissing.scr\n\nP\n");
    EXPECT_NE(r.screen.find("enter command file name and extension\nfile not found\n"
                            "enter command file name and extension\nENTER ELEMENT"),
              std::string::npos);
    EXPECT_EQ(r.status, 0);
}

TEST(Session, replay_while_logging_copies_the_replayed_lines_reformatted) {
    const auto r = run_session("F\ncopy.scr\nG\nsrc.scr\n",
                               {{"src.scr", "r\n  1 2   4700.0\nP\n"}});
    // The G is not logged, only the lines it brings in, so the copy replays without src.scr.
    EXPECT_EQ(r.file("copy.scr"), crlf({"r", resistor_entry_line, "P"}));
}

TEST(Session, node_numbers_outside_0_to_20_are_refused_and_replay_refuses_them_too) {
    // The bad number stands first or second, and the other node is a valid 0 or 1. Their diagonal
    // elements must stay 0, so an entry is refused before any part of it is stamped.
    for (const char* nodes : {"21 0", "-1 1", "256 1", "1 32767"}) {
        auto folder = std::make_shared<TempFolder>();
        const auto r = run_session_in(folder, std::string("F\nn.scr\nr\n") + nodes + " 100\nP\n");
        EXPECT_NE(r.screen.find("node numbers must be 0 to 20, entry ignored\a\a\n"),
                  std::string::npos)
            << nodes;
        EXPECT_EQ(r.state->settings.highnode, 1) << nodes;
        EXPECT_EQ(r.state->circuit.gmat[0][0], 0.0) << nodes;
        EXPECT_EQ(r.state->circuit.gmat[1][1], 0.0) << nodes;
        // A refused entry is still logged, which is why its replay shows the refusal again.
        const auto replay = run_session_in(folder, "G\nn.scr\n");
        EXPECT_NE(replay.screen.find("entry ignored"), std::string::npos) << nodes;
        EXPECT_EQ(replay.state->circuit.gmat[1][1], 0.0) << nodes;
    }
}

TEST(Session, echo_line_keeps_its_first_80_characters) {
    auto r = run_session("P\n");
    // Of these 84 characters the b is the 80th, so it is the last one kept.
    set_echoline(*r.state, std::string(79, 'a') + "bcdef");
    EXPECT_EQ(r.state->echoline, std::string(79, 'a') + "b");
}

} // namespace
} // namespace zest::testing
