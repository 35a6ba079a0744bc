// The fuzzer's seed inputs, played as the fuzzer plays them, and the bounds
// by which it keeps every session short.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/fuzz_session.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

TEST(FuzzInputs, every_seed_plays_to_an_end_by_the_rules_and_its_logfile_replays) {
    const fs::path corpus = fs::path(ZEST_SOURCE_DIR) / "fuzz" / "corpus";
    ASSERT_TRUE(fs::is_directory(corpus));
    TempFolder folder;
    int played = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string input = read_file(entry.path());
        ASSERT_LE(input.size(), fuzzing::max_input);
        const auto outcome = fuzzing::play(input, folder.path());
        EXPECT_EQ(fuzzing::broken_invariant(outcome), "");
        EXPECT_FALSE(outcome.cut) << "a seed should be a whole session";
        // Logged from the start, and from part way through.
        for (std::size_t lines = 0; lines < 5; ++lines)
            EXPECT_EQ(fuzzing::replay_difference(input, folder.path(), lines), "") << lines;
        ++played;
    }
    EXPECT_GT(played, 0);
}

TEST(FuzzInputs, a_long_sweep_is_cut_after_its_pauses_run_out) {
    // A million points per decade: the sweep alone would run to 32767 rows.
    TempFolder folder;
    const auto outcome = fuzzing::play("R\n1 2 1000\nM\nfstp\n1e6\nnone\nN\nP\n", folder.path());
    EXPECT_EQ(outcome.status, 101);
    EXPECT_TRUE(outcome.cut);
    const std::size_t rows = count_of(outcome.screen, " hz |");
    EXPECT_GT(rows, std::size_t(24 * (fuzzing::max_long_pauses - 1)));
    EXPECT_LE(rows, std::size_t(24 * (fuzzing::max_long_pauses + 1)));
    EXPECT_EQ(fuzzing::broken_invariant(outcome), "");
}

TEST(FuzzInputs, a_wide_plot_is_cut_by_the_screen_bound) {
    TempFolder folder;
    const auto outcome = fuzzing::play("M\nwidth\n32767\nfstp\n1e3\nnone\nN\nP\n", folder.path());
    EXPECT_EQ(outcome.status, 101);
    EXPECT_TRUE(outcome.cut);
    EXPECT_EQ(outcome.screen.size(), fuzzing::max_screen_bytes);
}

TEST(FuzzInputs, the_command_file_follows_the_first_nul_and_names_stay_in_the_folder) {
    TempFolder folder;
    const std::string input = std::string("F\n../up/x.scr\nG\n") + fuzzing::command_file + "\nP\n" +
                              '\0' + "R\r\n1 2 100\r\nP\r\n";
    const auto outcome = fuzzing::play(input, folder.path());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.state->circuit.gmat[1][2], -0.01);
    // "/" became "_": the logfile was made in the folder, under that name.
    EXPECT_TRUE(fs::exists(folder.path() / ".._up_x.scr"));
}

// The record-and-replay check sees a logfile that replays something else:
// here the logfile of the session is doctored between the two plays.
TEST(FuzzInputs, the_replay_check_finds_a_logfile_that_replays_another_circuit) {
    fuzzing::Recorded a;
    fuzzing::Recorded b;
    a.circuit.gmat[1][2] = -1 / 1590.0;
    b.circuit.gmat[1][2] = -1 / 1600.0;
    EXPECT_EQ(fuzzing::difference(a, b), "matrices differ at 1,2");
    b = a;
    b.settings.fmin = 1e-6;
    EXPECT_EQ(fuzzing::difference(a, b), "real settings differ");
    b = a;
    EXPECT_EQ(fuzzing::difference(a, b), "");
    // A NaN is the same as the same NaN.
    a.points = b.points = {Cofactors{std::nan(""), 0, 1, 0, 0}};
    EXPECT_EQ(fuzzing::difference(a, b), "");
}

} // namespace
} // namespace zest::testing
