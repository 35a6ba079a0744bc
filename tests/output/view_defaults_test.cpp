/*
 * Checks the screen that lists the current output settings and names the word to type for changing
 * each. view_defaults_lines turns Settings into lines, and view_defaults writes them to the
 * screen, clearing a terminal first. Drawing also has an effect on the session: it sets fdel, the
 * frequency step, from fstp and the kind of scale. Most tests therefore look at the lines alone,
 * while the first two and the last draw through a session state.
 */
#include "output/view_defaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "session/settings.h"
#include "session/zest.h"
#include "support/string_screen_state.h"

namespace {

using zest::Real;

using zest::testing::StringScreenState;

// The text for untouched Settings. The blank lines count towards the line indexes used below: the
// node lines are 4 and 5, the frequency limits 7 and the frequency scale 8.
const char* const start_screen = "THESE ARE THE CURRENT DEFAULT VALUES FOR THE OUTPUT\n"
                                 "TO CHANGE ANY VALUE, ENTER THE HIGHLIGHTED PORTION\n"
                                 "\n"
                                 "\n"
                                 "IN node     =  1   OUT node =    1\n"
                                 "common node =  0   highnode =    1\n"
                                 "\n"
                                 "FMIN   =  1.0E+02 FMAX =  1.0E+05\n"
                                 "FSCAle is log with FSTP = 3.0E+00 steps per decade\n"
                                 "DISPlay type is plotfil   YSCAle is log YMAX =  0.0E+00 DB  "
                                 "YMIN = -5.0E+01 DB\n"
                                 "WIDth =    80\n"
                                 "EXTernal file dump is disabled  logfile generation is disabled\n";

// The lines from the frequency scale line to the end.
std::vector<std::string> tail(const zest::Settings& s) {
    const auto lines = zest::view_defaults_lines(s);
    // Skips the heading, node and frequency limit lines, which do not depend on the settings
    // changed in the tests that use this.
    return {lines.begin() + static_cast<long>(zest::view_scale_line), lines.end()};
}

TEST(ViewDefaults, start_screen_exactly) {
    StringScreenState b;
    zest::view_defaults(b.z);
    EXPECT_EQ(b.screen.str(), start_screen);
}

TEST(ViewDefaults, clears_a_terminal_first) {
    StringScreenState b;
    b.io.screen_is_terminal = true;
    zest::view_defaults(b.z);
    // ESC [2J clears the terminal and ESC [H moves the cursor to the top left. Output that is not
    // a terminal must not contain these codes, as the test before shows.
    EXPECT_EQ(b.screen.str(), std::string("\x1b[2J\x1b[H") + start_screen);
}

TEST(ViewDefaults, scale_line_index_points_at_the_frequency_scale) {
    const auto lines = zest::view_defaults_lines(zest::Settings{});
    // rfind with position 0 can match only at the start of the line, so this is a test for a
    // prefix.
    EXPECT_EQ(lines.at(zest::view_scale_line).rfind("FSCAle ", 0), 0U);
}

TEST(ViewDefaults, print_display_lin_scale_ext_and_logging_on) {
    zest::Settings s;
    // With disp false the table is shown, so the gain scale and the width, which matter only to
    // the chart, are left out.
    s.disp = false;
    s.fsca = false;
    s.fstp = 10;
    // With the dump on, the file name ends its line and the logfile text moves to a line of its
    // own, keeping its two leading blanks. With the dump off both share one line.
    s.ext = true;
    s.logging = true;
    s.logfile_name = "ckt.scr";
    EXPECT_EQ(tail(s), (std::vector<std::string>{"FSCAle is lin with FSTP =  1.0E+01 Hz",
                                                 "DISPlay type is printfil ",
                                                 "EXTernal file dump is enabledckt.plt",
                                                 "  logfile generation is enabled to ckt.scr"}));
}

TEST(ViewDefaults, plot_display_vv_scale_ext_on) {
    zest::Settings s;
    // The linear scale changes the units from DB to V/V, and there is one blank less before YSCAle
    // than on the dB scale.
    s.ysca = false;
    s.ymax = 10;
    s.ymin = 0;
    s.ext = true;
    EXPECT_EQ(tail(s),
              (std::vector<std::string>{
                  "FSCAle is log with FSTP = 3.0E+00 steps per decade",
                  "DISPlay type is plotfil  YSCAle is lin YMAX =  1.0E+01 V/V  YMIN =  0.0E+00 V/V",
                  "WIDth =    80", "EXTernal file dump is enabledckt.prn",
                  "  logfile generation is disabled"}));
}

TEST(ViewDefaults, further_screens) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(zest::Settings&);
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {"print display with the dB scale has no gain scale and no width",
         [](zest::Settings& s) { s.disp = false; },
         {"FSCAle is log with FSTP = 3.0E+00 steps per decade", "DISPlay type is printfil ",
          "EXTernal file dump is disabled  logfile generation is disabled"}},
        {"logging on with the dump off shares one line",
         [](zest::Settings& s) {
             s.logging = true;
             s.logfile_name = "zest.log";
         },
         {"FSCAle is log with FSTP = 3.0E+00 steps per decade",
          "DISPlay type is plotfil   YSCAle is log YMAX =  0.0E+00 DB  YMIN = -5.0E+01 DB",
          "WIDth =    80",
          "EXTernal file dump is disabled  logfile generation is enabled to zest.log"}},
        {"names of the printfile and plotfile follow the display",
         [](zest::Settings& s) {
             s.ext = true;
             s.plotfile_name = "bandpass.txt";
             // Set to a different name so that the test would notice if the chart display showed
             // the printfile name.
             s.printfile_name = "other.txt";
             // Assigned directly, without apply_width: the screen shows only the number, so
             // plotwidth and the strips may stay as they were.
             s.width = 132;
             s.ymax = 20;
             s.ymin = -0.00123;
         },
         {"FSCAle is log with FSTP = 3.0E+00 steps per decade",
          "DISPlay type is plotfil   YSCAle is log YMAX =  2.0E+01 DB  YMIN = -1.2E-03 DB",
          "WIDth =   132", "EXTernal file dump is enabledbandpass.txt",
          "  logfile generation is disabled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zest::Settings s;
        c.change(s);
        // The call is to the function above; c.tail is the list of expected lines.
        EXPECT_EQ(tail(s), c.tail);
    }
}

TEST(ViewDefaults, node_and_frequency_lines) {
    zest::Settings s;
    s.innode = 3;
    s.outnode = 12;
    s.highnode = 20;
    s.fmin = 0.5;
    s.fmax = 2.2e9;
    // Two-digit nodes fill the same field as one-digit ones, so the text after them does not
    // shift.
    const auto lines = zest::view_defaults_lines(s);
    EXPECT_EQ(lines.at(4), "IN node     =  3   OUT node =   12");
    EXPECT_EQ(lines.at(5), "common node =  0   highnode =   20");
    EXPECT_EQ(lines.at(7), "FMIN   =  5.0E-01 FMAX =  2.2E+09");
}

// On a log scale fdel is the factor between neighbouring frequencies, 10 to the power 1 / fstp: 3
// steps per decade give about 2.154. On a linear scale it is fstp itself, in Hz.
TEST(ViewDefaults, drawing_derives_fdel_from_fstp) {
    struct Case {
        bool log;
        Real fstp;
        Real fdel;
    };
    const Case cases[] = {
        {true, 3, std::exp(std::log(Real(10)) * (1 / Real(3)))},
        {true, 10, std::exp(std::log(Real(10)) * (1 / Real(10)))},
        {false, 10, 10},
        {false, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        // A new state for each case, so that an fdel left from the case before cannot pass for a
        // fresh result.
        StringScreenState b;
        b.z.settings.fsca = c.log;
        b.z.settings.fstp = c.fstp;
        zest::view_defaults(b.z);
        EXPECT_DOUBLE_EQ(b.z.settings.fdel, c.fdel) << c.fstp;
    }
    StringScreenState b;
    zest::view_defaults(b.z);
    // The default of 3 steps per decade, checked against the cube root of 10 as a number,
    // independent of the exp and log formula used above.
    EXPECT_NEAR(b.z.settings.fdel, 2.154434690, 1e-9);
}

} // namespace
