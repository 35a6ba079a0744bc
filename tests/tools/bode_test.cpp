// tools/bode on the printfile of an example: the picture holds the gain and
// the phase trace, one point per row, and the labels of its axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// A trace: the lines of one plot, which gnuplot writes into a group
// "gnuplot_plot_..." as one path of M and L steps, an M where a piece starts.
// When the plot has a key, its label comes first in the group and the path
// begins with the key's sample line, which is not part of the trace.
struct Trace {
    std::vector<Point> points;
    int pieces = 0;
    std::string key;    // the label in the key; empty without a key
    std::string colour; // the path's stroke, "rgb( 31,  95, 191)"
};

std::vector<Trace> traces(const std::string& svg) {
    std::vector<Trace> found;
    const std::string group = "<g id=\"gnuplot_plot_";
    for (auto at = svg.find(group); at != std::string::npos; at = svg.find(group, at + 1)) {
        const auto d = svg.find(" d='", at);
        const auto end = svg.find('\'', d + 4);
        if (d == std::string::npos || end == std::string::npos) break;
        Trace t;
        const auto text = svg.find("<text>", at);
        std::size_t from = d + 4;
        if (text < d) {
            t.key = svg.substr(text + 6, svg.find("</text>", text) - text - 6);
            from = svg.find('M', svg.find('M', from) + 1); // past the sample line
        }
        const auto stroke = svg.rfind("stroke='", d);
        if (stroke != std::string::npos && stroke > at)
            t.colour = svg.substr(stroke + 8, svg.find('\'', stroke + 8) - stroke - 8);
        t.points = path_points(svg, from, end);
        t.pieces = static_cast<int>(std::count(svg.begin() + static_cast<long>(from),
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

// The degrees at height y of the lower panel, from the highest and lowest
// labels of its vertical axis; a label's middle stands 3.9 points (a third
// of the font's 12) below its tic.
double degrees_at(const std::string& svg, const Frame& lower, double y) {
    std::vector<Label> axis;
    for (const Label& l : labels(svg))
        if (l.at.x < lower.left && l.at.y > lower.top && l.at.y < lower.bottom + 10 &&
            l.text.find_first_not_of("-0123456789") == std::string::npos)
            axis.push_back(l);
    if (axis.size() < 2) return NAN;
    const double d0 = std::stod(axis.front().text);
    const double d1 = std::stod(axis.back().text);
    const double y0 = axis.front().at.y - 3.9;
    const double y1 = axis.back().at.y - 3.9;
    return d0 + (y - y0) * (d1 - d0) / (y1 - y0);
}

// The SVG's own title, what a browser shows for it.
std::string svg_title(const std::string& svg) {
    const auto at = svg.find("<title>");
    if (at == std::string::npos) return {};
    return svg.substr(at + 7, svg.find("</title>", at) - at - 7);
}

// A printfile of the rows given, frequency, gain and phase: its delay column
// (which zest-bode draws the phase from) the phase over 360 times the
// frequency.
struct Row {
    double f;
    double gain;
    double phase;
};
std::string printfile(const std::vector<Row>& rows) {
    std::string text = "   FREQUENCY    GAIN V/V        DB     PHASE       DELAY      PERIOD\r\n";
    char line[160];
    for (const Row& r : rows) {
        std::snprintf(line, sizeof line, " %.7E   %.7E  %8.1E  %8.1E  %.9E   %.3E\r\n", r.f, r.gain,
                      20 * std::log10(r.gain), r.phase, r.phase / (360 * r.f), 1 / r.f);
        text += line;
    }
    return text;
}

// The phase drawn at each row of a printfile, in degrees.
std::vector<double> phase_drawn(const std::filesystem::path& folder, const std::vector<Row>& rows) {
    std::ofstream(folder / "rows.plt", std::ios::binary) << printfile(rows);
    const CommandResult run = run_bode(folder, "rows.plt rows.svg");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string svg = read_text(folder / "rows.svg");
    const std::vector<Frame> panels = frames(svg);
    const std::vector<Trace> found = traces(svg);
    std::vector<double> degrees;
    if (panels.size() != 2 || found.size() != 2) return degrees;
    for (const Point& p : found[1].points) degrees.push_back(degrees_at(svg, panels[1], p.y));
    return degrees;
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
    // Gains of 0 with every column after them: no gain to draw a dB of.
    std::ofstream(folder / "delays.plt", std::ios::binary)
        << empty_table
        << crlf({" 1.0000000E+02   0.0000000E+00   0.0E+00   0.0E+00   0.000E+00   1.000E-02",
                 " 1.0000000E+03   0.0000000E+00   0.0E+00   0.0E+00   0.000E+00   1.000E-03"});
    // A file with nothing in it: no heading either.
    std::ofstream(folder / "nothing.plt", std::ios::binary);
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
    const std::string usage = "usage: zest-bode [--title TEXT] [--label TEXT] PRINTFILE... "
                              "PICTURE.svg|PICTURE.png [log|lin]\n";
    for (const Refusal c :
         {Refusal{"", 2, usage.c_str()}, Refusal{"result.plt", 2, usage.c_str()},
          Refusal{"result.plt bode.svg sideways", 2,
                  "zest-bode: the picture's name must end in .svg or .png: sideways\n"},
          Refusal{"result.plt bode.svg log extra", 2,
                  "zest-bode: the picture's name must end in .svg or .png: extra\n"},
          Refusal{"result.plt log", 2, usage.c_str()},
          Refusal{"--label x bode.svg", 2, usage.c_str()},
          Refusal{"result.plt --label x bode.svg", 2, usage.c_str()},
          Refusal{"result.plt bode.svg --title", 2, usage.c_str()},
          Refusal{"--colour red result.plt bode.svg", 2, usage.c_str()},
          Refusal{"result.plt missing.plt bode.svg", 1, "zest-bode: missing.plt: file not found\n"},
          Refusal{"result.plt zero.plt bode.svg", 1,
                  "zest-bode: no row of zero.plt has a gain above zero\n"},
          Refusal{"delays.plt bode.svg", 1,
                  "zest-bode: no row of delays.plt has a gain above zero\n"},
          Refusal{"result.plt bode.pdf", 2,
                  "zest-bode: the picture's name must end in .svg or .png: bode.pdf\n"},
          Refusal{"missing.plt bode.svg", 1, "zest-bode: missing.plt: file not found\n"},
          Refusal{"empty.plt bode.svg", 1, "zest-bode: no rows in empty.plt\n"},
          Refusal{"zero.plt bode.svg", 1, "zest-bode: no row of zero.plt has a gain above zero\n"},
          Refusal{". bode.svg", 1, "zest-bode: . is a folder, not a printfile\n"},
          Refusal{"chart.prn bode.svg", 1,
                  "zest-bode: chart.prn is not a printfile: it does not begin with the "
                  "heading of the print table\n"},
          Refusal{"result.plt nothing.plt bode.svg", 1,
                  "zest-bode: nothing.plt is not a printfile: it does not begin with the "
                  "heading of the print table\n"}}) {
        SCOPED_TRACE(c.arguments);
        const CommandResult run = run_bode(folder, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output, c.line);
        EXPECT_FALSE(r.has_file("bode.svg"));
    }
}

// Two printfiles on the same panels: each a trace of its own colour in both,
// named in the key by its file or its label; the picture's title, also the
// SVG's own, names the files or is the one given.
TEST(Bode, printfiles_compared_in_their_colours_with_a_key_and_a_title) {
    ASSERT_TRUE(tool_present("gnuplot"));
    const auto bp = printfile_of("rlc-bp.scr");
    const auto lp = printfile_of("rc-lp.scr");
    const auto& folder = bp.folder->path();
    std::filesystem::copy_file(lp.folder->path() / "result.plt", folder / "lp.plt");
    const std::size_t bp_rows = file_lines(bp.file("result.plt")).size() - 1;
    const std::size_t lp_rows = file_lines(lp.file("result.plt")).size() - 1;

    ASSERT_EQ(run_bode(folder, "result.plt --label 'after & <before>' lp.plt both.svg").status, 0);
    const std::string svg = bp.file("both.svg");
    const std::vector<Trace> found = traces(svg);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(point_counts(found), (std::vector<std::size_t>{bp_rows, lp_rows, bp_rows, lp_rows}));
    for (const Trace& t : found) EXPECT_EQ(t.pieces, 1);
    EXPECT_EQ(found[0].key, "result.plt");
    EXPECT_EQ(found[1].key, "after &amp; &lt;before>");
    EXPECT_EQ(found[2].key, "");
    EXPECT_EQ(found[3].key, "");
    EXPECT_EQ(found[0].colour, found[2].colour);
    EXPECT_EQ(found[1].colour, found[3].colour);
    EXPECT_NE(found[0].colour, found[1].colour);
    EXPECT_EQ(svg_title(svg), "Bode plot of result.plt, lp.plt");
    EXPECT_NE(svg.find("<text>Bode plot of result.plt, lp.plt</text>"), std::string::npos);
    EXPECT_EQ(svg.find("Gnuplot</title>"), std::string::npos);

    ASSERT_EQ(run_bode(folder, "--title 'Band-pass & low-pass' result.plt lp.plt titled.svg").status, 0);
    const std::string titled = bp.file("titled.svg");
    EXPECT_EQ(svg_title(titled), "Band-pass &amp; low-pass");
    EXPECT_NE(titled.find("<text>Band-pass &amp; low-pass</text>"), std::string::npos);
    EXPECT_EQ(traces(titled)[1].key, "lp.plt");

    // One printfile: no key, unless it is given a label.
    ASSERT_EQ(run_bode(folder, "result.plt one.svg").status, 0);
    const std::string one = bp.file("one.svg");
    EXPECT_EQ(svg_title(one), "Bode plot of result.plt");
    for (const Trace& t : traces(one)) EXPECT_EQ(t.key, "");
    ASSERT_EQ(run_bode(folder, "--label 'RLC band-pass' result.plt named.svg").status, 0);
    EXPECT_EQ(traces(bp.file("named.svg"))[0].key, "RLC band-pass");
    // The copy made to set the SVG's title is gone.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".svg."), std::string::npos) << entry.path();
}

// The phase starts where the table's first row has it, and goes on from
// there: a trace that passes -180 is not moved whole turns to centre it
// (today's -120, -200, -260 was drawn from +240).
TEST(Bode, the_phase_is_unwrapped_from_the_first_row) {
    ASSERT_TRUE(tool_present("gnuplot"));
    const TempFolder folder;
    const std::vector<double> drawn = phase_drawn(
        folder.path(), {{100, 1, -120}, {200, 0.9, 160}, {300, 0.8, 100}, {400, 0.7, 60}});
    ASSERT_EQ(drawn.size(), 4u);
    const double expected[] = {-120, -200, -260, -300};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(drawn[k], expected[k], 2) << k;
}

// A null that the circuit floors (a stub at its quarter wave: a gain ten
// thousand times below its neighbours) has a phase of no meaning; it is
// drawn but does not lead the unwrapping of the rows after it, which go on
// from the row before it.
TEST(Bode, a_floored_null_is_drawn_but_kept_out_of_the_unwrapping) {
    ASSERT_TRUE(tool_present("gnuplot"));
    const TempFolder folder;
    const std::vector<double> drawn = phase_drawn(
        folder.path(), {{1, 1, -150}, {2, 1, -170}, {3, 1e-7, 10}, {4, 1, 170}, {5, 1, 150}});
    ASSERT_EQ(drawn.size(), 5u);
    const double expected[] = {-150, -170, 10, -190, -210};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(drawn[k], expected[k], 2) << k;
    // A deep row that is no null (its neighbours are not ten thousand times
    // above it) leads the unwrapping as any row.
    const std::vector<double> deep = phase_drawn(
        folder.path(), {{1, 1, -150}, {2, 1, -170}, {3, 1e-3, 10}, {4, 1, 170}, {5, 1, 150}});
    ASSERT_EQ(deep.size(), 5u);
    EXPECT_NEAR(deep[3], 170, 2);
}

// The command line as the manual page gives it: log or lin as the last word
// sets the axis whatever the sweep; a picture's ending in capitals picks its
// format; the script runs through a link to it, as installed links do.
TEST(Bode, scale_word_capital_endings_and_a_link_to_the_script) {
    ASSERT_TRUE(tool_present("gnuplot"));
    const auto r = printfile_of("rlc-bp.scr"); // a logarithmic sweep, 300 Hz to 3 kHz
    const auto& folder = r.folder->path();
    const auto frequency_texts = [&](const std::string& picture) {
        const std::string svg = r.file(picture);
        const std::vector<Frame> panels = frames(svg);
        std::vector<std::string> texts;
        if (panels.size() == 2)
            for (const Label& l : frequency_labels(svg, panels[1])) texts.push_back(l.text);
        return texts;
    };
    ASSERT_EQ(run_bode(folder, "result.plt auto.svg").status, 0);
    ASSERT_EQ(run_bode(folder, "result.plt lin.svg lin").status, 0);
    ASSERT_EQ(run_bode(folder, "result.plt log.svg log").status, 0);
    EXPECT_EQ(frequency_texts("auto.svg"), frequency_texts("log.svg"));
    const auto linear = frequency_texts("lin.svg");
    ASSERT_GE(linear.size(), 3u);
    for (const std::string& text : linear) EXPECT_NE(text.find('.'), std::string::npos) << text;
    for (const std::string& text : frequency_texts("log.svg"))
        EXPECT_EQ(text.find('.'), std::string::npos) << text;

    ASSERT_EQ(run_bode(folder, "result.plt BODE.SVG").status, 0);
    EXPECT_NE(r.file("BODE.SVG").find("<svg"), std::string::npos);
    EXPECT_EQ(svg_title(r.file("BODE.SVG")), "Bode plot of result.plt");
    ASSERT_EQ(run_bode(folder, "result.plt BODE.PNG").status, 0);
    EXPECT_EQ(r.file("BODE.PNG").substr(0, 4), "\x89PNG");

    std::filesystem::create_directory(folder / "bin");
    std::filesystem::create_symlink(bode, folder / "bin" / "zest-bode");
    const CommandResult linked = run_command("cd " + shell_quoted(folder.string()) +
                                             " && bin/zest-bode result.plt linked.svg 2>&1");
    EXPECT_EQ(linked.status, 0) << linked.output;
    EXPECT_EQ(r.file("linked.svg"), r.file("auto.svg"));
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
