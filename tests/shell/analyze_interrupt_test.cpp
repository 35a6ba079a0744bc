// Ctrl-C during a sweep ends the sweep, not the session: the rows written so
// far stay on the screen and in the result file, and the menu comes back
// with the circuit kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

const std::string rc_to_table = "R\n1 2 1000\nC\n2 0 1e-6\nM\ndisp\nprn\next\nnone\n";
// 100 rows: 10 Hz to 1 kHz in 10 Hz steps.
const std::string long_sweep = "M\nfsca\nlin\nfstp\n10\nfmin\n10\nfmax\n1000\nnone\n";

std::size_t count_3000(const std::vector<int>& pauses) {
    return static_cast<std::size_t>(std::count(pauses.begin(), pauses.end(), 3000));
}

TEST(SweepInterrupt, after_a_row_ends_the_sweep_and_keeps_the_circuit_and_the_rows) {
    // Raised once the fifth row is on the screen.
    const auto r = run_session(rc_to_table + long_sweep + "N\nrows.tbl\nV\nP\n", {},
                               ctrl_c_once([](const Moment& m) {
                                   return m.screen.find("\n 5.0000000E+01") != std::string::npos;
                               }));
    EXPECT_EQ(r.status, 0);
    const std::string after = r.screen_after("ANALYZE \n");
    // The heading, five rows, the message, then the menu: no closing pause.
    const auto lines = screen_lines(after);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "enter printfile name as XXXXXX.XXX  default = ckt.plt");
    // The heading follows the answer's prompt on its line.
    EXPECT_NE(lines[1].find("       FREQUENCY"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind(" 1.0000000E+01", 0), 0u) << lines[2];
    EXPECT_EQ(lines[6].rfind(" 5.0000000E+01", 0), 0u) << lines[6];
    EXPECT_EQ(lines[7], "sweep interrupted");
    EXPECT_EQ(lines[8], "ENTER ELEMENT TYPE OR COMMAND USING  CODE AS SHOWN ");
    // Start-up, then V's pauses only.
    EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 3000, 100}));
    // The file holds the heading and the five rows, complete and closed.
    const auto file = file_lines(r.file("rows.tbl"));
    ASSERT_EQ(file.size(), 6u);
    EXPECT_EQ(file[5].rfind(" 5.0000000E+01", 0), 0u);
    EXPECT_FALSE(r.state->printfile.is_open());
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1e-3);
    EXPECT_EQ(r.state->circuit.cmat[2][2], 1e-6);
}

TEST(SweepInterrupt, during_a_pause_ends_the_sweep_without_the_rest_of_the_pause) {
    // Raised during the 3000 ms pause after row 23: the 100 ms that follows it
    // is not waited and no further row is written.
    const auto r = run_session(rc_to_table + long_sweep + "N\n\nP\n", {},
                               ctrl_c_once([](const Moment& m) { return count_3000(m.pauses) == 2; }));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 3000}));
    const auto file = file_lines(r.file("ckt.plt"));
    EXPECT_EQ(file.size(), 1u + 23u);
    EXPECT_NE(r.screen.find(" 2.3000000E+02"), std::string::npos);
    EXPECT_NE(r.screen.find("\nsweep interrupted\nENTER ELEMENT"), std::string::npos);
    EXPECT_EQ(r.screen.find(" 2.4000000E+02"), std::string::npos);
}

TEST(SweepInterrupt, after_the_last_row_only_cuts_the_pause_short) {
    // 23 rows: the pause after the 23rd runs into the closing pause, and a
    // Ctrl-C in either, or right after the last row, finds the sweep whole.
    const std::string rows23 = "M\nfsca\nlin\nfstp\n1\nfmin\n1\nfmax\n23\nnone\n";
    const struct {
        const char* when;
        std::function<bool(const Moment&)> moment;
        std::vector<int> pauses; // of the sweep
    } cases[] = {
        {"after the last row",
         [](const Moment& m) {
             return m.screen.find("\n 2.3000000E+01") != std::string::npos && count_3000(m.pauses) == 1;
         },
         {}},
        {"in the pause after row 23", [](const Moment& m) { return count_3000(m.pauses) == 2; }, {3000}},
        {"in the closing pause", [](const Moment& m) { return count_3000(m.pauses) == 3; }, {3000, 100, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const auto r = run_session(rc_to_table + rows23 + "N\n\nP\n", {}, ctrl_c_once(c.moment));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.screen.find("sweep interrupted"), std::string::npos);
        EXPECT_EQ(file_lines(r.file("ckt.plt")).size(), 1u + 23u);
        std::vector<int> expected{1000, 3000};
        expected.insert(expected.end(), c.pauses.begin(), c.pauses.end());
        EXPECT_EQ(r.pauses, expected);
        EXPECT_FALSE(r.state->printfile.is_open());
    }
    // A Ctrl-C after row 23 of a longer sweep still ends it there.
    const auto longer = run_session(rc_to_table + long_sweep + "N\n\nP\n", {},
                                    ctrl_c_once([](const Moment& m) { return count_3000(m.pauses) == 2; }));
    EXPECT_NE(longer.screen.find("\nsweep interrupted\n"), std::string::npos);
}

TEST(SweepInterrupt, a_later_sweep_runs_in_full) {
    // Raised once, when the first row of the first sweep is on the screen.
    const auto r = run_session("R\n1 2 1000\nC\n2 0 1e-6\nN\nN\nP\n", {},
                               ctrl_c_once([](const Moment& m) {
                                   return m.screen.find(" 100.000  hz ") != std::string::npos;
                               }));
    EXPECT_EQ(r.status, 0);
    // The first sweep stops after its first row; the second writes all ten.
    EXPECT_EQ(r.screen.find("sweep interrupted"), r.screen.rfind("sweep interrupted"));
    const std::string first = r.screen.substr(0, r.screen.find("sweep interrupted"));
    EXPECT_EQ(count_of(first, "hz "), 1u);
    const std::string second = r.screen_after("sweep interrupted");
    EXPECT_EQ(count_of(second, "hz "), 10u);
    EXPECT_NE(second.find("  99.986 khz"), std::string::npos);
}

} // namespace
} // namespace zest::testing
