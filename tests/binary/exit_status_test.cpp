// The built program on a piped keyboard: the exit status after a refused
// typo and the logfile it leaves on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "binary/shell_command.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

TEST(BinaryExit, malformed_number_is_refused_and_a_later_stop_ends_with_0) {
    TempFolder folder;
    // The start-up waits of 4 s are real here.
    const CommandResult r = run_command(
        "cd " + shell_quoted(folder.path().string()) +
        " && printf 'F\\nrun.scr\\nR\\n1 2 1000\\nR\\n1 2 4k7\\nP\\n' | " + shell_quoted(ZEST_BINARY));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("invalid number 4k7, entry ignored\a\a\n"), std::string::npos);
    // The refused entry left nothing in the logfile, not even its letter.
    EXPECT_EQ(read_file(folder.path() / "run.scr"),
              crlf({"R", "   1   2    1.0000000000E+03    ", "P"}));
}

TEST(BinaryExit, file_size_limit_ends_logging_with_whole_commands_and_the_session_goes_on) {
    TempFolder folder;
    // 2 blocks of 512 bytes for /bin/sh: room for 27 resistors of the 40.
    std::string typed = "F\\nlog.scr\\n";
    for (int i = 0; i < 40; ++i) typed += "R\\n1 2 1000\\n";
    typed += "M\\ndisp\\nprn\\nfstp\\n10\\next\\nnone\\nN\\nrows.tbl\\nP\\n";
    const CommandResult r = run_command("cd " + shell_quoted(folder.path().string()) +
                                        " && ulimit -f 2 && printf '" + typed + "' | " +
                                        shell_quoted(ZEST_BINARY));
    // Not killed by the signal of the limit: the write fails and is reported.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("cannot write log.scr\n"), std::string::npos);
    const std::string log = read_file(folder.path() / "log.scr");
    EXPECT_LE(log.size(), 1024u);
    std::string whole;
    for (int i = 0; i < 27; ++i) whole += crlf({"R", "   1   2    1.0000000000E+03    "});
    EXPECT_EQ(log, whole);
    // The result file, under the same limit, keeps its whole lines too.
    EXPECT_NE(r.output.find("cannot write rows.tbl\n"), std::string::npos);
    const std::string rows = read_file(folder.path() / "rows.tbl");
    EXPECT_EQ(rows.substr(rows.size() - 2), "\r\n");
}

} // namespace
} // namespace zest::testing
