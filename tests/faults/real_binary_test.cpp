// The real program under faults that only a process meets: killed in the
// middle of a logged session, a screen that is closed or a broken pipe, a
// keyboard that cannot be read. These run the real binary and wait its real
// start-up pauses; every wait for it is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

// Long enough for the 4 s of start-up pauses and a sanitizer build.
constexpr int deadline_ms = 30000;

// The keyboard and the screen: a pipe of the test, a folder (which cannot be
// read), the file keys.txt of the folder (a redirection `< keys.txt`); a
// pipe, closed, or the file scr.txt (`> scr.txt`).
enum class Out { pipe, closed, file };
enum class In { pipe, folder, file };

struct Child {
    pid_t pid = -1;
    int to_keyboard = -1; // write end of its standard input, when a pipe
    int from_screen = -1; // read end of its standard output, when a pipe
    int from_errors = -1; // read end of its standard error
};

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Starts the program in `folder`.
Child start(const std::filesystem::path& folder, In in, Out out) {
    // A program that has ended must not take the test down with it when the
    // test still types into its keyboard pipe.
    std::signal(SIGPIPE, SIG_IGN);
    int keyboard[2] = {-1, -1};
    int screen[2] = {-1, -1};
    int errors[2] = {-1, -1};
    if (in == In::pipe && ::pipe(keyboard) != 0) return {};
    if (out == Out::pipe && ::pipe(screen) != 0) return {};
    if (::pipe(errors) != 0) return {};
    const std::string dir = folder.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        // As a shell starts it: a closed pipe kills a program that does not
        // see to it itself.
        std::signal(SIGPIPE, SIG_DFL);
        const int stdin_fd = in == In::pipe     ? keyboard[0]
                             : in == In::folder ? ::open(".", O_RDONLY | O_DIRECTORY)
                                                : ::open("keys.txt", O_RDONLY);
        ::dup2(stdin_fd, 0);
        if (out == Out::pipe)
            ::dup2(screen[1], 1);
        else if (out == Out::file)
            ::dup2(::open("scr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        else
            ::close(1);
        ::dup2(errors[1], 2);
        for (int fd : {keyboard[0], keyboard[1], screen[0], screen[1], errors[0], errors[1]})
            if (fd > 2) ::close(fd);
        ::execl(ZEST_BINARY, ZEST_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Child c;
    c.pid = pid;
    c.to_keyboard = keyboard[1];
    c.from_screen = screen[0];
    c.from_errors = errors[0];
    for (int fd : {keyboard[0], screen[1], errors[1]})
        if (fd >= 0) ::close(fd);
    return c;
}

// False when the program no longer reads its keyboard.
bool type(Child& c, std::string_view text) {
    return ::write(c.to_keyboard, text.data(), text.size()) == ssize_t(text.size());
}

// Reads its screen until `marker` has appeared `times` times; what was read.
std::string read_screen_until(Child& c, std::string_view marker, int times) {
    std::string text;
    for (;;) {
        int seen = 0;
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
            ++seen;
        if (seen >= times) return text;
        pollfd p{c.from_screen, POLLIN, 0};
        if (::poll(&p, 1, deadline_ms) != 1) return text;
        char buffer[4096];
        const ssize_t n = ::read(c.from_screen, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, std::size_t(n));
    }
}

// Reads until the other end closes.
std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, deadline_ms) == 1) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

// Waits for the end of the process, at most deadline_ms; its wait status, or
// nothing when it had to be killed.
std::optional<int> wait_end(Child& c) {
    std::optional<int> status;
    const int pidfd = int(::syscall(SYS_pidfd_open, c.pid, 0));
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = pidfd >= 0 && ::poll(&p, 1, deadline_ms) == 1;
    if (pidfd >= 0) ::close(pidfd);
    if (!ended) ::kill(c.pid, SIGKILL);
    int raw = 0;
    ::waitpid(c.pid, &raw, 0);
    if (ended) status = raw;
    close_fd(c.to_keyboard);
    close_fd(c.from_screen);
    close_fd(c.from_errors);
    return status;
}

int exit_code(std::optional<int> status) {
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

TEST(RealBinary, killed_in_a_logged_session_keeps_every_recorded_line) {
    TempFolder folder;
    Child c = start(folder.path(), In::pipe, Out::pipe);
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(type(c, "F\nkill.scr\nr\n1 2 4700\nc\n2 0 1e-6\n"));
    // The fourth menu prompt comes after the capacitor's entry was recorded.
    const std::string screen = read_screen_until(c, " ENTER >> ", 4);
    ASSERT_NE(screen.find("CAPACITOR "), std::string::npos) << screen;
    ASSERT_EQ(::kill(c.pid, SIGKILL), 0);
    const auto status = wait_end(c);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    std::ifstream in(folder.path() / "kill.scr", std::ios::binary);
    const std::string logged{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(logged, crlf({"r", "   1   2    4.7000000000E+03    ", "c", "   2   0    1.0000000000E-06    "}));
}

TEST(RealBinary, start_up_and_banner_pauses_last_at_least_their_time) {
    TempFolder folder;
    const auto started = std::chrono::steady_clock::now();
    Child c = start(folder.path(), In::pipe, Out::pipe);
    ASSERT_GT(c.pid, 0);
    const std::string screen = read_screen_until(c, " ENTER >> ", 1);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_NE(screen.find("welcome to ZEST."), std::string::npos) << screen;
    // 1000 ms after the first message, 3000 ms for the banner: a lower bound
    // only, the machine may be slow.
    EXPECT_GE(waited, std::chrono::milliseconds(4000));
    ASSERT_TRUE(type(c, "P\n"));
    EXPECT_EQ(exit_code(wait_end(c)), 0);
}

TEST(RealBinary, ctrl_c_during_a_sweep_gives_the_menu_back_and_a_later_stop_ends_with_0) {
    TempFolder folder;
    Child c = start(folder.path(), In::pipe, Out::pipe);
    ASSERT_GT(c.pid, 0);
    // 32767 rows with a pause of 3.1 s every 24 rows: over an hour.
    ASSERT_TRUE(type(c, "R\n1 2 1000\nC\n2 0 1e-6\nM\nfsca\nlin\nfstp\n1\nnone\nN\n"));
    // The 23rd row is on the screen once the pause after it has begun: the
    // Ctrl-C comes in that pause.
    const std::string rows = read_screen_until(c, " hz |", 23);
    ASSERT_NE(rows.find("ANALYZE "), std::string::npos) << rows;
    ASSERT_EQ(::kill(c.pid, SIGINT), 0);
    const std::string after = read_screen_until(c, " ENTER >> ", 1);
    EXPECT_NE(after.find("sweep interrupted\nENTER ELEMENT TYPE"), std::string::npos) << after;
    // The next sweep is not cut short by the Ctrl-C before it: all its 30
    // rows, its pause after the 24th and its closing pause.
    ASSERT_TRUE(type(c, "M\nfmax\n129\nnone\nN\n"));
    std::string second = read_screen_until(c, "ANALYZE ", 1);
    second += read_screen_until(c, "\n ENTER >> ", 1);
    const std::string all_rows = second.substr(second.find("ANALYZE "));
    EXPECT_EQ(count_of(all_rows, " hz |"), 30u) << all_rows;
    EXPECT_EQ(all_rows.find("sweep interrupted"), std::string::npos) << all_rows;
    ASSERT_TRUE(type(c, "P\n"));
    const std::string end = read_all(c.from_screen);
    EXPECT_NE(end.find("exiting the program"), std::string::npos) << end;
    EXPECT_EQ(exit_code(wait_end(c)), 0);
}

TEST(RealBinary, ctrl_c_at_the_menu_writes_it_again_and_sigterm_still_ends_the_program) {
    TempFolder folder;
    Child c = start(folder.path(), In::pipe, Out::pipe);
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(type(c, "F\nkeep.scr\nR\n1 2 1000\nC\n2 0 1e-6\n"));
    read_screen_until(c, " ENTER >> ", 4);
    ASSERT_EQ(::kill(c.pid, SIGINT), 0);
    // The menu again, and the program still takes commands.
    const std::string again = read_screen_until(c, " ENTER >> ", 1);
    EXPECT_NE(again.find("ENTER ELEMENT TYPE"), std::string::npos) << again;
    ASSERT_TRUE(type(c, "V\n"));
    const std::string view = read_screen_until(c, "logfile generation is enabled to keep.scr", 1);
    EXPECT_NE(view.find("highnode =    2"), std::string::npos) << view;
    // SIGTERM ends it at once, with every line logged so far in its file.
    ASSERT_EQ(::kill(c.pid, SIGTERM), 0);
    const auto status = wait_end(c);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    std::ifstream in(folder.path() / "keep.scr", std::ios::binary);
    const std::string logged{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(logged, crlf({"R", "   1   2    1.0000000000E+03    ", "C",
                            "   2   0    1.0000000000E-06    ", "V"}));
}

TEST(RealBinary, closed_screen_ends_with_101_at_once) {
    TempFolder folder;
    Child c = start(folder.path(), In::pipe, Out::closed);
    ASSERT_GT(c.pid, 0);
    type(c, "P\n");
    const std::string errors = read_all(c.from_errors);
    EXPECT_EQ(exit_code(wait_end(c)), 101);
    EXPECT_NE(errors.find("101"), std::string::npos) << errors;
}

TEST(RealBinary, broken_pipe_ends_with_101_at_once) {
    // As `... | zest | head -c 100`: not killed by SIGPIPE (status 141 and
    // no word), but ended by the failure rule.
    TempFolder folder;
    Child c = start(folder.path(), In::pipe, Out::pipe);
    ASSERT_GT(c.pid, 0);
    close_fd(c.from_screen);
    type(c, "P\n");
    const std::string errors = read_all(c.from_errors);
    const auto status = wait_end(c);
    ASSERT_TRUE(status);
    EXPECT_FALSE(WIFSIGNALED(*status)) << WTERMSIG(*status);
    EXPECT_EQ(exit_code(status), 101);
    EXPECT_NE(errors.find("cannot write to the screen"), std::string::npos) << errors;
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RealBinary, the_files_of_the_keyboard_and_the_screen_are_never_written_as_a_logfile) {
    // `zest < keys.txt` and `zest > scr.txt`: F of that file, and Y to an
    // overwrite question, would log into it. It is refused, and the Y is
    // the next name asked.
    for (const bool keyboard_file : {true, false}) {
        const std::string name = keyboard_file ? "keys.txt" : "scr.txt";
        SCOPED_TRACE(name);
        const std::string typed = "F\n" + name + "\nY\nP\n";
        TempFolder folder;
        std::ofstream(folder.path() / "keys.txt", std::ios::binary) << typed;
        Child c = start(folder.path(), keyboard_file ? In::file : In::pipe,
                        keyboard_file ? Out::pipe : Out::file);
        ASSERT_GT(c.pid, 0);
        if (!keyboard_file) type(c, typed);
        const std::string screen = keyboard_file ? read_all(c.from_screen) : std::string();
        EXPECT_EQ(exit_code(wait_end(c)), 0);
        const std::string shown = keyboard_file ? screen : file_text(folder.path() / "scr.txt");
        EXPECT_NE(shown.find(name + (keyboard_file ? " is the keyboard\a\a\n" : " is the screen\a\a\n")),
                  std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("already exists"), std::string::npos) << shown;
        EXPECT_EQ(file_text(folder.path() / "keys.txt"), typed);
        EXPECT_EQ(file_text(folder.path() / "Y"), crlf({"P"}));
    }
}

TEST(RealBinary, ctrl_c_drops_a_line_half_typed_into_a_pipe) {
    TempFolder folder;
    Child c = start(folder.path(), In::pipe, Out::pipe);
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(type(c, "F\nlg\nc\n1 0 1e-6\n"));
    read_screen_until(c, " ENTER >> ", 3);
    // P with no line end, taken from the pipe by the program; then Ctrl-C.
    ASSERT_TRUE(type(c, "P"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    for (int unread = 1; unread > 0 && std::chrono::steady_clock::now() < deadline;) {
        ::ioctl(c.to_keyboard, FIONREAD, &unread);
        ::sched_yield();
    }
    ASSERT_EQ(::kill(c.pid, SIGINT), 0);
    const std::string again = read_screen_until(c, " ENTER >> ", 1);
    EXPECT_NE(again.find("ENTER ELEMENT TYPE"), std::string::npos) << again;
    EXPECT_EQ(again.find("exiting the program"), std::string::npos) << again;
    // The session goes on with its capacitor and its logfile.
    ASSERT_TRUE(type(c, "\nV\nP\n"));
    const std::string end = read_all(c.from_screen);
    EXPECT_NE(end.find("logfile generation is enabled to lg"), std::string::npos) << end;
    EXPECT_EQ(exit_code(wait_end(c)), 0);
    EXPECT_EQ(file_text(folder.path() / "lg"),
              crlf({"c", "   1   0    1.0000000000E-06    ", "", "V", "P"}));
}

TEST(RealBinary, ctrl_c_drops_a_line_half_typed_into_a_pipe_while_the_program_waits_no_line) {
    // P typed with no line end while a screen pauses or a sweep writes its
    // rows, still in the pipe when Ctrl-C comes: dropped as a terminal drops
    // it, so the line end typed after it is an empty line, not a STOP.
    struct Case {
        const char* name;
        const char* command;
        const char* shown; // on the screen once the program is in its pause
        int times;
        std::string logged;
    };
    const std::vector<Case> cases{
        {"view", "V\n", "WIDth =", 1,
         crlf({"c", "   1   0    1.0000000000E-06    ", "V", "", "V", "P"})},
        {"sweep", "M\nfsca\nlin\nfstp\n1\nnone\nN\n", " hz |", 23,
         crlf({"c", "   1   0    1.0000000000E-06    ", "M", "fsca", "lin", "fstp",
               " 1.0000000000E+00", "none", "N"})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempFolder folder;
        Child c = start(folder.path(), In::pipe, Out::pipe);
        ASSERT_GT(c.pid, 0);
        ASSERT_TRUE(type(c, "F\nlg\nc\n1 0 1e-6\n"));
        read_screen_until(c, " ENTER >> ", 3);
        ASSERT_TRUE(type(c, k.command));
        read_screen_until(c, k.shown, k.times);
        ASSERT_TRUE(type(c, "P"));
        ASSERT_EQ(::kill(c.pid, SIGINT), 0);
        read_screen_until(c, " ENTER >> ", 1);
        ASSERT_TRUE(type(c, "\nV\nP\n"));
        const std::string end = read_all(c.from_screen);
        const auto view = end.find("WIDth =");
        EXPECT_NE(view, std::string::npos) << end;
        EXPECT_GT(end.find("exiting the program"), view) << end;
        EXPECT_EQ(exit_code(wait_end(c)), 0);
        EXPECT_EQ(file_text(folder.path() / "lg"), k.logged);
    }
}

TEST(RealBinary, pipe_broken_mid_session_ends_with_101_and_a_complete_logfile) {
    // Broken at the menu, then a screen to draw; broken at the menu, then an
    // analysis to write.
    for (const char* next : {"V\n", "N\n"}) {
        SCOPED_TRACE(next);
        TempFolder folder;
        Child c = start(folder.path(), In::pipe, Out::pipe);
        ASSERT_GT(c.pid, 0);
        ASSERT_TRUE(type(c, "F\nmid.scr\nr\n1 2 4700\n"));
        read_screen_until(c, " ENTER >> ", 3);
        close_fd(c.from_screen);
        type(c, next);
        const std::string errors = read_all(c.from_errors);
        EXPECT_EQ(exit_code(wait_end(c)), 101);
        EXPECT_NE(errors.find("101"), std::string::npos) << errors;
        std::ifstream in(folder.path() / "mid.scr", std::ios::binary);
        const std::string logged{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(logged, crlf({"r", "   1   2    4.7000000000E+03    ", std::string_view(next, 1)}));
    }
}

TEST(RealBinary, keyboard_that_cannot_be_read_ends_with_100) {
    // Standard input opened on a folder: every read fails.
    TempFolder folder;
    Child c = start(folder.path(), In::folder, Out::pipe);
    ASSERT_GT(c.pid, 0);
    const std::string screen = read_all(c.from_screen);
    EXPECT_EQ(exit_code(wait_end(c)), 100);
    EXPECT_NE(screen.find(" ENTER >> "), std::string::npos);
    EXPECT_NE(screen.find("(code 100)"), std::string::npos) << screen;
}

} // namespace
} // namespace zest::testing
