// Files that cannot be created or written: the name is asked again, or the
// copy ends with "cannot write"; the session and its circuit go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/main_loop.h"
#include "support/screen_buffer.h"
#include "support/file_size_limit.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

const std::string rc = "R\n1 2 1000\nC\n2 0 1e-6\n";

// A transformer entry whose node numbers are far outside 0 to 20: refused,
// and logged whole, 90 bytes, more than the disk below takes.
const std::string refused_transformer = "T\n-32768 -32768 -32768 -32768 1 1 1\n";

TEST(FileFaults, logfile_on_a_full_disk_ends_logging_and_the_session_goes_on) {
    auto folder = std::make_shared<TempFolder>();
    SessionResult r;
    {
        const FileSizeLimit limit(60);
        r = run_session_in(folder, "F\nfull.log\n" + refused_transformer +
                                       "R\n1 2 1000\nF\nok.log\nN\nP\n");
    }
    EXPECT_EQ(r.status, 0);
    // The first line that could not be written ends logging; nothing more is tried.
    EXPECT_EQ(count_of(r.screen, "cannot write full.log\n"), 1u);
    // The letter and the entry line are written together, once the entry is read.
    EXPECT_NE(r.screen.find(".9999)\ncannot write full.log\nnode numbers"),
              std::string::npos);
    EXPECT_EQ(r.file("full.log"), "");
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1e-3);
    // A new logfile can be formed afterwards, and the circuit is analysed.
    EXPECT_EQ(r.file("ok.log"), crlf({"R", "   1   2    1.0000000000E+03    ", "N"}));
    EXPECT_NE(r.screen.find("ANALYZE \n"), std::string::npos);
}

TEST(FileFaults, logfile_on_a_full_disk_while_replaying_goes_on_replaying) {
    auto folder = std::make_shared<TempFolder>();
    std::ofstream(folder->path() / "rc.scr", std::ios::binary)
        << "T\r\n-32768 -32768 -32768 -32768 1 1 1\r\nR\r\n1 2 1000\r\nC\r\n2 0 1e-6\r\nP\r\n";
    SessionResult r;
    {
        const FileSizeLimit limit(60);
        r = run_session_in(folder, "F\nfull.log\nG\nrc.scr\n");
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.screen, "cannot write full.log\n"), 1u);
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1e-3);
    EXPECT_EQ(r.state->circuit.cmat[2][2], 1e-6);
    EXPECT_NE(r.screen.find("STOP \n"), std::string::npos);
}

// Each file the program creates, reached by what is typed before its name.
struct Target {
    const char* file;
    std::string before_name;
    std::string after_accepted; // what the session types once a name is taken
};

const Target targets[] = {
    {"logfile", "F\n", "P\n"},
    {"printfile", rc + "M\next\ndisp\nprn\nnone\nN\n", "P\n"},
    {"plotfile", rc + "M\next\nnone\nN\n", "P\n"},
};

TEST(FileFaults, a_name_that_cannot_be_created_is_asked_again) {
    auto folder = std::make_shared<TempFolder>();
    std::ofstream(folder->path() / "plain.txt") << "a regular file";
    fs::create_directory(folder->path() / "sub");
    // Each fails for any user, root included.
    for (const char* bad : {"none/x.txt", "plain.txt/x", "sub", "."}) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(t.file) + " named " + bad);
            const auto r =
                run_session_in(folder, t.before_name + bad + "\n" + "ok.txt\n" + t.after_accepted);
            EXPECT_EQ(r.status, 0);
            // A folder is there and is not a file: it is refused before anything is tried.
            const bool folder_named = fs::is_directory(folder->path() / bad);
            const std::string refusal = folder_named ? std::string(bad) + " is not a regular file\n"
                                                     : std::string("cannot create ") + bad + "\n";
            EXPECT_NE(r.screen.find(refusal), std::string::npos);
            EXPECT_TRUE(r.has_file("ok.txt"));
            EXPECT_EQ(r.file("plain.txt"), "a regular file");
            EXPECT_TRUE(fs::is_directory(folder->path() / "sub"));
            fs::remove(folder->path() / "ok.txt");
        }
    }
}

// Whether each target refuses a name in a folder without write permission
// and takes the next name.
bool locked_folder_refused(const std::shared_ptr<TempFolder>& folder) {
    bool all = true;
    for (const Target& t : targets) {
        const auto r =
            run_session_in(folder, t.before_name + "locked/x.txt\nok.txt\n" + t.after_accepted);
        all = all && r.status == 0 && r.has_file("ok.txt") &&
              r.screen.find("cannot create locked/x.txt\n") != std::string::npos;
        fs::remove(folder->path() / "ok.txt");
    }
    return all;
}

TEST(FileFaults, a_name_in_a_folder_without_write_permission_is_asked_again) {
    auto folder = std::make_shared<TempFolder>();
    const auto locked = folder->path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    if (::geteuid() != 0) {
        EXPECT_TRUE(locked_folder_refused(folder));
    } else {
        // Root may write into any folder: the sessions run in a child that
        // has become an ordinary user.
        constexpr uid_t nobody = 65534;
        fs::permissions(folder->path(), fs::perms::all);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
            ::_exit(locked_folder_refused(folder) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "running as root and cannot become another user";
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "a name in a folder without write permission was taken";
    }
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(FileFaults, logfile_that_fills_the_disk_mid_session_keeps_the_lines_before) {
    const std::string resistor = "   1   2    1.0000000000E+03    ";
    const std::string before = crlf({"r", resistor, "c"});
    auto folder = std::make_shared<TempFolder>();
    SessionResult r;
    {
        // Room for three lines and part of the fourth.
        const FileSizeLimit limit(before.size() + 9);
        r = run_session_in(folder, "F\nlog.scr\nr\n1 2 1000\nc\n2 0 1e-6\nl\n2 0 1\nP\n");
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.screen, "cannot write log.scr\n"), 1u);
    EXPECT_NE(r.screen.find("capacitance in farads\ncannot write log.scr\n"), std::string::npos);
    // The command that did not fit whole is cut back: no torn line, and no
    // letter without its entry line, is left.
    EXPECT_EQ(r.file("log.scr"), crlf({"r", resistor}));
    EXPECT_EQ(r.state->circuit.cmat[2][2], 1e-6);
    EXPECT_EQ(r.state->circuit.lmat[2][2], 1.0);
}

TEST(FileFaults, result_file_that_fills_the_disk_mid_sweep_ends_the_copy_only) {
    auto folder = std::make_shared<TempFolder>();
    SessionResult r;
    {
        // The heading and a few rows.
        const FileSizeLimit limit(300);
        r = run_session_in(folder, rc + "M\ndisp\nprn\next\nnone\nN\nt.tbl\nP\n");
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.screen, "cannot write t.tbl\n"), 1u);
    // Every row reached the screen, the message among them.
    const std::string table = r.screen_after("PERIOD\n");
    auto lines = screen_lines(table.substr(0, table.find("ENTER ELEMENT TYPE")));
    ASSERT_EQ(lines.size(), 11u) << table;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "cannot write t.tbl"), 1);
    // Cut back to its last whole line: the heading and three rows.
    const std::string file = r.file("t.tbl");
    EXPECT_EQ(file.rfind("   FREQUENCY    GAIN V/V", 0), 0u);
    const auto rows = file_lines(file);
    EXPECT_EQ(rows.size(), 4u);
    std::string whole;
    for (const auto& row : rows) whole += row + "\r\n";
    EXPECT_EQ(file, whole);
    EXPECT_LE(file.size(), 300u);
}

TEST(FileFaults, result_file_cut_by_a_size_limit_in_a_later_page_ends_with_a_whole_row) {
    // 100 rows, written a page at a time at each 24-row pause; the limit
    // falls inside the 41st row, in the page written at the second pause.
    const std::string sweep = "M\nfsca\nlin\nfstp\n10\nfmin\n10\nfmax\n1000\ndisp\nprn\next\nnone\n";
    const std::size_t heading = 68 + 2;
    const std::size_t row = 74 + 2;
    auto folder = std::make_shared<TempFolder>();
    SessionResult r;
    {
        const FileSizeLimit limit(heading + 40 * row + 30);
        r = run_session_in(folder, rc + sweep + "N\nt.tbl\nP\n");
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.screen, "cannot write t.tbl\n"), 1u);
    const std::string table = r.screen_after("PERIOD\n");
    auto lines = screen_lines(table.substr(0, table.find("ENTER ELEMENT TYPE")));
    lines.erase(std::remove(lines.begin(), lines.end(), "cannot write t.tbl"), lines.end());
    ASSERT_EQ(lines.size(), 100u);
    // The heading and the first 40 rows, each whole, as the screen shows them.
    const std::string file = r.file("t.tbl");
    const auto rows = file_lines(file);
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_EQ(file.size(), heading + 40 * row);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], lines[i - 1]) << i;
}

TEST(FileFaults, screen_that_fails_mid_sweep_ends_with_101_and_keeps_the_rows_written) {
    const std::string typed = rc + "M\ndisp\nprn\next\nnone\nN\nt.tbl\nP\n";
    auto folder = std::make_shared<TempFolder>();
    // The whole screen once, to find where the fifth row ends.
    const std::string whole = run_session_in(folder, typed).screen;
    std::filesystem::remove(folder->path() / "t.tbl");
    std::size_t fifth_row_end = whole.find("PERIOD\n");
    for (int line = 0; line < 6 && fifth_row_end != std::string::npos; ++line)
        fifth_row_end = whole.find('\n', fifth_row_end + 1);
    ASSERT_NE(fifth_row_end, std::string::npos);

    // The same session on a screen that fails inside the sixth row.
    std::istringstream keyboard(typed);
    ScreenBuffer buffer(ScreenBuffer::Keep::text, ScreenBuffer::Buffering::unbuffered,
                        fifth_row_end + 20);
    std::ostream screen(&buffer);
    Platform io{
        .keyboard = keyboard, .screen = screen, .pause = [](int) {}, .folder = folder->path()};
    Zest z(io);
    EXPECT_EQ(run_zest(z), 101);
    EXPECT_FALSE(z.printfile.is_open());
    // The heading and the five rows whose screen line was written in full.
    std::ifstream in(folder->path() / "t.tbl", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(file_lines(file).size(), 6u) << file;
}

TEST(FileFaults, a_command_file_that_cannot_be_read_ends_alone) {
    // A file whose read fails part way (the process's own memory, unmapped
    // at its start): that command file ends, and the session goes on with
    // the circuit typed before the G.
    auto folder = std::make_shared<TempFolder>();
    fs::create_symlink("/proc/self/mem", folder->path() / "mm");
    const auto r = run_session_in(folder, "F\nlog.scr\nR\n1 2 1000\nG\nmm\nC\n2 0 1e-6\nP\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("enter command file name and extension\ncannot read mm\a\a\n"
                            "end of command file\n"),
              std::string::npos)
        << r.screen;
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1e-3);
    EXPECT_EQ(r.state->circuit.cmat[2][2], 1e-6);
    EXPECT_EQ(r.file("log.scr"), crlf({"R", "   1   2    1.0000000000E+03    ", "C",
                                       "   2   0    1.0000000000E-06    ", "P"}));
}

} // namespace
} // namespace zest::testing
