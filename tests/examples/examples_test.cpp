// The example circuits of examples/: each is a logfile that replays to the
// screen kept in tests/examples/golden/, so a change of any result shows as a
// diff. ZEST_UPDATE_GOLDEN=1 rewrites the golden files from the replays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "examples/replay.h"

namespace zest::testing {
namespace {

bool updating_golden() {
    const char* v = std::getenv("ZEST_UPDATE_GOLDEN");
    return v && std::string_view(v) == "1";
}

// Empty when equal; else where the texts first differ.
std::string first_difference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    const auto want = screen_lines(expected);
    const auto got = screen_lines(actual);
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    const auto line = [](const std::vector<std::string>& lines, std::size_t k) {
        return k < lines.size() ? "\"" + lines[k] + "\"" : std::string("(end of text)");
    };
    return "first difference at line " + std::to_string(i + 1) + "\n  expected: " + line(want, i) +
           "\n  actual:   " + line(got, i);
}

TEST(Examples, there_are_examples_and_each_has_a_golden_screen) {
    const auto files = example_files();
    EXPECT_GE(files.size(), 9u);
    std::set<std::string> stems;
    for (const auto& f : files) stems.insert(f.stem().string());
    std::error_code ec;
    for (const auto& g : std::filesystem::directory_iterator(golden_folder(), ec))
        EXPECT_TRUE(stems.count(g.path().stem().string())) << g.path() << " belongs to no example";
}

TEST(Examples, each_example_replays_to_its_golden_screen) {
    for (const auto& example : example_files()) {
        SCOPED_TRACE(example.filename().string());
        const auto r = replay_example(example);
        EXPECT_EQ(r.status, 0);
        const std::string screen = replay_screen(r);
        ASSERT_NE(screen.find("ANALYZE \n"), std::string::npos) << "the replay ran no analysis";
        const auto golden = golden_file(example);
        if (updating_golden()) {
            std::ofstream(golden, std::ios::binary) << screen;
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(golden))
            << golden << " is missing; ZEST_UPDATE_GOLDEN=1 writes it";
        const std::string diff = first_difference(read_text(golden), screen);
        EXPECT_TRUE(diff.empty()) << golden.filename().string() << ": " << diff
                                  << "\n(ZEST_UPDATE_GOLDEN=1 rewrites the golden files)";
    }
}

// Each example sets every setting its plot depends on, so it replays to its
// golden screen whatever another example left behind.
TEST(Examples, each_example_replays_to_its_golden_screen_after_any_other) {
    if (updating_golden()) GTEST_SKIP() << "golden files are being written";
    const auto files = example_files();
    for (const auto& before : files) {
        for (const auto& example : files) {
            if (before == example) continue;
            SCOPED_TRACE(before.filename().string() + " then " + example.filename().string());
            const std::string first = before.filename().string();
            const std::string second = example.filename().string();
            const auto r = run_session("G\n" + first + "\nB\nG\n" + second + "\nP\n",
                                       {{first, read_text(before)}, {second, read_text(example)}});
            EXPECT_EQ(r.status, 0);
            const std::string diff = first_difference(
                read_text(golden_file(example)), replay_screen(r.screen_after("CLEAR and RESTART ")));
            EXPECT_TRUE(diff.empty()) << diff;
        }
    }
}

// Replayed while logging, an example writes itself again byte for byte: its
// lines are exactly the program's logfile lines (the G that loaded it is not
// logged, its lines are), and it ends with its N.
TEST(Examples, each_example_is_exactly_the_logfile_of_its_replay) {
    for (const auto& example : example_files()) {
        SCOPED_TRACE(example.filename().string());
        const std::string text = read_text(example);
        const std::string name = example.filename().string();
        const auto r = run_session("F\ncopy.scr\nG\n" + name + "\nP\n", {{name, text}});
        EXPECT_EQ(r.file("copy.scr"), text);
        const auto lines = file_lines(text);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "N");
        const std::string screen = replay_screen(r);
        for (const char* message : {"INVALID", "invalid", "end of command file", "node skipped"})
            EXPECT_EQ(screen.find(message), std::string::npos) << message;
    }
}

} // namespace
} // namespace zest::testing
