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
        " && printf 'F\\nrun.scr\\nR\\n1 2 1000\\nR\\n1 2 1k\\nP\\n' | " + shell_quoted(ZEST_BINARY));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("invalid number 1k, entry ignored\a\a\n"), std::string::npos);
    // The refused entry left nothing in the logfile, not even its letter.
    EXPECT_EQ(read_file(folder.path() / "run.scr"),
              crlf({"R", "   1   2    1.0000000000E+03    ", "P"}));
}

} // namespace
} // namespace zest::testing
