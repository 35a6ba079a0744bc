// A logfile is the record of a session: replayed on its own in a fresh
// session it gives the same circuit, the same settings and the same rows,
// whatever was typed, when F was given, and what a G read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "forms/format.h"
#include "forms/value.h"
#include "platform/platform.h"
#include "session/input.h"
#include "shell/main_loop.h"
#include "support/same_session.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

// Plays `typed` (which forms the logfile `log`, then ends with N and P), then
// replays the logfile alone in a fresh folder: the same state and rows.
void expect_replays(const std::string& typed, const std::string& log, const FileMap& files = {}) {
    const auto session = run_session(typed, files);
    ASSERT_EQ(session.status, 0);
    ASSERT_TRUE(session.has_file(log)) << session.screen;
    const std::string logfile = session.file(log);
    const auto replay = run_session("G\n" + log + "\nP\n", {{log, logfile}});
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.screen.find("end of command file"), std::string::npos) << logfile;
    EXPECT_EQ(replay.screen.find("enter command file name", 1 + replay.screen.find("enter command file name")),
              std::string::npos)
        << "the replay asked for a name:\n" << logfile;
    expect_same_session(*session.state, *replay.state);
    const std::string rows = last_rows(session.screen);
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(rows, last_rows(replay.screen)) << logfile;
}

TEST(Logfile, a_value_is_logged_with_the_digits_it_needs_to_read_back_as_itself) {
    constexpr Real max = std::numeric_limits<Real>::max();
    const struct {
        Real value;
        const char* logged;
    } cases[] = {
        {1590, " 1.5900000000E+03"},             // eleven digits suffice: as always
        {-3.3, "-3.3000000000E+00"},
        {0.1 + 0.2, " 3.0000000000000004E-01"},  // seventeen
        {1.0 / 3, " 3.333333333333333E-01"},     // sixteen
        {123456789012.5, " 1.234567890125E+11"}, // thirteen
        {max, " 1.7976931348623157E+308"},
        {std::numeric_limits<Real>::denorm_min(), " 4.9406564584E-324"},
        {-0.0, "-0.0000000000E+00"},
        {0.0, " 0.0000000000E+00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        const std::string text = format_logged(c.value);
        EXPECT_EQ(text, c.logged);
        const auto back = parse_real(text.substr(text.find_first_not_of(' ')));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.value);
        EXPECT_EQ(std::signbit(*back), std::signbit(c.value));
    }
}

TEST(Logfile, values_typed_with_every_digit_replay_to_the_same_rows) {
    // An ill-conditioned bridge: values cut to eleven digits move its gain.
    expect_replays("F\nlog.scr\nR\n1 2 1000.0000000000123\nR\n2 0 999.99999999999876\n"
                   "R\n1 3 1000.0000000000456\nR\n3 0 1000.0000000000001\n"
                   "R\n2 3 0.33333333333333331\nM\nout\n3\nfmin\n123.45678901234567\n"
                   "disp\nprn\nymax\n-0\nnone\nN\nP\n",
                   "log.scr");
}

TEST(Logfile, values_typed_with_scales_replay_to_the_same_rows) {
    // A band-pass typed as an engineer types it: every value with a scale,
    // its unit letters or the micro sign, and the sweep set the same way.
    expect_replays("F\nlog.scr\nR\n1 2 4.7k\nL\n2 3 10mH\nC\n3 0 2.2\xC2\xB5" "F\n"
                   "R\n3 0 1MEGohm\nX\n3 0 4 0 50 25meg\nR\n4 0 75\n"
                   "M\nout\n4\nfmin\n100Hz\nfmax\n1.5k\nfsca\nlin\nfstp\n50\n"
                   "disp\nprn\nnone\nN\nP\n",
                   "log.scr");
}

TEST(Logfile, elements_typed_on_one_line_replay_to_the_same_rows) {
    // Each element and its numbers on one line, with scales, some numbers
    // run on to the next line; the logfile holds each as its letter and its
    // entry line.
    expect_replays("F\nlog.scr\nR 1 2 4.7k\nL 2 3\n10mH\nC 3 0 2.2uF\nT 3 0 4 0 1m 2 .9\n"
                   "R 4 0 75\nA 4 0 5 0 100k 75 10\nR 5 0 1meg\nM\nout\n5\nnone\nN\nP\n",
                   "log.scr");
    const auto r = run_session("F\nlog.scr\nR 1 2 4.7k\nP\n");
    EXPECT_EQ(r.file("log.scr"), crlf({"R", "   1   2    4.7000000000E+03    ", "P"}));
}

TEST(Logfile, a_g_is_not_logged_the_lines_it_read_are) {
    const FileMap rc = {{"rc.scr", "C\r\n2 0 1e-6\r\nM\r\nfmin\r\n10\r\nnone\r\n"}};
    // The command file runs out: what it gave stays in the logfile.
    expect_replays("F\nbig.scr\nR\n1 2 1000\nG\nrc.scr\nN\nP\n", "big.scr", rc);
    const auto r = run_session("F\nbig.scr\nR\n1 2 1000\nG\nrc.scr\nN\nP\n", rc);
    EXPECT_EQ(file_lines(r.file("big.scr")),
              (std::vector<std::string>{"R", "   1   2    1.0000000000E+03    ", "C",
                                        "   2   0    1.0000000000E-06    ", "M", "fmin",
                                        " 1.0000000000E+01", "none", "N"}));
    // A G in a file that a person wrote still asks for its name.
    FileMap nested_files = rc;
    nested_files["a.scr"] = "R\r\n1 2 5\r\nG\r\n";
    const auto nested = run_session("G\na.scr\nrc.scr\nN\nP\n", nested_files);
    EXPECT_EQ(count_of(nested.screen, "enter command file name and extension\n"), 2u);
    EXPECT_EQ(nested.state->circuit.cmat[2][2], 1e-6);
}

TEST(Logfile, f_after_entries_begins_with_the_session_so_far) {
    const std::string circuit = "R\n1 2 1000\nC\n2 0 1e-6\nR\n1 2 5e30\nL\n2 3 1e-3\n"
                                "X\n3 0 4 0 50 1e7\nS\n4 0 75 2e7\nO\n4 0 75 3e7\n"
                                "T\n4 0 5 0 1e-3 2 0.9\nA\n5 0 6 0 1e5 75 10\n"
                                "Q\n6 0 7 100 26\nJ\n7 0 8 5e-3\nR\n8 0 1000\n";
    // Every element kind, then F: the logfile holds them all.
    expect_replays(circuit + "F\nlog.scr\nN\nP\n", "log.scr");
    // Refused entries and typos are left out; a restart forgets what came
    // before it; settings changed before F are set by one dialogue.
    expect_replays("R\n1 2 3\nB\n" + circuit +
                       "R\n1 99 5\nC\n1 2 4k7\nM\nin\n2\nout\n3\nfsca\nlin\nfstp\n1000\n"
                       "fmin\n100\nfmax\n20000\nysca\nlin\nymax\n-60\nymin\n-90\nwidth\n100\next\n"
                       "none\nF\nlog.scr\nM\next\nnone\nN\nP\n",
                   "log.scr");
    // The gain limits set in the other order; and both below the start
    // ymin, which the logfile must lower first.
    expect_replays(circuit + "M\nymax\n40\nymin\n20\nnone\nF\nlog.scr\nN\nP\n", "log.scr");
    const auto low = run_session(circuit + "M\nymin\n-100\nymax\n-60\nnone\nF\nlow.scr\nN\nP\n");
    const auto logged = file_lines(low.file("low.scr"));
    const std::vector<std::string> dialogue{"M", "ymin", "-1.0000000000E+02", "ymax",
                                            "-6.0000000000E+01", "none", "N"};
    ASSERT_GE(logged.size(), dialogue.size());
    EXPECT_EQ(std::vector<std::string>(logged.end() - 7, logged.end()), dialogue);
    expect_replays(circuit + "M\nymin\n-100\nymax\n-60\nnone\nF\nlow.scr\nN\nP\n", "low.scr");
    // Only VIEW has run: fdel is derived, and the dialogue does only that.
    const auto viewed = run_session(circuit + "V\nF\nlog.scr\nN\nP\n");
    const auto lines = file_lines(viewed.file("log.scr"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"M", "none", "N"}));
    expect_replays(circuit + "V\nF\nlog.scr\nN\nP\n", "log.scr");
}

TEST(Logfile, f_of_a_fresh_session_begins_empty) {
    const auto r = run_session("F\nlog.scr\nP\n");
    EXPECT_EQ(r.file("log.scr"), crlf({"P"}));
}

// A session on the platform's real identities of a keyboard and a screen
// file, which a file prompt must refuse.
SessionResult run_with_console_files(const std::string& typed) {
    auto folder = std::make_shared<TempFolder>();
    std::ofstream(folder->path() / "kbd.txt") << "typed";
    std::ofstream(folder->path() / "scr.txt") << "shown";
    std::istringstream keyboard(typed);
    std::ostringstream screen;
    Platform io{.keyboard = keyboard,
                .screen = screen,
                .pause = [](int) {},
                .folder = folder->path(),
                .keyboard_file = identity_of(folder->path(), "kbd.txt"),
                .screen_file = identity_of(folder->path(), "scr.txt")};
    SessionResult r;
    Zest z(io);
    r.status = run_zest(z);
    r.screen = screen.str();
    r.folder = folder;
    return r;
}

TEST(Logfile, file_prompts_take_only_a_new_name_or_a_regular_file) {
    const std::string rc = "R\n1 2 1000\nC\n2 0 1e-6\n";
    const struct {
        const char* prompt;
        std::string before; // up to the prompt
    } prompts[] = {
        {"logfile", "F\n"},
        {"printfile", rc + "M\ndisp\nprn\next\nnone\nN\n"},
        {"plotfile", rc + "M\next\nnone\nN\n"},
    };
    for (const auto& p : prompts) {
        SCOPED_TRACE(p.prompt);
        const auto r = run_with_console_files(p.before + "kbd.txt\nscr.txt\nok.txt\nP\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.screen.find("kbd.txt is the keyboard\a\a\n"), std::string::npos);
        EXPECT_NE(r.screen.find("scr.txt is the screen\a\a\n"), std::string::npos);
        EXPECT_TRUE(fs::exists(r.folder->path() / "ok.txt"));
        std::ifstream kept(r.folder->path() / "kbd.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "typed");

        // A pipe, a device and a folder are never opened, so never waited on.
        auto folder = std::make_shared<TempFolder>();
        ASSERT_EQ(::mkfifo((folder->path() / "fifo").c_str(), 0600), 0);
        fs::create_directory(folder->path() / "dir");
        const auto s = run_session_in(folder, p.before + "fifo\n/dev/null\ndir\nok.txt\nP\n");
        EXPECT_EQ(s.status, 0);
        for (const char* name : {"fifo", "/dev/null", "dir"})
            EXPECT_NE(s.screen.find(std::string(name) + " is not a regular file\n"), std::string::npos)
                << name;
        EXPECT_TRUE(s.has_file("ok.txt"));
    }
}

TEST(Logfile, g_refuses_the_screen_and_the_keyboard_file_without_reading_them) {
    // The screen's file read back as it is written would never end.
    const auto r = run_with_console_files("R\n1 2 1000\nG\nscr.txt\nkbd.txt\n\nV\nP\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("enter command file name and extension\nscr.txt is the screen\a\a\n"
                            "enter command file name and extension\nkbd.txt is the keyboard\a\a\n"
                            "enter command file name and extension\n"),
              std::string::npos)
        << r.screen;
    // Nothing of either was read: the circuit is the resistor alone.
    EXPECT_NE(r.screen.find("highnode =    2"), std::string::npos);
    EXPECT_EQ(r.screen.find("end of command file"), std::string::npos);
}

TEST(Logfile, a_word_line_is_logged_in_its_four_characters_everywhere) {
    // The session so far of a logfile begun after a MODIFY of width logs the
    // word as a replay of it logs it, so the logfile of the replay is the
    // logfile replayed.
    const auto first = run_session("R\n1 2 1000\nM\nwidth\n100\nnone\nF\nfirst.scr\nN\nP\n");
    const std::string logged = first.file("first.scr");
    EXPECT_EQ(logged, crlf({"R", "   1   2    1.0000000000E+03    ", "M", "widt", "100", "none", "N"}));
    const auto replay = run_session("F\nsecond.scr\nG\nfirst.scr\nP\n", {{"first.scr", logged}});
    EXPECT_EQ(replay.file("second.scr"), logged);
    // Typed, the word is echoed and logged as it was read.
    const auto typed = run_session("F\ntyped.scr\nR\n1 2 1000\nM\nwidth\n100\nnone\nN\nP\n");
    EXPECT_EQ(typed.file("typed.scr"), logged);
}

TEST(Logfile, f_refuses_the_logfile_being_written_and_the_command_file_being_read) {
    // F at the name of the logfile being written.
    const auto again = run_session("F\na.log\nF\na.log\nb.log\nP\n");
    EXPECT_NE(again.screen.find("a.log is the logfile being written\a\a\n"), std::string::npos);
    EXPECT_EQ(again.file("a.log"), crlf({"F"}));
    EXPECT_EQ(again.file("b.log"), crlf({"P"}));
    // A command file that names itself as the logfile ends, as it must.
    const auto self = run_session("G\nself.scr\nself.scr\nok.log\nP\n", {{"self.scr", "R\r\n1 2 5\r\nF\r\n"}});
    EXPECT_NE(self.screen.find("self.scr is the command file being read\a\a\n"), std::string::npos);
    EXPECT_EQ(self.file("self.scr"), "R\r\n1 2 5\r\nF\r\n");
    EXPECT_EQ(self.state->circuit.gmat[1][2], -0.2);
    // Also one read earlier in the chain of a G in a command file.
    const auto chain = run_session("G\none.scr\ntwo.scr\none.scr\nok.log\nP\n",
                                   {{"one.scr", "R\r\n1 2 5\r\nG\r\n"}, {"two.scr", "F\r\n"}});
    EXPECT_NE(chain.screen.find("one.scr is the command file being read\a\a\n"), std::string::npos);
    EXPECT_EQ(chain.file("one.scr"), "R\r\n1 2 5\r\nG\r\n");
}

} // namespace
} // namespace zest::testing
