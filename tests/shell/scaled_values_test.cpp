// Values typed with SPICE's scales ("4.7k", "10uF", "1meg") in element entries
// and MODIFY answers: each is the value it means, and the echo and the
// logfile hold it in the full form, so a session typed with scales leaves the
// circuit, the settings and the logfile of the same session typed in full.
#include <gtest/gtest.h>

#include <string>

#include "support/same_session.h"
#include "support/session.h"

namespace zest::testing {
namespace {

struct Typed {
    const char* scaled; // the session with a scale
    const char* plain;  // the same values in full
};

// Every scale, in entries of each kind that reads a real and in the answers
// that read one.
const Typed sessions[] = {
    {"R\n1 2 4.7k\n", "R\n1 2 4700\n"},
    {"R\n1 2 4.7KOhm\n", "R\n1 2 4700\n"},
    {"C\n2 0 100n\n", "C\n2 0 1e-7\n"},
    {"C\n2 0 10uF\n", "C\n2 0 10e-6\n"},
    {"C\n2 0 10\xC2\xB5" "F\n", "C\n2 0 10e-6\n"},
    {"C\n2 0 3p\n", "C\n2 0 3e-12\n"},
    {"C\n2 0 1F\n", "C\n2 0 1e-15\n"},
    {"L\n2 0 2.2mH\n", "L\n2 0 2.2e-3\n"},
    {"R\n1 2 1meg\n", "R\n1 2 1e6\n"},
    {"R\n1 2 1MEG\n", "R\n1 2 1e6\n"},
    {"R\n1 2 1.5g\n", "R\n1 2 1.5e9\n"},
    {"R\n1 2 1t\n", "R\n1 2 1e12\n"},
    {"T\n1 0 2 0 1m 2 .9\n", "T\n1 0 2 0 1e-3 2 .9\n"},
    {"A\n1 0 2 0 100k 75 10\n", "A\n1 0 2 0 1e5 75 10\n"},
    {"Q\n1 0 2 100 26\n", "Q\n1 0 2 100 26\n"},
    {"J\n1 0 2 5m\n", "J\n1 0 2 5e-3\n"},
    {"X\n1 0 2 0 50 10meg\n", "X\n1 0 2 0 50 1e7\n"},
    {"S\n1 0 75 20MEGHZ\n", "S\n1 0 75 2e7\n"},
    {"O\n1 0 75 30meg\n", "O\n1 0 75 3e7\n"},
    {"R\n1 2 25mil\n", "R\n1 2 635e-6\n"},
    {"M\nfmax\n1meg\nfmin\n10Hz\nfstp\n20m\nnone\n", "M\nfmax\n1e6\nfmin\n10\nfstp\n0.02\nnone\n"},
    {"M\nysca\nlin\nymax\n2.2k\nymin\n-1u\nnone\n", "M\nysca\nlin\nymax\n2200\nymin\n-1e-6\nnone\n"},
};

TEST(ScaledValues, a_scaled_value_is_the_value_and_is_logged_in_full) {
    for (const Typed& t : sessions) {
        SCOPED_TRACE(t.scaled);
        const auto scaled = run_session(std::string("F\nlog.scr\n") + t.scaled + "P\n");
        const auto plain = run_session(std::string("F\nlog.scr\n") + t.plain + "P\n");
        ASSERT_EQ(scaled.status, 0);
        EXPECT_EQ(scaled.screen.find("invalid"), std::string::npos) << scaled.screen;
        expect_same_session(*scaled.state, *plain.state);
        EXPECT_EQ(scaled.file("log.scr"), plain.file("log.scr"));
    }
}

TEST(ScaledValues, the_echo_of_a_command_file_shows_the_full_form) {
    const auto r = run_session("G\nlp.scr\nP\n",
                               {{"lp.scr", "R\r\n1 2 4.7k\r\nC\r\n2 0 100n\r\nM\r\nfmax\r\n10k\r\n"
                                           "none\r\n"}});
    EXPECT_EQ(r.status, 0);
    for (const char* echo : {"ohms\n   1   2    4.7000000000E+03    \n",
                             "farads\n   2   0    1.0000000000E-07    \n",
                             "fmax\nenter new stop frequency in hertz\n 1.0000000000E+04\n"})
        EXPECT_NE(r.screen.find(echo), std::string::npos) << echo;
    EXPECT_EQ(r.state->circuit.cmat[2][2], 1e-7);
    EXPECT_EQ(r.state->settings.fmax, 1e4);
}

// What is not a number stays refused, at an entry and at an answer.
TEST(ScaledValues, a_text_that_is_no_number_is_still_refused) {
    for (const char* bad : {"4k7", "1..2", "1e999", "1k-", "1meg5"}) {
        SCOPED_TRACE(bad);
        const auto entry = run_session(std::string("R\n1 2 ") + bad + "\nP\n");
        EXPECT_NE(entry.screen.find(std::string("invalid number ") + bad + ", entry ignored\a\a\n"),
                  std::string::npos);
        EXPECT_EQ(entry.state->circuit.gmat, NodeMatrix{});
        const auto answer = run_session(std::string("M\nfmax\n") + bad + "\n2k\nnone\nP\n");
        EXPECT_NE(answer.screen.find(std::string("invalid number ") + bad + "\a\a\n"),
                  std::string::npos);
        EXPECT_EQ(answer.state->settings.fmax, 2000);
    }
    // A node number and an integer answer take no scale.
    const auto node = run_session("R\n1k 2 1000\nM\nwidth\n1k\n80\nnone\nP\n");
    EXPECT_NE(node.screen.find("invalid number 1k, entry ignored\a\a\n"), std::string::npos);
    EXPECT_NE(node.screen.find("invalid number 1k\a\a\n"), std::string::npos);
    EXPECT_EQ(node.state->settings.width, 80);
}

} // namespace
} // namespace zest::testing
