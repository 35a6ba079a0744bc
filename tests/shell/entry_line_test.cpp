// An element and its numbers on one line ("R 1 2 1000"), typed or in a
// command file: the entry takes the numbers as if they came on the next line,
// and the logfile holds the letter and the entry line on their two lines, as
// for an entry typed on two.
#include <gtest/gtest.h>

#include <string>

#include "support/same_session.h"
#include "support/session.h"

namespace zest::testing {
namespace {

// Every kind of element, on one line and on two.
const struct {
    const char* one_line;
    const char* two_lines;
} entries[] = {
    {"R 1 2 1000", "R\n1 2 1000"},
    {"r\t1\t2\t4.7k", "r\n1 2 4.7k"},
    {"C 2 0 1e-6", "C\n2 0 1e-6"},
    {"L 2 3 10mH", "L\n2 3 10mH"},
    {"T 3 0 4 0 1e-3 2 0.9", "T\n3 0 4 0 1e-3 2 0.9"},
    {"A 4 0 5 0 1e5 75 10", "A\n4 0 5 0 1e5 75 10"},
    {"Q 5 0 6 100 26", "Q\n5 0 6 100 26"},
    {"J 6 0 7 5m", "J\n6 0 7 5m"},
    {"X 7 0 8 0 50 1e7", "X\n7 0 8 0 50 1e7"},
    {"S 8 0 75 2e7", "S\n8 0 75 2e7"},
    {"o 8 0 75 3e7", "o\n8 0 75 3e7"},
    // The numbers may still run on to the next line, and what follows the
    // last one on its line is skipped, as on a line of numbers.
    {"R 8 0 1000 load", "R\n8 0\n1000"},
    {"R 8 0\n1000", "R\n8 0 1000"},
};

std::string joined(bool one_line, std::string_view end) {
    std::string text;
    for (const auto& e : entries) {
        std::string entry = one_line ? e.one_line : e.two_lines;
        for (auto at = entry.find('\n'); at != std::string::npos; at = entry.find('\n', at + end.size()))
            entry.replace(at, 1, end);
        text += entry + std::string(end);
    }
    return text;
}

TEST(EntryLine, an_element_and_its_numbers_on_one_line_enter_it_typed_or_replayed) {
    const auto one = run_session("F\nlog.scr\n" + joined(true, "\n") + "P\n");
    const auto two = run_session("F\nlog.scr\n" + joined(false, "\n") + "P\n");
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(one.screen.find("invalid"), std::string::npos) << one.screen;
    EXPECT_EQ(one.state->settings.highnode, 8);
    expect_same_session(*one.state, *two.state);
    EXPECT_EQ(one.file("log.scr"), two.file("log.scr"));
    EXPECT_EQ(file_lines(one.file("log.scr")).front(), "R");

    // From a command file, with its own line ends: the same circuit, and the
    // command file read to its end.
    const auto replayed = run_session("G\none.scr\nP\n", {{"one.scr", joined(true, "\r\n")}});
    EXPECT_EQ(replayed.screen.find("invalid"), std::string::npos) << replayed.screen;
    expect_same_session(*replayed.state, *two.state);
    EXPECT_NE(replayed.screen.find("\nR\nRESISTOR \nenter nodenumber, nodenumber, resistance in ohms\n"
                                   "   1   2    1.0000000000E+03    \n"),
              std::string::npos);
}

// A rest that is not the entry's numbers is refused as a typo in them is:
// typed, the entry is ignored and nothing logged; in a command file the file
// ends there with what it entered before.
TEST(EntryLine, a_rest_that_is_no_number_is_refused_as_a_typo) {
    const struct {
        const char* line;
        const char* bad; // the first text that is no number
    } cases[] = {
        {"R 1 2 x", "x"}, {"R 1 2 4k7", "4k7"}, {"C x", "x"},
        {"T 1 0 2 0 1e-3 2 .9.", ".9."}, {"R , 2 1000", ","},
    };
    for (const auto& [line, bad] : cases) {
        SCOPED_TRACE(line);
        const std::string first_bad = bad;
        const auto typed = run_session(std::string("F\nlog.scr\n") + line + "\nR\n1 2 1000\nP\n");
        EXPECT_NE(typed.screen.find("invalid number " + first_bad + ", entry ignored\a\a\nENTER ELEMENT"),
                  std::string::npos);
        EXPECT_EQ(typed.file("log.scr"), crlf({"R", "   1   2    1.0000000000E+03    ", "P"}));
        EXPECT_EQ(typed.state->circuit.gmat[1][2], -1e-3);

        const auto replayed = run_session(
            "G\ncmd.scr\nP\n", {{"cmd.scr", std::string("R 1 2 1000\r\n") + line + "\r\nC 2 0 1e-6\r\n"}});
        EXPECT_NE(replayed.screen.find("invalid number " + first_bad + "\a\a\nend of command file\n"),
                  std::string::npos);
        EXPECT_EQ(replayed.state->circuit.gmat[1][2], -1e-3);
        EXPECT_EQ(replayed.state->circuit.cmat, NodeMatrix{});
    }
}

// Only an element takes numbers from its line; any other command skips the
// rest of its line as before, and a first word longer than a letter is still
// no command.
TEST(EntryLine, other_commands_skip_the_rest_of_their_line) {
    const auto r = run_session("V 1 2 1000\nR1 1 2 1000\nR 1 2 1000\nP now\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("THESE ARE THE CURRENT DEFAULT VALUES"), std::string::npos);
    EXPECT_NE(r.screen.find("INVALID INPUT R1\a\a\n"), std::string::npos);
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1e-3);
    EXPECT_EQ(r.state->settings.highnode, 2);
    EXPECT_NE(r.screen.find("exiting the program"), std::string::npos);
}

} // namespace
} // namespace zest::testing
