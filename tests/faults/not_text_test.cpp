// Input that is not text: random bytes, NUL characters, a line of a
// megabyte. It is read by the same rules as any other, and every session ends.
#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "shell/main_loop.h"
#include "support/screen_buffer.h"
#include "support/session.h"

namespace zest::testing {
namespace {

constexpr std::size_t megabyte = std::size_t{1} << 20;

void expect_ended_by_a_rule(const SessionResult& r) {
    const auto lines = screen_lines(r.screen);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(r.status, 0);
    const Zest& z = *r.state;
    EXPECT_FALSE(z.logfile.is_open() || z.command_file.is_open() || z.printfile.is_open() ||
                 z.plotfile.is_open());
    EXPECT_GE(z.settings.highnode, 1);
    EXPECT_LE(z.settings.highnode, 20);
}

TEST(NotText, command_files_of_random_bytes_end_by_the_usual_rules) {
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int file = 0; file < 40; ++file) {
        std::string content(4096, '\0');
        for (char& c : content) c = static_cast<char>(byte(random));
        SCOPED_TRACE("random file " + std::to_string(file));
        const auto r = run_session("F\nlog.scr\nG\nrandom.bin\nP\n", {{"random.bin", content}});
        expect_ended_by_a_rule(r);
    }
}

// The text with every "~" made a NUL character.
std::string nul(std::string text) {
    for (char& c : text)
        if (c == '~') c = '\0';
    return text;
}

// Each case is played from a command file and from the keyboard.
struct Case {
    const char* what;
    std::string input;
    void (*check)(const SessionResult&);
};

void expect_resistor(const SessionResult& r) {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.state->circuit.gmat[1][2], -0.01);
}

std::vector<Case> cases() {
    return {
        {"NUL characters as a command and between the numbers", nul("~~~\nR\n~1~ 2~~100~\n"),
         [](const SessionResult& r) {
             expect_resistor(r);
             EXPECT_NE(r.screen.find(nul("INVALID INPUT ~\a\a\n")), std::string::npos);
         }},
        {"NUL characters inside a parameter word", nul("M\n~fm~\n5e4\nnone\n"),
         [](const SessionResult& r) {
             EXPECT_EQ(r.status, 0);
             EXPECT_EQ(r.state->settings.fmax, 5e4);
         }},
        {"an element and its numbers followed by a megabyte",
         "R 1 2 100 " + std::string(megabyte, 'x') + "\n", expect_resistor},
        {"a command letter followed by a megabyte", "V " + std::string(megabyte, 'x') + "\nR\n1 2 100\n",
         expect_resistor},
        {"a command word of a megabyte", std::string(megabyte, 'R') + "\nR\n1 2 100\n",
         [](const SessionResult& r) {
             expect_resistor(r);
             // The refusal names the word as the echo line would hold it.
             EXPECT_NE(r.screen.find("INVALID INPUT " + std::string(80, 'R') + "\a\a\n"),
                       std::string::npos);
         }},
        {"a megabyte of blanks before the numbers",
         "R\n" + std::string(megabyte, ' ') + "1 2 100\n", expect_resistor},
        {"a parameter word followed by a megabyte",
         "M\nfmax" + std::string(megabyte, 'z') + "\n5e4\nnone\n",
         [](const SessionResult& r) {
             EXPECT_EQ(r.status, 0);
             EXPECT_EQ(r.state->settings.fmax, 5e4);
         }},
        {"a number of a megabyte of digits", "R\n" + std::string(megabyte, '7') + "\n",
         [](const SessionResult& r) {
             EXPECT_EQ(r.status, 0);
             EXPECT_NE(r.screen.find("invalid number 7777777777"), std::string::npos);
             EXPECT_EQ(r.state->settings.highnode, 1);
         }},
    };
}

TEST(NotText, nul_characters_and_long_lines_from_a_command_file) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto r = run_session("G\nodd.scr\nP\n", {{"odd.scr", c.input + "P\n"}});
        c.check(r);
        expect_ended_by_a_rule(r);
    }
}

TEST(NotText, nul_characters_and_long_lines_from_the_keyboard) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto r = run_session(c.input + "P\n");
        c.check(r);
        expect_ended_by_a_rule(r);
    }
}

TEST(NotText, a_line_beyond_the_kept_length_is_refused_whole) {
    // The numbers stand past what is kept of their line: the entry is
    // refused, and the line after it is not taken for its numbers.
    const std::string too_long = std::string(max_line_length, ' ') + "1 2 100";
    const std::string next = " 3 0 50";
    const auto typed = run_session("R\n" + too_long + "\n" + next + "\nV\nP\n");
    EXPECT_NE(typed.screen.find("line longer than 16 MiB, entry ignored\a\a\n"), std::string::npos);
    const auto replayed = run_session("G\nlong.scr\nP\n",
                                      {{"long.scr", "R\r\n" + too_long + "\r\n" + next + "\r\nP\r\n"}});
    EXPECT_NE(replayed.screen.find("line longer than 16 MiB\a\a\nend of command file\n"),
              std::string::npos);
    for (const SessionResult* r : {&typed, &replayed}) {
        EXPECT_EQ(r->status, 0);
        EXPECT_EQ(r->state->circuit.gmat, NodeMatrix{});
        EXPECT_EQ(r->state->settings.highnode, 1);
    }
    // Where no number is read, a typed line too long is dropped and the next
    // one read: here the command letter V.
    const auto at_menu = run_session(std::string(max_line_length + 1, 'R') + "\nV\nP\n");
    EXPECT_NE(at_menu.screen.find(" ENTER >> line longer than 16 MiB, ignored\a\a\nTHESE ARE"),
              std::string::npos);
}

// A keyboard that hands its text over one line at a time, as a person
// types it, and notes what the screen showed each time the program waited
// for the next line.
class TypedLines : public std::streambuf {
  public:
    TypedLines(std::vector<std::string> lines, const ScreenBuffer& screen)
        : lines_(std::move(lines)), screen_(screen) {}
    std::vector<std::string> shown_at_waits;

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        shown_at_waits.push_back(screen_.shown_text());
        if (next_ == lines_.size()) return traits_type::eof();
        current_ = lines_[next_++] + "\n";
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string current_;
    const ScreenBuffer& screen_;
};

TEST(NotText, the_refusal_of_a_line_too_long_is_on_the_screen_while_the_next_is_awaited) {
    ScreenBuffer screen_buffer(ScreenBuffer::Keep::text);
    std::ostream screen(&screen_buffer);
    TypedLines typed({std::string(max_line_length + 1, 'R'), "P"}, screen_buffer);
    std::istream keyboard(&typed);
    const TempFolder folder;
    Platform io{.keyboard = keyboard, .screen = screen, .folder = folder.path()};
    Zest z(io);
    EXPECT_EQ(run_zest(z), 0);
    // Waits for the long line and for P: before P, the refusal is shown.
    ASSERT_EQ(typed.shown_at_waits.size(), 2u);
    const std::string& before_p = typed.shown_at_waits[1];
    EXPECT_TRUE(before_p.ends_with(" ENTER >> line longer than 16 MiB, ignored\a\a\n"))
        << before_p.substr(before_p.size() > 80 ? before_p.size() - 80 : 0);
}

TEST(NotText, a_command_file_of_one_endless_line_is_read_once) {
    // No line end at all: one command letter, then the file has ended.
    const auto r = run_session("G\none.scr\nP\n", {{"one.scr", "V " + std::string(megabyte, 'v')}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("THESE ARE THE CURRENT DEFAULT VALUES"), std::string::npos);
    EXPECT_NE(r.screen.find("end of command file\n"), std::string::npos);
}

} // namespace
} // namespace zest::testing
