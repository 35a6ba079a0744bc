// The command line of the real program: --help and --version answer at once
// and exit 0, without the start-up screens or their waits; anything else is a
// usage error with status 2.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "binary/shell_command.h"
#include "shell/arguments.h"

namespace zest::testing {
namespace {

TEST(Arguments, help_and_version_answer_and_anything_else_is_a_usage_error) {
    const struct {
        std::vector<std::string_view> args;
        int status;
        std::string_view out_starts; // the start of what goes to the standard output
        std::string_view err;        // all that goes to the error stream
    } cases[] = {
        {{"--help"}, 0, "usage: zest [--help | --version]\n\nzest analyses", ""},
        {{"--version"}, 0, "zest " ZEST_VERSION "\n", ""},
        {{"-h"}, 2, "", "zest: unknown option -h\nusage: zest [--help | --version]\n"},
        {{"--help", "--version"}, 2, "",
         "zest: unknown option --help\nusage: zest [--help | --version]\n"},
        {{"amp.scr"}, 2, "",
         "zest: amp.scr: no file is taken on the command line (G loads a command file)\n"
         "usage: zest [--help | --version]\n"},
        {{""}, 2, "",
         "zest: : no file is taken on the command line (G loads a command file)\n"
         "usage: zest [--help | --version]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        std::ostringstream out, err;
        EXPECT_EQ(answer_arguments(c.args, out, err), c.status);
        EXPECT_TRUE(out.str().starts_with(c.out_starts)) << out.str();
        EXPECT_EQ(out.str().empty(), c.out_starts.empty());
        EXPECT_EQ(err.str(), c.err);
    }
    std::ostringstream out, err;
    EXPECT_EQ(answer_arguments({}, out, err), std::nullopt);
    EXPECT_EQ(out.str() + err.str(), "");
}

TEST(Arguments, the_binary_answers_without_starting_a_session) {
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
