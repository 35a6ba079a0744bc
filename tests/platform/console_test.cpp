// The screen is flushed before every pause and at the end of a session, so
// that what the program wrote is on the screen while it waits, and a screen
// that is gone is noticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"

namespace zest::testing {
namespace {

TEST(ScreenFlush, every_pause_comes_after_all_text_before_it_is_on_the_screen) {
    // Every kind of pause: the start-up message and the banner, VIEW and
    // DUMP, command letters and a MODIFY word from a command file, every
    // 24th row of a sweep and its end.
    const FileMap files = {{"run.scr", "M\nfstp\n10\nnone\nR\n1 2 1000\nC\n2 0 1e-6\nN\n"}};
    const auto r = run_session("V\nD\nG\nrun.scr\nP\n", files);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.screen_at_pauses.size(), r.pauses.size());
    // Start-up, V, D, six lines of the command file, row 24, the end.
    const std::vector<int> expected = {1000, 3000, 3000, 100, 3000, 100, 100, 100,
                                       100,  100,  100,  100, 3000, 100, 3000, 100};
    EXPECT_EQ(r.pauses, expected);
    for (std::size_t i = 0; i < r.pauses.size(); ++i) {
        const ScreenAtPause& at = r.screen_at_pauses[i];
        EXPECT_EQ(at.shown, at.written) << "pause " << i << " of " << r.pauses[i] << " ms";
    }
    // The message is on the screen during its own wait.
    EXPECT_EQ(r.screen_at_pauses[0].shown, std::string(startup_message).size() + 1);
}

TEST(ScreenFlush, screen_gone_before_stop_ends_with_101_and_says_so) {
    const auto whole = run_session("P\n");
    const auto stop_at = whole.screen.find(" ENTER >> STOP \n");
    ASSERT_NE(stop_at, std::string::npos);
    // The screen takes everything up to the prompt, then goes away: only the
    // flush at STOP can find out.
    const auto r = run_session_losing_screen("P\n", stop_at + 10);
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(r.errors, "cannot write to the screen (code 101)\n");
    EXPECT_EQ(r.screen_buffer->shown_text(), whole.screen.substr(0, stop_at + 10));
}

} // namespace
} // namespace zest::testing
