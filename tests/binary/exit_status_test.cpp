// The built program on a piped keyboard: the exit status of a failure and the
// logfile it leaves on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "binary/shell_command.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

TEST(BinaryExit, malformed_number_ends_with_106_and_keeps_the_logfile) {
    TempFolder folder;
    // The start-up waits of 4 s are real here.
    const CommandResult r = run_command(
        "cd " + shell_quoted(folder.path().string()) +
        " && printf 'F\\nrun.scr\\nR\\n1 2 1000\\nR\\n1 2 1k\\n' | " + shell_quoted(ZEST_BINARY));
    EXPECT_EQ(r.status, 106);
    const std::vector<std::string> screen = screen_lines(r.output);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.back(), "invalid number 1k (code 106)");
    // Every line logged before the failure is on disk; the entry that failed
    // was never echoed.
    EXPECT_EQ(read_file(folder.path() / "run.scr"), crlf({"R", "   1   2    1.0E+03    ", "R"}));
}

} // namespace
} // namespace zest::testing
