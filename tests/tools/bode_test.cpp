// tools/bode on the printfile of an example: the picture holds the gain and
// the phase trace, one point per row, and the labels of its axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// What the SVG that gnuplot writes shows, read from its text: the traces,
// the frames of the two panels and the labels.
struct Point {
    double x = 0;
    double y = 0;
};

// A trace: the lines of one plot, which gnuplot writes into a group
// "gnuplot_plot_..." as one path of M and L steps, an M where a piece starts.
struct Trace {
    std::vector<Point> points;
    int pieces = 0;
};

// The numbers of the path data from `from` to `to`: x, y, x, y...
std::vector<Point> path_points(const std::string& svg, std::size_t from, std::size_t to) {
    std::vector<Point> points;
    std::istringstream in(svg.substr(from, to - from));
    char step = 0;
    Point p;
    char comma = 0;
    while (in >> step && (step == 'M' || step == 'L') && in >> p.x >> comma >> p.y)
        points.push_back(p);
    return points;
}

std::vector<Trace> traces(const std::string& svg) {
    std::vector<Trace> found;
    for (auto at = svg.find("<g id=\"gnuplot_plot_"); at != std::string::npos;
         at = svg.find("<g id=\"gnuplot_plot_", at + 1)) {
        const auto d = svg.find(" d='", at);
        const auto end = svg.find('\'', d + 4);
        if (d == std::string::npos || end == std::string::npos) break;
        Trace t;
        t.points = path_points(svg, d + 4, end);
        t.pieces = static_cast<int>(std::count(svg.begin() + static_cast<long>(d),
                                               svg.begin() + static_cast<long>(end), 'M'));
        found.push_back(t);
    }
    return found;
}

std::vector<std::size_t> point_counts(const std::vector<Trace>& found) {
    std::vector<std::size_t> counts;
    for (const Trace& t : found) counts.push_back(t.points.size());
    return counts;
}

// The frame of a panel: a closed path of five points, drawn once for each
// plot; the frames in the order drawn, each once.
struct Frame {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Frame&) const = default;
};

std::vector<Frame> frames(const std::string& svg) {
    std::vector<Frame> found;
    for (auto at = svg.find(" Z  '"); at != std::string::npos; at = svg.find(" Z  '", at + 1)) {
        const auto d = svg.rfind(" d='", at);
        const std::vector<Point> p = path_points(svg, d + 4, at);
        if (p.size() != 5) continue;
        const Frame f{std::min(p[0].x, p[2].x), std::min(p[0].y, p[2].y), std::max(p[0].x, p[2].x),
                      std::max(p[0].y, p[2].y)};
        if (found.empty() || !(found.back() == f)) found.push_back(f);
    }
    return found;
}

// A label: its text and where gnuplot put it (the middle of its line for the
// labels of the frequency axis, the right end for those of the vertical
// axes).
struct Label {
    std::string text;
    Point at;
};

std::vector<Label> labels(const std::string& svg) {
    std::vector<Label> found;
    const std::string group = "<g transform=\"translate(";
    for (auto at = svg.find(group); at != std::string::npos; at = svg.find(group, at + 1)) {
        Label l;
        char comma = 0;
        std::istringstream(svg.substr(at + group.size(), 40)) >> l.at.x >> comma >> l.at.y;
        const auto text = svg.find("<text>", at);
        const auto end = svg.find("</text>", text);
        if (text == std::string::npos || end == std::string::npos) break;
        l.text = svg.substr(text + 6, end - text - 6);
        l.text.erase(0, l.text.find_first_not_of(' '));
        if (!l.text.empty()) found.push_back(l);
    }
    return found;
}

// The labels of the frequency axis, left to right: those below the lower
// frame (the lowest label of the phase axis stands 4 points below it, those
// of the frequency axis 22) and above the axis's name.
std::vector<Label> frequency_labels(const std::string& svg, const Frame& lower) {
    std::vector<Label> found;
    for (const Label& l : labels(svg))
        if (l.at.y > lower.bottom + 10 && l.text != "frequency (Hz)") found.push_back(l);
    std::sort(found.begin(), found.end(),
              [](const Label& a, const Label& b) { return a.at.x < b.at.x; });
    return found;
}

// The degrees of one point of height in the lower panel, from two labels of
// its vertical axis (left of the frame, within its height).
double degrees_per_point(const std::string& svg, const Frame& lower) {
    std::vector<Label> axis;
    for (const Label& l : labels(svg))
        if (l.at.x < lower.left && l.at.y > lower.top && l.at.y < lower.bottom + 10 &&
            l.text.find_first_not_of("-0123456789") == std::string::npos)
            axis.push_back(l);
    if (axis.size() < 2) return 0;
    return std::abs((std::stod(axis.front().text) - std::stod(axis.back().text)) /
                    (axis.front().at.y - axis.back().at.y));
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
        const auto found = traces(svg);
        EXPECT_EQ(point_counts(found), (std::vector<std::size_t>{rows, rows}));
        for (const Trace& t : found) EXPECT_EQ(t.pieces, 1);
        for (const char* label : {"gain (dB)", "phase (degrees)", "frequency (Hz)", c.tick})
            EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
}

// The picture of an example as an SVG, with the frequencies of its rows.
struct Drawn {
    std::string svg;
    std::vector<double> frequencies;
    bool log = false; // a logarithmic sweep
};

Drawn drawn(const std::string& example) {
    const auto r = printfile_of(example);
    Drawn d;
    const CommandResult run = run_bode(r.folder->path(), "result.plt bode.svg");
    EXPECT_EQ(run.status, 0) << run.output;
    d.svg = r.file("bode.svg");
    const std::vector<std::string> lines = file_lines(r.file("result.plt"));
    for (std::size_t i = 1; i < lines.size(); ++i) d.frequencies.push_back(std::stod(lines[i]));
    const std::string scr = read_text(examples_folder() / example);
    d.log = scr.find("fsca\r\nlog") != std::string::npos;
    return d;
}

// The label of a power of ten on the frequency axis: 1, 10, 100, 1k, 10k...
std::string decade_label(int exponent) {
    const char* prefixes[] = {"", "k", "M", "G"};
    return std::string(1, '1') + std::string(static_cast<std::size_t>(exponent % 3), '0') +
           prefixes[exponent / 3];
}

// Both panels of every example on one frequency axis: the same left and
// right edges, each trace from edge to edge, clear of the top and bottom
// lines; the phase never moves 180 degrees or more from one row to the next,
// so a phase passing -180 or +180 (ce-amp, sallen, mismatch) goes on instead
// of being joined across the panel to the other end.
TEST(Bode, every_example_on_one_axis_with_margins_and_no_jump_at_a_wrap) {
    ASSERT_TRUE(tool_present("gnuplot"));
    for (const auto& file : example_files()) {
        const std::string example = file.filename().string();
        SCOPED_TRACE(example);
        const Drawn d = drawn(example);
        const std::vector<Frame> panels = frames(d.svg);
        const std::vector<Trace> found = traces(d.svg);
        ASSERT_EQ(panels.size(), 2u);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(panels[0].left, panels[1].left);
        EXPECT_EQ(panels[0].right, panels[1].right);
        EXPECT_LT(panels[0].bottom, panels[1].top) << "gain above phase";
        for (std::size_t i = 0; i < 2; ++i) {
            const Frame& f = panels[i];
            const std::vector<Point>& p = found[i].points;
            ASSERT_EQ(p.size(), d.frequencies.size());
            EXPECT_EQ(found[i].pieces, 1);
            EXPECT_NEAR(p.front().x, f.left, 0.5);
            EXPECT_NEAR(p.back().x, f.right, 0.5);
            const double margin = (f.bottom - f.top) / 25;
            for (const Point& at : p) {
                EXPECT_GT(at.y, f.top + margin) << "trace " << i << " at x " << at.x;
                EXPECT_LT(at.y, f.bottom - margin) << "trace " << i << " at x " << at.x;
            }
        }
        const double degrees = degrees_per_point(d.svg, panels[1]);
        ASSERT_GT(degrees, 0);
        const std::vector<Point>& phase = found[1].points;
        for (std::size_t k = 1; k < phase.size(); ++k)
            EXPECT_LT(std::abs(phase[k].y - phase[k - 1].y) * degrees, 180)
                << "between " << d.frequencies[k - 1] << " and " << d.frequencies[k] << " Hz";
    }
}

// The frequency axis of every example: labels that do not run into each
// other (7 points a character of the 12-point font, 4 between labels) and,
// on a logarithmic axis, one at every power of ten of the sweep; 2 and 5 of
// each decade are labelled only where a decade is wide enough for them.
TEST(Bode, frequency_labels_on_every_decade_apart_and_at_2_and_5_where_they_fit) {
    ASSERT_TRUE(tool_present("gnuplot"));
    struct Twos {
        const char* example;
        std::vector<std::string> labelled;
        std::vector<std::string> unlabelled;
    };
    const std::vector<Twos> twos = {
        {"rlc-bp.scr", {"500", "1k", "2k"}, {"300", "3k"}}, // one decade, 300 Hz to 3 kHz
        {"xfmrload.scr", {"10", "20", "50", "100k"}, {}},   // four decades
        {"ce-amp.scr", {"1", "10M"}, {"2", "5", "2k", "5k", "5M"}}, // seven decades
    };
    for (const auto& file : example_files()) {
        const std::string example = file.filename().string();
        SCOPED_TRACE(example);
        const Drawn d = drawn(example);
        const std::vector<Frame> panels = frames(d.svg);
        ASSERT_EQ(panels.size(), 2u);
        const std::vector<Label> axis = frequency_labels(d.svg, panels[1]);
        ASSERT_GE(axis.size(), 3u);
        for (std::size_t k = 1; k < axis.size(); ++k)
            EXPECT_GE(axis[k].at.x - axis[k - 1].at.x,
                      7.0 * static_cast<double>(axis[k].text.size() + axis[k - 1].text.size()) / 2 + 4)
                << axis[k - 1].text << " and " << axis[k].text;
        std::vector<std::string> texts;
        for (const Label& l : axis) texts.push_back(l.text);
        const auto labelled = [&](const std::string& text) {
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        if (d.log) {
            const auto [low, high] = std::minmax_element(d.frequencies.begin(), d.frequencies.end());
            for (int e = static_cast<int>(std::ceil(std::log10(*low) - 1e-9));
                 e <= static_cast<int>(std::floor(std::log10(*high) + 1e-9)); ++e)
                EXPECT_TRUE(labelled(decade_label(e))) << decade_label(e);
        }
        for (const Twos& t : twos) {
            if (example != t.example) continue;
            for (const std::string& text : t.labelled) EXPECT_TRUE(labelled(text)) << text;
            for (const std::string& text : t.unlabelled) EXPECT_FALSE(labelled(text)) << text;
        }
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
    const auto found = traces(r.file("gap.svg"));
    const std::size_t rows = lines.size() - 2;
    EXPECT_EQ(point_counts(found), (std::vector<std::size_t>{rows, rows}));
    for (const Trace& t : found) EXPECT_EQ(t.pieces, 2);
}

TEST(Bode, png_by_the_name_and_refusals_without_a_picture) {
    ASSERT_TRUE(tool_present("gnuplot"));
    const auto r = printfile_of("rc-lp.scr");
    const auto& folder = r.folder->path();
    ASSERT_EQ(run_bode(folder, "result.plt bode.png").status, 0);
    EXPECT_EQ(r.file("bode.png").substr(0, 4), "\x89PNG");

    const std::string empty_table = "   FREQUENCY    GAIN V/V        DB     PHASE       DELAY      PERIOD\r\n";
    std::ofstream(folder / "empty.plt", std::ios::binary) << empty_table;
    std::ofstream(folder / "zero.plt", std::ios::binary)
        << empty_table << crlf({" 1.0000000E+02   0.0000000E+00", " 1.0000000E+03   0.0000000E+00"});
    // The start of a plotfile: the chart, not the table.
    std::ofstream(folder / "chart.prn", std::ios::binary)
        << crlf({"                                      GAIN",
                 "           -50.00      -40.00      -30.00      -20.00      -10.00        0.00"});
    // Each refusal is one line that names the program as it is installed.
    struct Refusal {
        const char* arguments;
        int status;
        const char* line;
    };
    const std::string usage = "usage: zest-bode PRINTFILE PICTURE.svg|PICTURE.png [log|lin]\n";
    for (const Refusal c :
         {Refusal{"", 2, usage.c_str()}, Refusal{"result.plt", 2, usage.c_str()},
          Refusal{"result.plt bode.svg sideways", 2, usage.c_str()},
          Refusal{"result.plt bode.svg log extra", 2, usage.c_str()},
          Refusal{"result.plt bode.pdf", 2,
                  "zest-bode: the picture's name must end in .svg or .png: bode.pdf\n"},
          Refusal{"missing.plt bode.svg", 1, "zest-bode: missing.plt: file not found\n"},
          Refusal{"empty.plt bode.svg", 1, "zest-bode: no rows in empty.plt\n"},
          Refusal{"zero.plt bode.svg", 1, "zest-bode: no row of zero.plt has a gain above zero\n"},
          Refusal{". bode.svg", 1, "zest-bode: . is a folder, not a printfile\n"},
          Refusal{"chart.prn bode.svg", 1,
                  "zest-bode: chart.prn is not a printfile: it does not begin with the "
                  "heading of the print table\n"}}) {
        SCOPED_TRACE(c.arguments);
        const CommandResult run = run_bode(folder, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output, c.line);
        EXPECT_FALSE(r.has_file("bode.svg"));
    }
}

// Without gnuplot on the PATH: one line that says what to install.
TEST(Bode, without_gnuplot_says_how_to_install_it) {
    const auto r = printfile_of("rc-lp.scr");
    const CommandResult run =
        run_command("cd " + shell_quoted(r.folder->path().string()) + " && PATH=/nonexistent " +
                    shell_quoted(bode) + " result.plt bode.svg 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "zest-bode needs gnuplot: apt-get install gnuplot-nox\n");
    EXPECT_FALSE(r.has_file("bode.svg"));
}

} // namespace
} // namespace zest::testing
