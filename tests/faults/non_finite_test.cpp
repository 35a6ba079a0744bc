// Values that overflow while the session runs: element values that add up to
// an infinite matrix entry, and cofactors that come out infinite or undefined.
// Every writer shows them in its own field and the session goes on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/gain_phase.h"

#include "support/session.h"

namespace zest::testing {
namespace {

// Two capacitors of 1e308 F on each branch: cmat holds infinities, and at
// 1e308 Hz both cofactors are infinite, so the gain is undefined.
const std::string overflowing = "C\n1 2 1e308\nC\n1 2 1e308\nC\n2 0 1e308\nC\n2 0 1e308\n"
                                "M\nfmin\n1e308\nfmax\n1e308\nnone\n";

TEST(NonFinite, infinite_entries_and_undefined_gains_are_written_in_their_fields) {
    const auto r =
        run_session(overflowing + "D\nM\ndisp\nprn\nnone\nN\nM\ndisp\nplt\nnone\nN\nP\n");
    EXPECT_EQ(r.status, 0);
    // The listing: Inf in the capacitance column, right-aligned in its 16.
    EXPECT_NE(r.screen.find("    1    1   0.0000000E+00             Inf   0.0000000E+00\n"),
              std::string::npos);
    EXPECT_NE(r.screen.find("    1    2   0.0000000E+00            -Inf   0.0000000E+00\n"),
              std::string::npos);
    // The table: one row, its gain undefined; it ends after the gain as a row
    // without a logarithm does.
    EXPECT_NE(r.screen.find("PERIOD\n 1.0000000E+308             NaN  \n"), std::string::npos);
    // The plot: one row, its undefined gain an "E" at the right edge of the
    // strip, and no phase mark.
    const std::string plot = r.screen_after("PHASE\n");
    const auto row_start = plot.rfind('\n', plot.find(" ghz ")) + 1;
    const auto row_end = plot.find('\n', row_start);
    ASSERT_NE(row_end, std::string::npos);
    const std::string row = plot.substr(row_start, row_end - row_start);
    const std::string strip = row.substr(row.find(" ghz ") + 5);
    EXPECT_EQ(strip.size(), 61u) << row;
    EXPECT_EQ(strip.back(), 'E') << row;
    EXPECT_EQ(strip.find_first_of("GP"), std::string::npos) << row;
}

// An LC ladder of 1e11 F shunts at 3e10 Hz: the elimination overflows, and
// its cofactors hold infinite or undefined parts. The exact gain is far
// below the smallest double; no finite gain may be shown for it.
TEST(NonFinite, a_point_whose_elimination_overflows_has_an_undefined_gain) {
    std::string ladder;
    for (int node = 1; node < 20; ++node)
        ladder += "L\n" + std::to_string(node) + " " + std::to_string(node + 1) + " 1e-9\n" +
                  "C\n" + std::to_string(node + 1) + " 0 1e11\n";
    const auto r = run_session(ladder + "M\ndisp\nprn\nfmin\n3e10\nfmax\n3e10\nnone\nN\nP\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("PERIOD\n 3.0000000E+10             NaN  \n"), std::string::npos)
        << r.screen_after("PERIOD");

    const Real inf = std::numeric_limits<Real>::infinity();
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    for (const auto& [nr, ni, dr, di] : {std::array<Real, 4>{1, 0, nan, 0}, {1, 0, 0, inf},
                                         {inf, 0, 1, 0}, {0, -inf, 1, 1}, {nan, nan, nan, nan}}) {
        const GainPhase g = gain_phase_of(nr, ni, dr, di);
        EXPECT_TRUE(std::isnan(g.gain) && std::isnan(g.phase)) << nr << " " << ni << " " << dr << " " << di;
    }
}

} // namespace
} // namespace zest::testing
