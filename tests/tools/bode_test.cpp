// tools/bode on the printfile of an example: the picture holds the gain and
// the phase trace, one point per row, and the labels of its axes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "binary/shell_command.h"
#include "examples/replay.h"

namespace zest::testing {
namespace {

const std::string bode = std::string(ZEST_SOURCE_DIR) + "/tools/bode";

// The printfile of an example, in the session's folder as "result.plt": the
// example replayed (it draws its plot), then analysed again with the table
// display and the external dump on.
SessionResult printfile_of(const std::string& example) {
    const auto file = examples_folder() / example;
    auto r = run_session("G\n" + example + "\nM\ndisp\nprn\next\nnone\nN\nresult.plt\nP\n",
                         {{example, read_text(file)}});
    EXPECT_TRUE(r.has_file("result.plt")) << example;
    return r;
}

CommandResult run_bode(const std::filesystem::path& folder, const std::string& arguments) {
    return run_command("cd " + shell_quoted(folder.string()) + " && " + shell_quoted(bode) + " " +
                       arguments + " 2>&1");
}

// The number of points of each trace and of its pieces: gnuplot writes the
// lines of each plot into a group "gnuplot_plot_..." as one path of M and L
// steps, an M where a piece starts.
struct Trace {
    int points = 0;
    int pieces = 0;
    bool operator==(const Trace&) const = default;
};

std::vector<Trace> traces(const std::string& svg) {
    std::vector<Trace> found;
    for (auto at = svg.find("<g id=\"gnuplot_plot_"); at != std::string::npos;
         at = svg.find("<g id=\"gnuplot_plot_", at + 1)) {
        const auto d = svg.find(" d='", at);
        const auto end = svg.find('\'', d + 4);
        if (d == std::string::npos || end == std::string::npos) break;
        Trace t;
        for (auto i = d + 4; i < end; ++i) {
            t.points += svg[i] == 'M' || svg[i] == 'L';
            t.pieces += svg[i] == 'M';
        }
        found.push_back(t);
    }
    return found;
}

struct BodeCase {
    const char* example;
    const char* tick; // a label of the frequency axis, log or linear as the sweep
};

TEST(Bode, svg_of_an_example_holds_both_traces_and_the_axis_labels) {
    ASSERT_TRUE(tool_present("gnuplot"))
        << "gnuplot is not installed, so tools/bode cannot run; install gnuplot-nox";
    for (const BodeCase c : {BodeCase{"rlc-bp.scr", "<text>2k</text>"},
                             BodeCase{"notch.scr", "<text>10.0M</text>"}}) {
        SCOPED_TRACE(c.example);
        const auto r = printfile_of(c.example);
        const std::size_t rows = file_lines(r.file("result.plt")).size() - 1;
        ASSERT_GT(rows, 2u);
        const CommandResult run = run_bode(r.folder->path(), "result.plt bode.svg");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
        const std::string svg = r.file("bode.svg");
        ASSERT_NE(svg.find("<svg"), std::string::npos);
        const Trace whole{static_cast<int>(rows), 1};
        EXPECT_EQ(traces(svg), (std::vector<Trace>{whole, whole}));
        for (const char* label : {"gain (dB)", "phase (degrees)", "frequency (Hz)", c.tick})
            EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
}

// A row of zero gain (frequency and gain only) has no dB and no phase: both
// traces break there.
TEST(Bode, a_row_of_zero_gain_leaves_a_gap_in_both_traces) {
    ASSERT_TRUE(tool_present("gnuplot"));
    const auto r = printfile_of("rlc-bp.scr");
    std::vector<std::string> lines = file_lines(r.file("result.plt"));
    ASSERT_GT(lines.size(), 8u);
    lines[5] = lines[5].substr(0, 14) + "   0.0000000E+00  ";
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    std::ofstream(r.folder->path() / "gap.plt", std::ios::binary) << text;
    ASSERT_EQ(run_bode(r.folder->path(), "gap.plt gap.svg").status, 0);
    const Trace broken{static_cast<int>(lines.size()) - 2, 2};
    EXPECT_EQ(traces(r.file("gap.svg")), (std::vector<Trace>{broken, broken}));
}

TEST(Bode, png_by_the_name_and_refusals_without_a_picture) {
    ASSERT_TRUE(tool_present("gnuplot"));
    const auto r = printfile_of("rc-lp.scr");
    const auto& folder = r.folder->path();
    ASSERT_EQ(run_bode(folder, "result.plt bode.png").status, 0);
    EXPECT_EQ(r.file("bode.png").substr(0, 4), "\x89PNG");

    const std::string empty_table = "   FREQUENCY    GAIN V/V        DB     PHASE       DELAY      PERIOD\r\n";
    std::ofstream(folder / "empty.plt", std::ios::binary) << empty_table;
    // The start of a plotfile: the chart, not the table.
    std::ofstream(folder / "chart.prn", std::ios::binary)
        << crlf({"                                      GAIN",
                 "           -50.00      -40.00      -30.00      -20.00      -10.00        0.00"});
    struct Refusal {
        const char* arguments;
        int status;
    };
    for (const Refusal c : {Refusal{"", 2}, Refusal{"result.plt bode.pdf", 2},
                            Refusal{"result.plt bode.svg sideways", 2},
                            Refusal{"empty.plt bode.svg", 1}, Refusal{"chart.prn bode.svg", 1},
                            Refusal{"missing.plt bode.svg", 1}}) {
        SCOPED_TRACE(c.arguments);
        const CommandResult run = run_bode(folder, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output, "");
        EXPECT_FALSE(r.has_file("bode.svg"));
    }
}

} // namespace
} // namespace zest::testing
