// The external dump: the printfile and plotfile prompts, the overwrite
// question, what the files hold, and files that cannot be created or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

// Typed input for 1000 ohms from node 1 to node 2 and 1 uF from node 2 to node 0. The corner is at
// 1 / (2 pi R C), about 159 Hz, so 100 Hz still passes with a gain of 0.847.
const std::string rc = "R\n1 2 1000\nC\n2 0 1e-6\n";
// M opens the list of settings to change and none ends it. The word ext stands alone, without a
// value, and turns the file dump on.
const std::string to_table_with_dump = "M\ndisp\nprn\next\nnone\n";
// The display is left as it is, so the dump holds the chart instead of the table.
const std::string with_dump = "M\next\nnone\n";
// The default name follows directly after this text. In these tests it starts as ckt.prn for the
// plotfile and as ckt.plt for the printfile.
const std::string plot_prompt = "enter plotfile name as XXXXXX.XXX  default = ";
const std::string print_prompt = "enter printfile name as XXXXXX.XXX  default = ";
const std::string answer_here = "                     >> ";

// The RC low-pass from 100 Hz to 100 kHz at 3 points per decade, worked out
// apart from the program from |H| = 1 / |1 + j w R C|.
const std::vector<std::string> rc_rows = {
    " 1.0000000E+02   8.4673302E-01  -1.4E+00  -3.2E+01  -8.928E-04   1.000E-02",
    " 2.1544347E+02   5.9418369E-01  -4.5E+00  -5.4E+01  -6.904E-04   4.642E-03",
    " 4.6415888E+02   3.2435123E-01  -9.8E+00  -7.1E+01  -4.253E-04   2.154E-03",
    " 1.0000000E+03   1.5717673E-01  -1.6E+01  -8.1E+01  -2.249E-04   1.000E-03",
    " 2.1544347E+03   7.3672430E-02  -2.3E+01  -8.6E+01  -1.106E-04   4.642E-04",
    " 4.6415888E+03   3.4268754E-02  -2.9E+01  -8.8E+01  -5.269E-05   2.154E-04",
    " 1.0000000E+04   1.5913479E-02  -3.6E+01  -8.9E+01  -2.475E-05   1.000E-04",
    " 2.1544347E+04   7.3871165E-03  -4.3E+01  -9.0E+01  -1.155E-05   4.642E-05",
    " 4.6415888E+04   3.4288691E-03  -4.9E+01  -9.0E+01  -5.374E-06   2.154E-05",
    " 1.0000000E+05   1.5915474E-03  -5.6E+01  -9.0E+01  -2.497E-06   1.000E-05",
};
const std::string screen_heading =
    "       FREQUENCY        GAIN V/V        DB     PHASE       DELAY      PERIOD";
const std::string file_heading =
    "   FREQUENCY    GAIN V/V        DB     PHASE       DELAY      PERIOD";

// The screen lines from the one after `first` up to the menu that follows.
std::vector<std::string> lines_after(const std::string& screen, const std::string& first) {
    const auto at = screen.find(first + "\n");
    // An empty result cannot equal the expected rows, so a missing first line fails the
    // comparison.
    if (at == std::string::npos) return {};
    const auto from = at + first.size() + 1;
    const auto end = screen.find("ENTER ELEMENT TYPE", from);
    // If no menu follows, end is npos and the count is larger than the text, so substr takes
    // everything to the end.
    return screen_lines(screen.substr(from, end - from));
}

TEST(ResultFiles, table_to_screen_and_printfile) {
    // After the setup N starts the analysis, the empty line accepts the default file name and P
    // stops the program.
    const auto r = run_session(rc + to_table_with_dump + "N\n\nP\n");
    EXPECT_NE(r.screen.find(" ENTER >> ANALYZE \n" + print_prompt + "ckt.plt\n" + answer_here +
                            screen_heading + "\n"),
              std::string::npos);
    EXPECT_EQ(lines_after(r.screen, screen_heading), rc_rows);
    std::vector<std::string> file{file_heading};
    file.insert(file.end(), rc_rows.begin(), rc_rows.end());
    const std::string text = r.file("ckt.plt");
    EXPECT_EQ(file_lines(text), file);
    // One heading and ten rows. Equal counts of CR LF and LF show that no line ends in a bare
    // newline.
    EXPECT_EQ(count_of(text, "\r\n"), 11u);
    EXPECT_EQ(count_of(text, "\n"), 11u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_FALSE(r.has_file("ckt.prn"));
}

TEST(ResultFiles, chart_to_screen_and_plotfile) {
    const auto r = run_session(rc + with_dump + "N\n\nP\n");
    EXPECT_NE(r.screen.find(" ENTER >> ANALYZE \n" + plot_prompt + "ckt.prn\n" + answer_here),
              std::string::npos);
    const std::string text = r.file("ckt.prn");
    const auto written = file_lines(text);
    // Seven heading lines and ten rows, one for each frequency from 100 Hz to 100 kHz.
    ASSERT_EQ(written.size(), 7u + 10u);
    EXPECT_EQ(written[0], std::string(38, ' ') + "GAIN");
    EXPECT_EQ(written[16].substr(0, 13), " 100.000 khz ");
    EXPECT_EQ(count_of(text, "\r\n"), 17u);
    EXPECT_EQ(count_of(text, "\n"), 17u);
    // The screen holds the same seven heading lines and rows.
    const auto at = r.screen.find(answer_here);
    ASSERT_NE(at, std::string::npos);
    auto screen = screen_lines(r.screen.substr(at + answer_here.size()));
    // Cuts off the menu that follows the chart, since only the first 17 lines have a counterpart
    // in the file.
    screen.resize(17);
    EXPECT_EQ(screen, written);
    EXPECT_FALSE(r.has_file("ckt.plt"));
}

TEST(ResultFiles, no_dump_no_prompt_and_no_file) {
    // Two analyses, one with the chart and one with the table. No line is supplied for a file
    // name, so an unexpected prompt would swallow the next command.
    const auto r = run_session(rc + "N\nM\ndisp\nprn\nnone\nN\nP\n");
    EXPECT_EQ(r.screen.find("name as XXXXXX.XXX"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(r.folder->path()));
}

TEST(ResultFiles, overwrite_question_on_the_second_analysis) {
    struct Case {
        const char* answer;
        bool accepted;
    };
    // Only the first character decides: yes counts as y, while a leading blank or an empty answer
    // refuses.
    const Case cases[] = {{"y", true},  {"Y", true}, {"yes", true}, {"n", false},
                          {"N", false}, {"", false}, {" y", false}, {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        // The first analysis creates ckt.prn; the second finds it. A refused
        // overwrite asks for the name again and then takes "again.prn".
        const std::string rest = c.accepted ? "" : "again.prn\n";
        const auto r = run_session(rc + with_dump + "N\n\nN\n\n" + c.answer + "\n" + rest + "P\n");
        EXPECT_EQ(r.status, 0);
        // Searching from the end leaves only the second analysis, so the prompt of the first
        // cannot satisfy the checks.
        const std::string second = r.screen.substr(r.screen.rfind("ANALYZE \n"));
        const std::string asked = "ckt.prn already exists, overwrite it?  Y/N >>";
        if (c.accepted) {
            EXPECT_NE(second.find(plot_prompt + "ckt.prn\n" + answer_here + asked +
                                  std::string(38, ' ') + "GAIN\n"),
                      std::string::npos);
            EXPECT_FALSE(r.has_file("again.prn"));
        } else {
            EXPECT_NE(second.find(plot_prompt + "ckt.prn\n" + answer_here + asked + plot_prompt +
                                  "ckt.prn\n" + answer_here + std::string(38, ' ') + "GAIN\n"),
                      std::string::npos);
            EXPECT_EQ(file_lines(r.file("again.prn")).size(), 17u);
            // The name typed after a refusal stays in the settings as the next default.
            EXPECT_EQ(r.state->settings.plotfile_name, "again.prn");
        }
        // 17 lines in either case: an accepted overwrite replaces the old chart, as appending
        // would give 34, and a refused one leaves it whole.
        EXPECT_EQ(file_lines(r.file("ckt.prn")).size(), 17u);
    }
}

TEST(ResultFiles, an_existing_file_is_kept_without_a_yes) {
    const auto r =
        run_session(rc + with_dump + "N\nold.prn\nn\nnew.prn\nP\n", {{"old.prn", "keep me"}});
    EXPECT_EQ(r.file("old.prn"), "keep me");
    // The refused name is already the default when the prompt comes back.
    EXPECT_NE(r.screen.find(plot_prompt + "old.prn\n"), std::string::npos);
    EXPECT_EQ(file_lines(r.file("new.prn")).size(), 17u);
}

// The first name has 16 characters and is refused without becoming the default. The second has
// exactly 12 once its blanks are removed and is taken. Then a table and another chart follow, to
// show that the two names are kept apart.
TEST(ResultFiles, a_longer_name_is_asked_again_and_each_display_has_its_own) {
    const auto r = run_session(rc + with_dump + "N\nabcdefghijkl.txt\n abcdefghijkl \n" +
                               "M\ndisp\nprn\nnone\n" +
                               "N\ntable.txt\nM\ndisp\nplt\nnone\nN\n\ny\nP\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find(answer_here + "file name longer than 12 characters\a\a\n" + plot_prompt +
                            "ckt.prn\n"),
              std::string::npos);
    EXPECT_FALSE(r.has_file("abcdefghijkl.txt"));
    EXPECT_EQ(file_lines(r.file("abcdefghijkl")).size(), 17u);
    EXPECT_EQ(file_lines(r.file("table.txt")).size(), 11u);
    EXPECT_EQ(file_lines(r.file("table.txt"))[0], file_heading);
    // The third analysis offers the plotfile name used last.
    EXPECT_NE(
        r.screen.find(plot_prompt + "abcdefghijkl\n" + answer_here + "abcdefghijkl already exists"),
        std::string::npos);
    // The printfile prompt still offers its own default although the plotfile has been renamed by
    // then.
    EXPECT_NE(r.screen.find(print_prompt + "ckt.plt\n"), std::string::npos);
    EXPECT_EQ(r.state->settings.printfile_name, "table.txt");
    EXPECT_EQ(r.state->settings.plotfile_name, "abcdefghijkl");
}

TEST(ResultFiles, the_answer_is_its_first_20_characters_without_the_blanks_around) {
    struct Case {
        std::string typed;
        const char* name;
    };
    // The cut to 20 comes before the blanks are removed. Ten blanks and 16 letters leave ten
    // letters, a valid name; removing the blanks first would leave 16, over the limit of 12.
    const Case cases[] = {
        {"   t.prn", "t.prn"},
        // Leading blanks count among the 20.
        {std::string(10, ' ') + "abcdefghijklmnop", "abcdefghij"},
        // What stands after the 20th character is dropped.
        {"t.prn" + std::string(15, ' ') + "more", "t.prn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto r = run_session(rc + to_table_with_dump + "N\n" + c.typed + "\nP\n");
        EXPECT_EQ(r.state->settings.printfile_name, c.name);
        EXPECT_EQ(file_lines(r.file(c.name)).size(), 11u);
    }
}

// With fmin 1000 above fmax 10 the sweep has no point to compute, yet the file is created and gets
// its heading: one line for the table, seven for the chart.
TEST(ResultFiles, sweep_without_rows_leaves_only_the_headings) {
    struct Case {
        const char* display;
        const char* file;
        std::size_t lines;
    };
    for (const Case c : {Case{"prn", "ckt.plt", 1}, Case{"plt", "ckt.prn", 7}}) {
        SCOPED_TRACE(c.display);
        const auto r = run_session(rc + "M\ndisp\n" + c.display +
                                   "\next\nfmin\n1000\nfmax\n10\nnone\nN\n\nP\n");
        const auto lines = file_lines(r.file(c.file));
        EXPECT_EQ(lines.size(), c.lines);
        if (c.lines == 1) {
            EXPECT_EQ(lines[0], file_heading);
        }
        // The first two waits belong to the start-up and the last two to the end of the sweep, so
        // an empty sweep still pauses there.
        EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 3000, 100}));
    }
}

TEST(ResultFiles, name_that_cannot_be_created_is_asked_again) {
    struct Case {
        const char* display;
        std::string prompt;
    };
    for (const Case& c : {Case{"plt", plot_prompt}, Case{"prn", print_prompt}}) {
        SCOPED_TRACE(c.display);
        // The name no/dir/x.tx has 11 characters, so it passes the length check and fails only
        // when the file is created in a folder that does not exist. It then comes back as the
        // default.
        const auto r =
            run_session(rc + "M\ndisp\n" + c.display + "\next\nnone\nN\nno/dir/x.tx\nok.txt\nP\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.screen.find(answer_here + "cannot create no/dir/x.tx\n" + c.prompt +
                                "no/dir/x.tx\n" + answer_here),
                  std::string::npos);
        EXPECT_FALSE(file_lines(r.file("ok.txt")).empty());
    }
}

TEST(ResultFiles, full_disk_ends_the_copy_and_the_sweep_goes_on_on_the_screen) {
    // Declared outside the block so that the result outlives the limit, which is lifted before the
    // checks run.
    SessionResult r;
    {
        // A disk on which not even the heading fits.
        const FileSizeLimit limit(10);
        // The second analysis finds the file left by the first, hence the y after the repeated
        // name.
        r = run_session(rc + to_table_with_dump + "N\nfull.tbl\nN\nfull.tbl\ny\nP\n");
    }
    EXPECT_EQ(r.status, 0);
    // The heading could not be written; every row still reaches the screen.
    EXPECT_NE(r.screen.find(screen_heading + "\ncannot write full.tbl\n" + rc_rows[0] + "\n"),
              std::string::npos);
    EXPECT_EQ(lines_after(r.screen, "cannot write full.tbl"), rc_rows);
    // The circuit is kept, and the next analysis asks again and tries again.
    EXPECT_EQ(r.state->circuit.gmat[1][2], -1e-3);
    // Once per analysis: after the failed heading the rows no longer try the file, or the message
    // would repeat for them.
    EXPECT_EQ(count_of(r.screen, "cannot write full.tbl\n"), 2u);
    EXPECT_NE(r.screen.find("full.tbl already exists, overwrite it?"), std::string::npos);
}

} // namespace
} // namespace zest::testing
