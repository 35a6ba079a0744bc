// Ways a logfile could fail to replay the session that wrote it, or a replay
// fail to end: each is closed, and each logfile here replays to the same
// circuit and settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "forms/format.h"
#include "support/session.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

// Replays `name` in a fresh session of the same folder; a G line in it asks
// its name at the keyboard, and gets an empty one.
SessionResult replay(const std::shared_ptr<TempFolder>& folder, const std::string& name) {
    return run_session_in(folder, "G\n" + name + "\n\n\n\n");
}

void expect_same_state(const Zest& a, const Zest& b) {
    EXPECT_EQ(a.circuit.gmat, b.circuit.gmat);
    EXPECT_EQ(a.circuit.cmat, b.circuit.cmat);
    EXPECT_EQ(a.circuit.lmat, b.circuit.lmat);
    EXPECT_EQ(a.settings.fmin, b.settings.fmin);
    EXPECT_EQ(a.settings.fmax, b.settings.fmax);
    EXPECT_EQ(a.settings.ymin, b.settings.ymin);
    EXPECT_EQ(a.settings.ysca, b.settings.ysca);
    EXPECT_EQ(a.settings.highnode, b.settings.highnode);
}

TEST(ReplayFaults, the_logfile_being_written_is_not_replayed_however_it_is_named) {
    auto folder = std::make_shared<TempFolder>();
    fs::create_directory(folder->path() / "sub");
    // The keyboard of the report: b is the logfile, and G a, G b would read
    // b while appending every line read to it.
    std::ofstream(folder->path() / "a", std::ios::binary) << "M\nfmin\n10\n";
    const auto r = run_session_in(folder, "F\nb\nG\na\nG\nb\n\nP\n");
    EXPECT_EQ(r.status, 0);
    const std::string refusal = "b is the logfile being written\a\a\n";
    EXPECT_NE(r.screen.find("enter command file name and extension\n" + refusal +
                            "enter command file name and extension\n"),
              std::string::npos);
    EXPECT_EQ(r.file("b"), crlf({"M", "fmin", " 1.0000000000E+01", "none", "P"}));

    // Through a link, and through a path that leads back to the same folder.
    std::ofstream(folder->path() / "log", std::ios::binary) << "old";
    fs::create_symlink(folder->path() / "log", folder->path() / "link");
    for (const char* other : {"link", "sub/../log", "./log"}) {
        SCOPED_TRACE(other);
        const auto s = run_session_in(folder, std::string("F\nlog\ny\nG\n") + other + "\n\nP\n");
        EXPECT_NE(s.screen.find(std::string(other) + " is the logfile being written\a\a\n"),
                  std::string::npos);
        EXPECT_EQ(s.file("log"), crlf({"P"}));
    }
}

TEST(ReplayFaults, a_cr_inside_a_typed_line_ends_it_as_in_a_command_file) {
    auto folder = std::make_shared<TempFolder>();
    // "no" CR "z" is the word no, which ends the dialogue, and then the
    // command z; CR LF and a lone CR end lines as LF does.
    const auto typed = run_session_in(
        folder, "F\nl.scr\r\nM\rfmin\r\n25\rno\rz\nr\r1 2 5\nM\nysca\nli\rnone\r\nP\r\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.state->settings.fmin, 25);
    EXPECT_FALSE(typed.state->settings.ysca);
    EXPECT_EQ(typed.state->circuit.gmat[1][2], -0.2);
    EXPECT_EQ(file_lines(typed.file("l.scr")),
              (std::vector<std::string>{"M", "fmin", " 2.5000000000E+01", "no", "z", "r",
                                        "   1   2    5.0000000000E+00    ", "M", "ysca", "li", "none",
                                        "P"}));
    const auto replayed = replay(folder, "l.scr");
    EXPECT_EQ(replayed.screen.find("end of command file"), std::string::npos);
    expect_same_state(*typed.state, *replayed.state);
}

TEST(ReplayFaults, values_at_the_edges_of_the_range_are_logged_to_read_back_exactly) {
    constexpr Real max = std::numeric_limits<Real>::max();
    struct Case {
        Real value;
        const char* logged;
    };
    for (const Case c : {Case{max, " 1.7976931348623157E+308"},
                         Case{-max, "-1.7976931348623157E+308"},
                         Case{1.79769313485e308, " 1.79769313485E+308"},
                         Case{1.7976931348e308, " 1.7976931348E+308"},
                         Case{1.76e308, " 1.7600000000E+308"},
                         Case{std::numeric_limits<Real>::denorm_min(), " 4.9406564584E-324"},
                         Case{-1e-300, "-1.0000000000E-300"}}) {
        EXPECT_EQ(format_logged(c.value), c.logged) << c.value;
    }

    auto folder = std::make_shared<TempFolder>();
    const auto typed = run_session_in(folder,
                                      "F\nedge.scr\nR\n1 2 1.76e308\nC\n2 0 -1.7976931348623157e308\n"
                                      "M\nfmax\n1.7976931348623157e308\nysca\nlin\n"
                                      "ymin\n-1.7976931348623157e308\nnone\nP\n");
    const auto replayed = replay(folder, "edge.scr");
    EXPECT_EQ(replayed.screen.find("invalid number"), std::string::npos) << replayed.screen;
    EXPECT_EQ(replayed.screen.find("end of command file"), std::string::npos);
    EXPECT_EQ(replayed.state->circuit.gmat[1][2], -1 / 1.76e308);
    EXPECT_EQ(replayed.state->settings.fmax, max);
    EXPECT_EQ(replayed.state->settings.ymin, -max);
    EXPECT_EQ(replayed.state->circuit.cmat[2][2], -max);
}

TEST(ReplayFaults, a_refused_entry_longer_than_the_echo_line_is_logged_whole) {
    // Four six-character node numbers make the line of a transformer 84
    // characters long; cut at 80, its last value read back as "1.0000000000E+"
    // and the replay ended there.
    auto folder = std::make_shared<TempFolder>();
    const auto typed = run_session_in(
        folder, "F\nt.scr\nT\n-32768 -32768 -32768 -32768 1 1 1\nR\n1 2 5\nP\n");
    const std::string line =
        " -32768 -32768 -32768 -32768  1.0000000000E+00  1.0000000000E+00  1.0000000000E+00  ";
    EXPECT_EQ(file_lines(typed.file("t.scr"))[1], line);
    const auto replayed = replay(folder, "t.scr");
    EXPECT_NE(replayed.screen.find("node numbers must be 0 to 20, entry ignored"), std::string::npos);
    EXPECT_EQ(replayed.screen.find("end of command file"), std::string::npos);
    // The replay shows the line as the echo line holds it.
    EXPECT_NE(replayed.screen.find("\n" + line.substr(0, 80) + "\n"), std::string::npos);
    expect_same_state(*typed.state, *replayed.state);
}

TEST(ReplayFaults, only_a_regular_file_is_replayed) {
    auto folder = std::make_shared<TempFolder>();
    fs::create_directory(folder->path() / "dir");
    fs::create_symlink("/dev/zero", folder->path() / "zero");
    std::ofstream(folder->path() / "ok.scr", std::ios::binary) << "R\r\n1 2 4\r\n";
    fs::create_symlink(folder->path() / "ok.scr", folder->path() / "ok.lnk");
    const auto r = run_session_in(folder, "G\n/dev/zero\nzero\ndir\n/dev/full\nok.lnk\nP\n");
    EXPECT_EQ(r.status, 0);
    for (const char* name : {"/dev/zero", "zero", "dir", "/dev/full"})
        EXPECT_NE(r.screen.find(std::string(name) + " is not a regular file\n"), std::string::npos)
            << name;
    // A link to a regular file is a regular file.
    EXPECT_EQ(r.state->circuit.gmat[1][2], -0.25);
}

} // namespace
} // namespace zest::testing
