// The command line of the real program: --help and --version answer at once
// and exit 0, without the start-up screens or their waits; anything else is a
// usage error with status 2 (the texts: tests/shell/arguments_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "binary/shell_command.h"

namespace zest::testing {
namespace {

TEST(BinaryArguments, the_binary_answers_without_starting_a_session) {
    const std::string zest = shell_quoted(ZEST_BINARY);
    // The keyboard holds a session: none of it runs, and the start-up waits
    // of 4 s are not made (the run is bounded well below them).
    const CommandResult help = run_command("printf 'R\\n1 2 1000\\nP\\n' | timeout 2 " + zest + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("usage: zest [--help | --version]\n")) << help.output;
    EXPECT_NE(help.output.find("man zest"), std::string::npos);
    EXPECT_EQ(help.output.find("logfile generation"), std::string::npos);

    const CommandResult version = run_command("timeout 2 " + zest + " --version </dev/null");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "zest " ZEST_VERSION "\n");

    const CommandResult wrong = run_command("timeout 2 " + zest + " amp.scr </dev/null 2>&1");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output.find("logfile generation"), std::string::npos);
    EXPECT_NE(wrong.output.find("usage: zest"), std::string::npos);

    // An answer that cannot be written is a failed write to the screen.
    EXPECT_EQ(run_command("timeout 2 " + zest + " --help >/dev/full").status, 101);
}

} // namespace
} // namespace zest::testing
