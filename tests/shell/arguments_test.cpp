// The command line: --help and --version answer and end the run with 0,
// anything else is a usage error with 2, and no argument starts the session.
#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <vector>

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
         "zest: too many arguments\nusage: zest [--help | --version]\n"},
        {{"--version", "amp.scr"}, 2, "", "zest: too many arguments\nusage: zest [--help | --version]\n"},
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
        EXPECT_EQ(answer_arguments(c.args, ZEST_VERSION, out, err), c.status);
        EXPECT_TRUE(out.str().starts_with(c.out_starts)) << out.str();
        EXPECT_EQ(out.str().empty(), c.out_starts.empty());
        EXPECT_EQ(err.str(), c.err);
    }
    std::ostringstream out, err;
    EXPECT_EQ(answer_arguments({}, ZEST_VERSION, out, err), std::nullopt);
    EXPECT_EQ(out.str() + err.str(), "");
}

TEST(Arguments, an_answer_that_cannot_be_written_ends_with_101_and_says_so) {
    for (const std::string_view arg : {"--help", "--version"}) {
        SCOPED_TRACE(arg);
        std::ostringstream out, err;
        out.setstate(std::ios::badbit); // as standard output on a full disk
        const std::vector<std::string_view> args{arg};
        EXPECT_EQ(answer_arguments(args, ZEST_VERSION, out, err), 101);
        EXPECT_EQ(err.str(), "zest: cannot write to the screen (code 101)\n");
    }
}

} // namespace
} // namespace zest::testing
