// The built program in a real terminal: tmux runs it in a pane of 100 x 50,
// the test types a short session with send-keys and reads the screen back
// with capture-pane, while pipe-pane records the raw output. The program's
// own waits (4 s before the first menu, 3.1 s after the sweep) are real here,
// so every step polls the screen with a time limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

#include "binary/shell_command.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

using namespace std::chrono_literals;

std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The last line of the pane that holds anything but blanks.
std::string last_line(const std::string& screen) {
    const std::vector<std::string> lines = screen_lines(screen);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!trimmed(*it).empty()) return trimmed(*it);
    return {};
}

// One tmux server on a private socket, with one session named "zest"; the
// server goes when the test ends, whatever its outcome.
class Tmux {
  public:
    Tmux() : socket_("zest-test-" + std::to_string(::getpid())) {}
    ~Tmux() { tmux("kill-server"); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    CommandResult tmux(const std::string& arguments) const {
        return run_command("env -u TMUX tmux -L " + shell_quoted(socket_) + " " + arguments +
                           " 2>&1");
    }
    // The visible pane, each line without its trailing blanks (whether this
    // tmux keeps them or not).
    std::string screen() const {
        std::string text;
        for (const std::string& line : screen_lines(tmux("capture-pane -p -t zest").output))
            text += trimmed(line) + "\n";
        return text;
    }
    // Types a line as a user would: its characters, then Enter.
    void type(const std::string& line) const {
        tmux("send-keys -t zest -l " + shell_quoted(line));
        tmux("send-keys -t zest Enter");
    }
    // Polls the screen until `ready` holds or `limit` has passed; the last
    // screen read is left in `screen`.
    bool wait_for(const std::function<bool(const std::string&)>& ready, std::chrono::seconds limit,
                  std::string& screen) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            screen = this->screen();
            if (ready(screen)) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(50ms);
        }
    }
    bool wait_for_last_line(std::string_view line, std::chrono::seconds limit,
                            std::string& screen) const {
        return wait_for([line](const std::string& s) { return last_line(s) == line; }, limit,
                        screen);
    }

  private:
    std::string socket_;
};

bool wait_for_file(const std::filesystem::path& path, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (read_file(path).empty()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

constexpr std::string_view menu_prompt = " ENTER >>";

// Starts the program in a pane of `t` in `dir`, through a shell that keeps its
// exit status in the file "status". Ctrl-C reaches the shell too, which goes
// on to write the status.
void start_in_pane(const Tmux& t, const std::filesystem::path& dir) {
    {
        std::ofstream script(dir / "session.sh");
        script << "trap true INT\n"
               << shell_quoted(ZEST_BINARY) << "\n"
               << "echo $? > status\n";
    }
    const CommandResult r = t.tmux("new-session -d -s zest -x 100 -y 50 -c " +
                                   shell_quoted(dir.string()) + " 'sh session.sh'");
    ASSERT_EQ(r.status, 0) << r.output;
    t.tmux("set-option -w -t zest remain-on-exit on");
}

TEST(BinaryTerminal, ctrl_c_drops_what_is_being_typed_and_the_session_goes_on) {
    ASSERT_TRUE(tool_present("tmux")) << "tmux is not installed; install tmux";
    TempFolder folder;
    Tmux t;
    start_in_pane(t, folder.path());
    std::string screen;
    ASSERT_TRUE(t.wait_for_last_line(menu_prompt, 20s, screen)) << "no menu:\n" << screen;
    const auto ctrl_c = [&t] { t.tmux("send-keys -t zest C-c"); };

    // At an entry prompt: the entry is dropped, the menu comes back.
    t.type("R");
    ASSERT_TRUE(t.wait_for_last_line("enter nodenumber, nodenumber, resistance in ohms", 10s, screen))
        << screen;
    ctrl_c();
    ASSERT_TRUE(t.wait_for_last_line(menu_prompt, 10s, screen)) << screen;
    // In MODIFY, at the answer of fmax: the dialogue ends, fmax is kept.
    t.type("M");
    ASSERT_TRUE(t.wait_for_last_line("parameter to change ? NONE to exit  >>", 10s, screen)) << screen;
    t.type("fmax");
    ASSERT_TRUE(t.wait_for_last_line("enter new stop frequency in hertz", 10s, screen)) << screen;
    ctrl_c();
    ASSERT_TRUE(t.wait_for_last_line(menu_prompt, 10s, screen)) << screen;
    // During the 3-second pause after VIEW: cut short.
    t.type("V");
    ASSERT_TRUE(t.wait_for(
        [](const std::string& s) { return s.find("EXTernal file dump is disabled") != std::string::npos; },
        10s, screen))
        << screen;
    const auto pressed = std::chrono::steady_clock::now();
    ctrl_c();
    ASSERT_TRUE(t.wait_for_last_line(menu_prompt, 10s, screen)) << screen;
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 2500ms);

    // The session goes on: an RC low-pass, its ten rows, and P.
    for (const char* line : {"R", "1 2 1000", "C", "2 0 1e-6"}) t.type(line);
    ASSERT_TRUE(t.wait_for(
        [](const std::string& s) {
            return count_of(s, "capacitance in farads") == 1 && last_line(s) == menu_prompt;
        },
        10s, screen))
        << screen;
    t.type("N");
    ASSERT_TRUE(t.wait_for(
        [](const std::string& s) {
            return s.find("ANALYZE") != std::string::npos && last_line(s) == menu_prompt;
        },
        20s, screen))
        << screen;
    const std::regex plot_row(R"(^[ 0-9]{3}[0-9]\.[0-9]{3} ( hz|khz) [-.+|GEP]{61}$)");
    std::size_t rows = 0;
    for (const std::string& line : screen_lines(screen))
        if (std::regex_match(trimmed(line), plot_row)) ++rows;
    EXPECT_EQ(rows, 10u) << screen;
    t.type("P");
    ASSERT_TRUE(wait_for_file(folder.path() / "status", 10s)) << "the program did not end:\n" << t.screen();
    EXPECT_EQ(read_file(folder.path() / "status"), "0\n");
}

TEST(BinaryTerminal, typed_session_draws_menu_and_plot_and_stops_with_status_0) {
    ASSERT_TRUE(tool_present("tmux"))
        << "tmux is not installed, so the program cannot be tried in a terminal; install tmux";
    TempFolder folder;
    const std::filesystem::path& dir = folder.path();
    // The pane's shell writes a line of its own, waits for the go, runs the
    // program and keeps its exit status.
    {
        std::ofstream script(dir / "session.sh");
        script << "echo text-before-zest\n"
               << "while [ ! -e go ]; do sleep 0.1; done\n"
               << shell_quoted(ZEST_BINARY) << "\n"
               << "echo $? > status\n";
    }
    Tmux t;
    CommandResult r = t.tmux("new-session -d -s zest -x 100 -y 50 -c " +
                             shell_quoted(dir.string()) + " 'sh session.sh'");
    ASSERT_EQ(r.status, 0) << r.output;
    // Keep the pane after the program has ended, to read its last screen.
    t.tmux("set-option -w -t zest remain-on-exit on");
    r = t.tmux("pipe-pane -t zest " +
               shell_quoted("cat > " + shell_quoted((dir / "raw").string())));
    ASSERT_EQ(r.status, 0) << r.output;
    std::ofstream(dir / "go").put('\n');

    std::string screen;
    ASSERT_TRUE(t.wait_for_last_line(menu_prompt, 20s, screen)) << "no menu:\n" << screen;
    // The screen was cleared: the shell's line, the start-up message and the
    // banner are gone, and the menu begins at the top.
    EXPECT_EQ(count_of(screen, "text-before-zest"), 0U) << screen;
    EXPECT_EQ(count_of(screen, "logfile generation is off"), 0U) << screen;
    EXPECT_EQ(count_of(screen, "welcome to ZEST."), 0U) << screen;
    EXPECT_EQ(trimmed(screen_lines(screen).front()),
              "ENTER ELEMENT TYPE OR COMMAND USING  CODE AS SHOWN");
    EXPECT_EQ(count_of(screen, " R  RESISTOR              V  VIEW DEFAULTS"), 1U) << screen;
    EXPECT_EQ(count_of(screen, " O  OPEN STUB             P  STOP"), 1U) << screen;

    // The typed letters and numbers are on the screen only through the
    // terminal's echo: the program does not write what the keyboard gives.
    t.type("R");
    ASSERT_TRUE(
        t.wait_for_last_line("enter nodenumber, nodenumber, resistance in ohms", 10s, screen))
        << screen;
    EXPECT_EQ(count_of(screen, " ENTER >> R\n"), 1U) << screen;
    t.type("1 2 1000");
    ASSERT_TRUE(t.wait_for_last_line(menu_prompt, 10s, screen)) << screen;
    EXPECT_EQ(count_of(screen, "\n1 2 1000\n"), 1U) << screen;
    t.type("C");
    ASSERT_TRUE(
        t.wait_for_last_line("enter nodenumber, nodenumber, capacitance in farads", 10s, screen))
        << screen;
    t.type("2 0 1e-6");
    ASSERT_TRUE(t.wait_for_last_line(menu_prompt, 10s, screen)) << screen;

    t.type("N");
    ASSERT_TRUE(t.wait_for(
        [](const std::string& s) {
            return count_of(s, " ENTER >> N\nANALYZE\n") == 1 && last_line(s) == menu_prompt;
        },
        20s, screen))
        << "no menu after the sweep:\n"
        << screen;
    // The plot: its scales and ten rows from 100 Hz upwards, each with its
    // phase mark; the gain is marked G on the scale and E below it, and where
    // both marks meet the row shows P.
    EXPECT_EQ(count_of(screen, "GAIN\n"), 1U) << screen;
    EXPECT_EQ(count_of(screen, "PHASE\n"), 1U) << screen;
    // A row: the frequency in 8 columns, its unit, and the strip of 61.
    const std::regex plot_row(R"(^[ 0-9]{3}[0-9]\.[0-9]{3} ( hz|khz) [-.+|GEP]{61}$)");
    std::vector<std::string> rows;
    for (const std::string& line : screen_lines(screen))
        if (std::regex_match(trimmed(line), plot_row)) rows.push_back(trimmed(line));
    ASSERT_EQ(rows.size(), 10U) << screen;
    EXPECT_EQ(rows.front(),
              " 100.000  hz |.....+.....+.....+.....+P....+.....+.....+.....+.....+...G.+");
    EXPECT_EQ(rows.back().substr(0, 14), "  99.986 khz E");
    for (const std::string& row : rows) EXPECT_NE(row.find('P', 13), std::string::npos) << row;

    t.type("P");
    ASSERT_TRUE(wait_for_file(dir / "status", 10s)) << "the program did not end:\n" << t.screen();
    EXPECT_EQ(read_file(dir / "status"), "0\n");
    screen = t.screen();
    EXPECT_EQ(count_of(screen, " ENTER >> P\nSTOP\nexiting the program\n"), 1U) << screen;

    // The raw output holds the clear sequence twice, around the banner.
    t.tmux("pipe-pane -t zest");
    const std::string raw = read_file(dir / "raw");
    EXPECT_EQ(count_of(raw, "\x1b[2J\x1b[H"), 2U);
    EXPECT_LT(raw.find("logfile generation is off"), raw.find("\x1b[2J\x1b[H"));
    EXPECT_LT(raw.find("\x1b[2J\x1b[H"), raw.find("welcome to ZEST."));
}

} // namespace
} // namespace zest::testing
