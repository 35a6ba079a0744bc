// The manual page formats cleanly with man's own checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "binary/shell_command.h"

namespace zest::testing {
namespace {

TEST(ManPage, formats_without_a_warning) {
    ASSERT_TRUE(tool_present("man"))
        << "man is not installed, so the manual page cannot be checked; install man-db";
    const std::filesystem::path page = std::filesystem::path(ZEST_SOURCE_DIR) / "doc" / "zest.1";
    ASSERT_TRUE(std::filesystem::exists(page)) << page;
    // The warnings go to the standard error, the formatted page is dropped.
    const CommandResult r =
        run_command("man --warnings -l " + shell_quoted(page.string()) + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "") << "man reports on " << page;
}

} // namespace
} // namespace zest::testing
