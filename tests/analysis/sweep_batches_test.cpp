// The sweep computes its points a batch at a time; what it writes must be what
// it wrote when every point was computed alone. Whole sessions on the example
// circuits and on circuits with unused nodes, over sweeps whose lengths end
// batches in every way (one row, a partial batch, the step that does not
// advance, the 32767-row limit), checked line by line against rows built
// here from sweep_point, one point at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "analysis/gain_phase.h"
#include "analysis/sweep_point.h"
#include "output/print_table.h"
#include "shell/analyze.h"
#include "support/session.h"
#include "support/test_circuit.h"

namespace zest::testing {
namespace {

constexpr std::string_view menu_first_line = "ENTER ELEMENT TYPE OR COMMAND USING  CODE AS SHOWN ";

// The element entries of an example, without its settings and its N.
std::string example_entries(const std::string& name) {
    std::ifstream in(std::filesystem::path(ZEST_SOURCE_DIR) / "examples" / name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(text.empty()) << name;
    const auto settings = text.find("M\n");
    return text.substr(0, settings);
}

// What the last analysis of the session wrote after its heading, up to the
// menu.
std::vector<std::string> analysis_lines(const std::string& screen) {
    const auto at = screen.rfind("ANALYZE \n");
    if (at == std::string::npos) return {};
    auto lines = screen_lines(screen.substr(at));
    lines.erase(lines.begin(), lines.begin() + 2); // ANALYZE, the heading
    const auto menu = std::find(lines.begin(), lines.end(), std::string(menu_first_line));
    lines.erase(menu, lines.end());
    return lines;
}

// The lines the sweep must write for the settings and circuit the session
// left: each point computed alone by sweep_point, stepped as the sweep steps.
std::vector<std::string> expected_lines(const Zest& z) {
    const Settings& s = z.settings;
    Circuit c = z.circuit;
    SweepWork work{};
    std::vector<std::string> lines;
    const Real last = std::min(s.fmax * (1 + 1e-9), std::numeric_limits<Real>::max());
    Real f = s.fmin;
    for (int line = 1; f <= last; ++line) {
        const Cofactors k = sweep_point(c, nodes_of(s), work, two_pi * f);
        for (int i = 0; i < k.singular; ++i) lines.push_back("\a\anode skipped in ckt. definition");
        const GainPhase g = gain_phase_of(k.nr, k.ni, k.dr, k.di);
        lines.push_back(print_row(g.gain, g.phase, f));
        const Real next = s.fsca ? f * s.fdel : f + s.fdel;
        if (!(next > f)) {
            lines.push_back("frequency step does not advance, sweep ended");
            break;
        }
        if (line == max_sweep_rows && next <= last) {
            lines.push_back("sweep ended after 32767 points");
            break;
        }
        f = next;
    }
    return lines;
}

struct Case {
    const char* name;
    std::string circuit; // the keys of the element entries
    const char* sweep;   // the MODIFY DEFAULTS answers of the sweep
};

const char* const lin_1_to_7_rows = "fsca\nlin\nfmin\n100\nfmax\n700\nfstp\n100\n";

TEST(SweepBatches, every_row_is_the_row_of_its_point_computed_alone) {
    // Rows per sweep: 1, 2, 3, 5, 7 (batches of 4 end full, partial and
    // single), several hundred on the log scale, and 32767 at the limit.
    const std::vector<const char*> sweeps = {
        "fsca\nlin\nfmin\n1e3\nfmax\n1e3\nfstp\n1\n",
        "fsca\nlin\nfmin\n1e3\nfmax\n2e3\nfstp\n1e3\n",
        "fsca\nlin\nfmin\n1e3\nfmax\n3e3\nfstp\n1e3\n",
        "fsca\nlin\nfmin\n1e3\nfmax\n5e3\nfstp\n1e3\n",
        lin_1_to_7_rows,
        "fsca\nlog\nfmin\n1\nfmax\n1e9\nfstp\n37\n",
    };
    std::vector<Case> cases;
    for (const char* example : {"ce-amp.scr", "fet-cs.scr", "integrat.scr", "mismatch.scr",
                                "notch.scr", "rc-lp.scr", "rlc-bp.scr", "sallen.scr",
                                "xfmrload.scr"})
        for (const char* sweep : sweeps) cases.push_back({example, example_entries(example), sweep});
    // Node 2 used by no element: a singular column in both minors at every
    // point, each warned before the point's row.
    const std::string unused_node = "R\n1 3 1000\nC\n3 0 1e-6\nS\n3 0 50 1e4\n";
    for (const char* sweep : sweeps) cases.push_back({"unused node", unused_node, sweep});
    // A line whose quarter-wave frequency is a point of the sweep.
    cases.push_back({"stub at a point", "R\n1 2 50\nO\n2 0 50 300\nR\n2 0 50\n", lin_1_to_7_rows});
    // A step too small to move a frequency this high: one row, then the
    // sweep ends.
    cases.push_back({"step that does not advance", "R\n1 2 1000\nC\n2 0 1e-9\n",
                     "fsca\nlin\nfmin\n1e17\nfmax\n2e17\nfstp\n1\n"});
    // The row limit, with a stub so that every point rebuilds tmat.
    cases.push_back({"row limit", "R\n1 2 1000\nC\n2 0 1e-9\nS\n2 0 75 1e6\n",
                     "fsca\nlin\nfmin\n100\nfmax\n1e6\nfstp\n30\n"});

    for (const Case& c : cases) {
        const auto r =
            run_session(c.circuit + "M\ndisp\nprn\nin\n1\n" + c.sweep + "none\nN\nP\n");
        ASSERT_EQ(r.status, 0) << c.name;
        const std::vector<std::string> want = expected_lines(*r.state);
        const std::vector<std::string> got = analysis_lines(r.screen);
        ASSERT_FALSE(want.empty()) << c.name;
        ASSERT_EQ(got.size(), want.size()) << c.name << " " << c.sweep;
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << c.name << " " << c.sweep << ", line " << i + 1;
    }
}

} // namespace
} // namespace zest::testing
