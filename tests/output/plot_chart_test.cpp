/*
 * Checks the text chart of gain and phase against frequency: the seven heading lines, the single
 * rows and their output to screen and plotfile. Expected rows are built in two ways, as literal
 * text at the default width and otherwise by putting marks into the dot or grid strip of the same
 * Settings. The helpers therefore make a Settings whose strips fit its width before a row is
 * drawn. The last tests go through a whole screen state, where the heading has to be written
 * before the rows and the plotfile closed before it is read back.
 */
#include "output/plot_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "output/decibels.h"
#include "session/settings.h"
#include "session/zest.h"
#include "support/session.h"
#include "support/string_screen_state.h"
#include "support/text.h"

namespace {

using zest::Real;

using zest::testing::read_file;
using zest::testing::StringScreenState;
using zest::testing::TempFolder;

// The default width gives plotwidth 60 and tick 6, so a strip has 61 characters: the bar at
// position 1 and a '+' at 7, 13, 19 and so on up to 61.
zest::Settings default_settings() {
    zest::Settings s;
    zest::make_templates(s);
    return s;
}

// The plotwidth moves in steps of 20, not with each column: width 34 gives 0 and 35 gives 20,
// width 154 gives 120 and 155 gives 140. Cases on both sides of such a step are in the tables
// below.
zest::Settings with_width(std::int16_t width) {
    zest::Settings s = default_settings();
    zest::apply_width(s, width);
    return s;
}

// The gain in V/V whose dB value is db.
Real gain_for_db(Real db) {
    // A voltage ratio: one neper is 20 / ln 10, about 8.686 dB, so -6.02 dB gives exp(-0.693),
    // about 0.5.
    return std::exp(db / zest::decibels_per_neper);
}

// A template strip with the given (1-based position, mark) pairs put in.
std::string marked(std::string strip, std::vector<std::pair<int, char>> marks) {
    // Marks go in from first to last, so a later one replaces an earlier one at the same position;
    // callers list the phase mark last, as the row draws it. at() throws for a position outside
    // the strip, so a wrong expectation cannot write past its end.
    for (const auto& [pos, mark] : marks) strip.at(static_cast<std::size_t>(pos - 1)) = mark;
    return strip;
}

// The gap between gain labels at tick 6: labels of one line are two ticks apart and 7 characters
// wide, 12 - 7 = 5.
const std::string blanks5(5, ' ');

TEST(PlotChart, default_heading) {
    const auto h = zest::plot_heading(default_settings());
    const std::string rule = std::string(13, ' ') + "|" + std::string(60, '_');
    EXPECT_EQ(h[0], std::string(38, ' ') + "GAIN");
    // The units digit of a label stands over its grid mark: the fourth character after 10 blanks
    // is column 14, where the bar of the rule and of the rows is.
    EXPECT_EQ(h[1], std::string(10, ' ') + " -50.00" + blanks5 + " -40.00" + blanks5 + " -30.00" +
                        blanks5 + " -20.00" + blanks5 + " -10.00" + blanks5 + "   0.00" + blanks5);
    // The odd tenths of the scale get a line of their own, one tick further right (10 + 6 = 16
    // blanks), since labels 7 wide would not fit at every tick of 6.
    EXPECT_EQ(h[2], std::string(16, ' ') + " -45.00" + blanks5 + " -35.00" + blanks5 + " -25.00" +
                        blanks5 + " -15.00" + blanks5 + "  -5.00" + blanks5);
    EXPECT_EQ(h[3], rule);
    EXPECT_EQ(h[4], std::string(38, ' ') + "PHASE");
    EXPECT_EQ(h[5], std::string(10, ' ') +
                        " -200  -160  -120   -80   -40     0    40    80   120   160   200 ");
    EXPECT_EQ(h[6], rule);
}

TEST(PlotChart, heading_labels_start_at_their_grid_marks) {
    // Width 100: plotwidth 80, tick 8; V/V scale 0 to 1.
    zest::Settings s = with_width(100);
    s.ysca = false;
    s.ymin = 0;
    s.ymax = 1;
    const auto h = zest::plot_heading(s);
    EXPECT_EQ(h[0], std::string(48, ' ') + "GAIN");
    // Tick 8 leaves 2 x 8 - 7 = 9 blanks between labels.
    const std::string gap(9, ' ');
    EXPECT_EQ(h[1], std::string(10, ' ') + "   0.00" + gap + "   0.20" + gap + "   0.40" + gap +
                        "   0.60" + gap + "   0.80" + gap + "   1.00" + gap);
    EXPECT_EQ(h[2], std::string(18, ' ') + "   0.10" + gap + "   0.30" + gap + "   0.50" + gap +
                        "   0.70" + gap + "   0.90" + gap);
    EXPECT_EQ(h[3], std::string(13, ' ') + "|" + std::string(80, '_'));
    EXPECT_EQ(h[4], std::string(48, ' ') + "PHASE");
    // Label k of the phase scale ends at column 15 + k x tick.
    for (int k = 0; k <= 10; ++k)
        EXPECT_NE(h[5][static_cast<std::size_t>(14 + k * 8)], ' ') << "label " << k;
}

TEST(PlotChart, heading_with_narrow_and_negative_plotwidth) {
    // Width 34: plotwidth 0, tick 0; width -30: plotwidth -40, tick -4. Every
    // field that would be narrower than one character keeps one blank, and
    // the rule has no underscores.
    for (std::int16_t width : {std::int16_t(34), std::int16_t(-30)}) {
        SCOPED_TRACE(width);
        const auto h = zest::plot_heading(with_width(width));
        EXPECT_EQ(h[1], std::string(10, ' ') + " -50.00  -40.00  -30.00  -20.00  -10.00    0.00 ");
        EXPECT_EQ(h[3], std::string(13, ' ') + "|");
        // The phase labels do not close up: with tick 0 or -4 they keep the spacing they have at
        // tick 6.
        EXPECT_EQ(h[5], std::string(10, ' ') +
                            " -200  -160  -120   -80   -40     0    40    80   120   160   200 ");
        EXPECT_EQ(h[6], h[3]);
    }
    // With plotwidth -40 the indent of the titles, 8 + plotwidth / 2, would be -12 and drops to
    // none, while the second label line still has 10 + tick = 6 blanks.
    const auto h = zest::plot_heading(with_width(-30));
    EXPECT_EQ(h[0], "GAIN");
    EXPECT_EQ(h[2], std::string(6, ' ') + " -45.00  -35.00  -25.00  -15.00   -5.00 ");
    EXPECT_EQ(h[4], "PHASE");
}

TEST(PlotChart, default_rows_exactly) {
    const zest::Settings s = default_settings();
    EXPECT_EQ(zest::plot_row(s, 1, 0, 100, 1),
              " 100.000  hz |.....+.....+.....+.....+.....P.....+.....+.....+.....+.....G");
    // Gain 0.5 is -6.02 dB: 60 x 43.98 / 50 = 52.8, rounded to 53 steps from the bar, position 54.
    // Phase -45 is 60 x 155 / 400 = 23.25, rounded to 23, position 24.
    EXPECT_EQ(zest::plot_row(s, 0.5, -45, 1000, 5),
              "   1.000 khz |-----+-----+-----+----P+-----+-----+-----+-----+----G+-----+");
}

TEST(PlotChart, every_fifth_row_is_dashed) {
    const zest::Settings s = default_settings();
    for (int line : {1, 4, 6, 9, 11, 24}) {
        // The frequency prefix takes 13 characters, so the strip starts at index 13.
        EXPECT_EQ(zest::plot_row(s, 1, 0, 100, line).substr(13),
                  marked(s.dotline, {{61, 'G'}, {31, 'P'}}))
            << line;
    }
    for (int line : {5, 10, 15, 25, 100}) {
        EXPECT_EQ(zest::plot_row(s, 1, 0, 100, line).substr(13),
                  marked(s.gridline, {{61, 'G'}, {31, 'P'}}))
            << line;
    }
}

// One row to draw and where its marks must land. Positions count from 1 at the bar. The phase mark
// needs no field of its own, as it is 'P' throughout.
struct MarkCase {
    const char* what;
    std::int16_t width;
    bool db;
    // In dB when db is true, in V/V otherwise; gain itself is in V/V in both cases.
    Real ymin, ymax;
    Real gain, phase;
    int gain_pos;
    // 'G' within the scale, 'E' at the nearer end when the gain lies outside it or is undefined.
    char gain_mark;
    int phase_pos;
};

TEST(PlotChart, mark_positions) {
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    const Real inf = std::numeric_limits<Real>::infinity();
    // A position is 1 plus the rounded share of plotwidth, and the range is judged after rounding.
    // At plotwidth 60 a step is 50 / 60 = 0.83 dB, so -50.4 dB is 0.48 steps below the scale and
    // still a 'G', while -50.5 dB is 0.6 steps below and becomes an 'E'. Gain 0 is minus infinity
    // in dB and goes to the left end; an undefined gain goes to the right end.
    const MarkCase cases[] = {
        {"0 dB at the top", 80, true, -50, 0, 1, 0, 61, 'G', 31},
        {"-6.02 dB", 80, true, -50, 0, 0.5, -45, 54, 'G', 24},
        {"+6.02 dB above ymax", 80, true, -50, 0, 2, 0, 61, 'E', 31},
        {"-80 dB below ymin replaces the bar", 80, true, -50, 0, 0.0001, 0, 1, 'E', 31},
        {"phase -180", 80, true, -50, 0, 1, -180, 61, 'G', 4},
        {"phase 180", 80, true, -50, 0, 1, 180, 61, 'G', 58},
        {"just under half a step below ymin", 80, true, -50, 0, gain_for_db(-50.4), 0, 1, 'G', 31},
        {"half a step and more below ymin", 80, true, -50, 0, gain_for_db(-50.5), 0, 1, 'E', 31},
        {"just under half a step above ymax", 80, true, -50, 0, gain_for_db(0.4), 0, 61, 'G', 31},
        {"half a step and more above ymax", 80, true, -50, 0, gain_for_db(0.5), 0, 61, 'E', 31},
        {"gain 0 on the dB scale", 80, true, -50, 0, 0, 0, 1, 'E', 31},
        {"undefined gain", 80, true, -50, 0, nan, 0, 61, 'E', 31},
        {"undefined gain on the V/V scale", 80, false, 0, 1, nan, 0, 61, 'E', 31},
        {"infinite gain", 80, true, -50, 0, inf, 0, 61, 'E', 31},
        {"V/V 0 to 1, gain 600", 80, false, 0, 1, 600, 0, 61, 'E', 31},
        {"V/V 0 to 1, gain 0.5", 80, false, 0, 1, 0.5, 60, 31, 'G', 40},
        {"V/V 0 to 1, gain 0", 80, false, 0, 1, 0, 0, 1, 'G', 31},
        {"width 100", 100, true, -50, 0, gain_for_db(-25), -90, 41, 'G', 23},
        {"plotwidth 120", 154, true, -50, 0, 1, 0, 121, 'G', 61},
        {"plotwidth 140 draws a longer chart", 155, true, -50, 0, 1, 180, 141, 'G', 134},
        {"plotwidth 140, gain above the scale", 155, true, -50, 0, 2, -180, 141, 'E', 8},
        {"plotwidth 20", 35, true, -50, 0, 0.5, -45, 19, 'G', 9},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        zest::Settings s = with_width(c.width);
        s.ysca = c.db;
        s.ymin = c.ymin;
        s.ymax = c.ymax;
        const std::string row = zest::plot_row(s, c.gain, c.phase, 100, 1);
        EXPECT_EQ(row, " 100.000  hz " +
                           marked(s.dotline, {{c.gain_pos, c.gain_mark}, {c.phase_pos, 'P'}}));
        // Marks replace characters and never lengthen the row, even for a gain far off the scale.
        EXPECT_EQ(row.size(), 13 + static_cast<std::size_t>(s.plotwidth) + 1);
    }
}

TEST(PlotChart, phase_mark_covers_gain_mark_on_the_same_position) {
    const zest::Settings s = default_settings();
    // -25 dB is the middle of the scale, position 31, where phase 0 lands too.
    const std::string row = zest::plot_row(s, gain_for_db(-25), 0, 100, 1);
    EXPECT_EQ(row.substr(13), marked(s.dotline, {{31, 'P'}}));
    EXPECT_EQ(row.find('G'), std::string::npos);
}

// With no width to share out, the strip is the bar and ten '+' with nothing between them, dashed
// row or not. Both marks fall on the bar, and the phase mark, drawn last, hides 'G' or 'E'.
TEST(PlotChart, zero_and_negative_plotwidth_put_both_marks_on_position_one) {
    for (std::int16_t width : {std::int16_t(34), std::int16_t(14), std::int16_t(-4),
                               std::int16_t(-30), std::int16_t(-32768)}) {
        SCOPED_TRACE(width);
        const zest::Settings s = with_width(width);
        EXPECT_EQ(zest::plot_row(s, 1, 0, 100, 1), " 100.000  hz P++++++++++");
        EXPECT_EQ(zest::plot_row(s, 2, 180, 100, 5), " 100.000  hz P++++++++++");
        EXPECT_EQ(zest::plot_row(s, 0, -180, 100, 2), " 100.000  hz P++++++++++");
    }
}

TEST(PlotChart, out_of_range_phase_stays_in_the_strip) {
    const zest::Settings s = default_settings();
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    // Phase 1000 is held at the right end, where it covers the gain mark of 0 dB; hence no 'G' is
    // expected.
    EXPECT_EQ(zest::plot_row(s, 1, 1000, 100, 1).substr(13), marked(s.dotline, {{61, 'P'}}));
    EXPECT_EQ(zest::plot_row(s, 1, -1000, 100, 1).substr(13),
              marked(s.dotline, {{61, 'G'}, {1, 'P'}}));
    // An undefined phase draws no mark at all, unlike an undefined gain, which shows as 'E'.
    EXPECT_EQ(zest::plot_row(s, 1, nan, 100, 1).substr(13), marked(s.dotline, {{61, 'G'}}));
}

TEST(PlotChart, frequency_prefix) {
    const zest::Settings s = default_settings();
    struct Case {
        Real freq;
        const char* prefix;
    };
    // The unit is chosen with the rounding to three decimals in mind: 999.9995 would print as
    // 1000.000 hz, so it moves up to 1.000 khz.
    const Case cases[] = {
        {100, " 100.000  hz "},    {1000, "   1.000 khz "},  {12345.6, "  12.346 khz "},
        {0.0025, "   2.500 mil "}, {2.2e9, "   2.200 ghz "}, {999.9995, "   1.000 khz "},
        {3e-6, "   3.000 mic "},   {4.7e6, "   4.700 mhz "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zest::plot_row(s, 1, 0, c.freq, 1).substr(0, 13), c.prefix) << c.freq;
}

TEST(PlotChart, header_and_rows_go_to_the_open_plotfile_as_well) {
    StringScreenState b;
    const TempFolder folder;
    ASSERT_TRUE(b.z.plotfile.create(folder.path(), "chart.plt"));
    zest::plot_header(b.z);
    zest::plot_line(b.z, 1, 0, 100, 1);
    zest::plot_line(b.z, 0.5, -45, 1000, 5);
    // Closed before reading, so that the whole text is in the file and a failed write shows up
    // here.
    EXPECT_TRUE(b.z.plotfile.close());

    std::string screen_text;
    std::string file_lines;
    for (const std::string& line : zest::plot_heading(b.z.settings)) {
        screen_text += line + "\n";
        // The file gets CR LF line ends, the screen a bare newline; the text is otherwise the
        // same.
        file_lines += line + "\r\n";
    }
    const std::string row1 =
        " 100.000  hz |.....+.....+.....+.....+.....P.....+.....+.....+.....+.....G";
    const std::string row5 =
        "   1.000 khz |-----+-----+-----+----P+-----+-----+-----+-----+----G+-----+";
    EXPECT_EQ(b.screen.str(), screen_text + row1 + "\n" + row5 + "\n");
    EXPECT_EQ(read_file(folder.path() / "chart.plt"), file_lines + row1 + "\r\n" + row5 + "\r\n");
}

TEST(PlotChart, closed_plotfile_means_screen_only) {
    StringScreenState b;
    const TempFolder folder;
    // Points the session at the empty folder, so that a file created there by mistake would be
    // found below.
    b.io.folder = folder.path();
    zest::plot_header(b.z);
    zest::plot_line(b.z, 1, 0, 100, 1);
    const std::string text = b.screen.str();
    // Seven heading lines and one row.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
