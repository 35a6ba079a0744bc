/*
 * Checks the gain and phase table at two levels: headings and rows as returned strings, then the
 * same text as it reaches the screen and the printfile. The string tests need only plain values,
 * while the writing tests go through the session state in b.z, whose printfile is either left
 * closed or opened first. Expected text is spelled out in full, so one blank more or less in a
 * column fails.
 */
#include "output/print_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "session/zest.h"
#include "support/session.h"
#include "support/string_screen_state.h"
#include "support/text.h"

namespace {

using zest::testing::read_file;
using zest::testing::StringScreenState;
using zest::testing::TempFolder;

TEST(PrintTable, headings_for_screen_and_printfile) {
    const std::string screen = zest::print_heading(false);
    const std::string file = zest::print_heading(true);
    EXPECT_EQ(screen,
              "       FREQUENCY        GAIN V/V        DB     PHASE       DELAY      PERIOD");
    EXPECT_EQ(file, "   FREQUENCY    GAIN V/V        DB     PHASE       DELAY      PERIOD");
    // The screen heading is 8 wider: four more blanks before FREQUENCY and four more before GAIN.
    EXPECT_EQ(screen.size(), 76U);
    EXPECT_EQ(file.size(), 68U);
}

TEST(PrintTable, rows) {
    struct Case {
        zest::Real gain, phase, freq;
        const char* row;
    };
    // The delay is phase / (360 * freq) and the period 1 / freq: -45 degrees at 1000 Hz gives -45
    // / 360000 = -1.250E-04 s and 1.000E-03 s.
    const Case cases[] = {
        {0.5, -45, 1000,
         " 1.0000000E+03   5.0000000E-01  -6.0E+00  -4.5E+01  -1.250E-04   1.000E-03"},
        {1, 0, 100, " 1.0000000E+02   1.0000000E+00   0.0E+00   0.0E+00   0.000E+00   1.000E-02"},
        // A leading phase gives a positive delay.
        {2, 90, 1000, " 1.0000000E+03   2.0000000E+00   6.0E+00   9.0E+01   2.500E-04   1.000E-03"},
        // No logarithm of a zero gain: the row stops after the gain field.
        {0, -30, 100, " 1.0000000E+02   0.0000000E+00  "},
        // Negative zero phase prints with a blank sign, delay too.
        {1, -0.0, 100,
         " 1.0000000E+02   1.0000000E+00   0.0E+00   0.0E+00   0.000E+00   1.000E-02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(zest::print_row(c.gain, c.phase, c.freq), c.row);
    }
    // Field widths 14 + 16 + 10 + 10 + 12 + 12 make 74, two short of the screen heading.
    EXPECT_EQ(zest::print_row(0.5, -45, 1000).size(), 74U);
}

// The shortened row must still end its line, or the next row would run on behind its two trailing
// blanks.
TEST(PrintTable, zero_gain_row_is_followed_by_a_row_on_its_own_line) {
    StringScreenState b;
    zest::print_line(b.z, 0, 0, 100);
    zest::print_line(b.z, 1, 0, 100);
    EXPECT_EQ(b.screen.str(),
              " 1.0000000E+02   0.0000000E+00  \n"
              " 1.0000000E+02   1.0000000E+00   0.0E+00   0.0E+00   0.000E+00   1.000E-02\n");
}

TEST(PrintTable, screen_only_while_printfile_is_closed) {
    StringScreenState b;
    const TempFolder folder;
    // Points the session at the empty folder, so that a file created there by mistake would show
    // up in the last check.
    b.io.folder = folder.path();
    zest::print_header(b.z);
    zest::print_line(b.z, 0.5, -45, 1000);
    EXPECT_EQ(b.screen.str(),
              "       FREQUENCY        GAIN V/V        DB     PHASE       DELAY      PERIOD\n"
              " 1.0000000E+03   5.0000000E-01  -6.0E+00  -4.5E+01  -1.250E-04   1.000E-03\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(PrintTable, open_printfile_gets_its_own_heading_and_the_same_rows) {
    StringScreenState b;
    const TempFolder folder;
    ASSERT_TRUE(b.z.printfile.create(folder.path(), "table.prn"));
    zest::print_header(b.z);
    zest::print_line(b.z, 0.5, -45, 1000);
    zest::print_line(b.z, 0, 0, 100);
    // Closed before the file is read back below, so that all rows have been written out.
    EXPECT_TRUE(b.z.printfile.close());

    EXPECT_EQ(b.screen.str(),
              "       FREQUENCY        GAIN V/V        DB     PHASE       DELAY      PERIOD\n"
              " 1.0000000E+03   5.0000000E-01  -6.0E+00  -4.5E+01  -1.250E-04   1.000E-03\n"
              " 1.0000000E+02   0.0000000E+00  \n");
    // Lines end in CR LF here but in a bare LF on the screen; only the heading differs otherwise.
    EXPECT_EQ(read_file(folder.path() / "table.prn"),
              "   FREQUENCY    GAIN V/V        DB     PHASE       DELAY      PERIOD\r\n"
              " 1.0000000E+03   5.0000000E-01  -6.0E+00  -4.5E+01  -1.250E-04   1.000E-03\r\n"
              " 1.0000000E+02   0.0000000E+00  \r\n");
}

} // namespace
