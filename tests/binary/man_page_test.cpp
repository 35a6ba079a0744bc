// Every manual page of doc/ formats cleanly with man's own checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "binary/shell_command.h"

namespace zest::testing {
namespace {

TEST(ManPage, every_page_formats_without_a_warning) {
    ASSERT_TRUE(tool_present("man"))
        << "man is not installed, so the manual pages cannot be checked; install man-db";
    int pages = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ZEST_SOURCE_DIR) / "doc")) {
        const std::filesystem::path& page = entry.path();
        if (page.extension() != ".1") continue;
        ++pages;
        // The warnings go to the standard error, the formatted page is dropped.
        const CommandResult r =
            run_command("man --warnings -l " + shell_quoted(page.string()) + " 2>&1 >/dev/null");
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_EQ(r.output, "") << "man reports on " << page;
    }
    EXPECT_GE(pages, 2) << "zest.1 and zest-bode.1";
}

} // namespace
} // namespace zest::testing
