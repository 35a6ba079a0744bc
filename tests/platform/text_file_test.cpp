// Text files: opening for writing and for reading, and every file closed
// again after its use, so that a long session never runs out of descriptors.
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

TEST(TextFile, writing_replaces_an_old_file_and_reading_needs_one) {
    const TempFolder folder;
    std::ofstream(folder.path() / "old.txt") << "old text\r\n";
    fs::create_directory(folder.path() / "sub");

    TextFile file;
    ASSERT_TRUE(file.create(folder.path(), "old.txt"));
    ASSERT_TRUE(file.write_line("new"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(read_file(folder.path() / "old.txt"), "new\r\n");

    ASSERT_TRUE(file.open_read(folder.path(), "old.txt"));
    EXPECT_EQ(file.read_line().value().text, "new");
    EXPECT_FALSE(file.read_line().has_value());
    EXPECT_FALSE(file.read_failed());

    EXPECT_FALSE(file.open_read(folder.path(), "missing.txt"));
    EXPECT_FALSE(fs::exists(folder.path() / "missing.txt"));
    // A folder is neither written nor read as a file.
    EXPECT_FALSE(file.create(folder.path(), "sub"));
    EXPECT_FALSE(file.open_read(folder.path(), "sub"));
    EXPECT_FALSE(file.is_open());
}

std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(TextFile, a_hundred_replays_of_an_empty_command_file_leave_no_file_open) {
    if (!fs::is_directory("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd to count descriptors";
    std::string typed;
    for (int i = 0; i < 100; ++i) typed += "G\nempty.scr\n";
    typed += "P\n";
    const std::size_t before = open_descriptors();
    const auto r = run_session(typed, {{"empty.scr", ""}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.screen, "end of command file\n"), 100u);
    EXPECT_EQ(count_of(r.screen, "file not found"), 0u);
    EXPECT_EQ(open_descriptors(), before);
}

} // namespace
} // namespace zest::testing
