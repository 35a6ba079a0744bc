// Input that runs out wherever a read happens: a command file ends its input
// and hands over to the keyboard, dropping what it was reading; a keyboard
// that ends closes every file and ends the program with status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"

namespace zest::testing {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void expect_every_file_closed(const Zest& z) {
    EXPECT_FALSE(z.logfile.is_open());
    EXPECT_FALSE(z.command_file.is_open());
    EXPECT_FALSE(z.printfile.is_open());
    EXPECT_FALSE(z.plotfile.is_open());
    EXPECT_FALSE(z.settings.logging);
    EXPECT_FALSE(z.settings.scripting);
}

TEST(CommandFileEnds, inside_any_read_drops_it_and_the_keyboard_goes_on) {
    struct Case {
        const char* where;
        std::vector<std::string> lines; // the whole command file
        void (*check)(const Zest&);
        // What its replay logs: complete commands only, and a dialogue cut
        // short closed with none.
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"inside a transformer, after six of its seven numbers",
         {"T", "1 2 3 4 1e-3 2"},
         [](const Zest& z) {
             EXPECT_EQ(z.settings.highnode, 1);
             EXPECT_EQ(z.circuit.lmat[1][1], 0.0);
         },
         {}},
        {"inside an op-amp, at the line of its values",
         {"A", "1 0 2 0"},
         [](const Zest& z) {
             EXPECT_EQ(z.settings.highnode, 1);
             EXPECT_EQ(z.circuit.gmat[2][2], 0.0);
         },
         {}},
        {"at a parameter word, after a change that stays",
         {"M", "ymin", "-1.0000000000E+01"},
         [](const Zest& z) { EXPECT_EQ(z.settings.ymin, -10); },
         {"M", "ymin", "-1.0000000000E+01", "none"}},
        {"at an integer answer",
         {"M", "wid"},
         [](const Zest& z) {
             EXPECT_EQ(z.settings.width, 80);
             EXPECT_EQ(z.settings.plotwidth, 60);
         },
         {"M", "none"}},
        {"inside a scale question, after a refused answer",
         {"M", "fsca", "x"},
         [](const Zest& z) { EXPECT_TRUE(z.settings.fsca); },
         {"M", "none"}},
        {"inside a display question",
         {"M", "disp"},
         [](const Zest& z) { EXPECT_TRUE(z.settings.disp); },
         {"M", "none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        std::string file;
        for (const auto& line : c.lines) file += line + "\r\n";
        const auto r = run_session("F\nlog.scr\nG\ncut.scr\nV\nP\n", {{"cut.scr", file}});
        EXPECT_EQ(r.status, 0);
        // The next command came from the keyboard, with its menu shown.
        EXPECT_NE(r.screen.find("end of command file\nENTER ELEMENT TYPE"), std::string::npos);
        c.check(*r.state);
        EXPECT_NE(
            r.screen_after("end of command file").find("THESE ARE THE CURRENT DEFAULT VALUES"),
            std::string::npos);
        // Logging went on through the change of source.
        std::vector<std::string> logged;
        logged.insert(logged.end(), c.logged.begin(), c.logged.end());
        logged.insert(logged.end(), {"V", "P"});
        EXPECT_EQ(file_lines(r.file("log.scr")), logged);
    }
}

TEST(KeyboardEnds, at_any_read_closes_every_file_and_ends_with_status_0) {
    struct Case {
        const char* where;
        std::string typed; // after "F\nlog.scr\n"
        std::vector<std::string> logged;
        FileMap files;
    };
    const Case cases[] = {
        {"inside an entry", "R\n1 2", {}, {}},
        {"at a parameter word", "M\n", {"M", "none"}, {}},
        {"at a real answer", "M\nfmax\n", {"M", "none"}, {}},
        {"inside a scale question", "M\nfsca\nx\n", {"M", "none"}, {}},
        // An F that never took a new name is not logged: the logfile being
        // written is closed without it, and its replay asks for no name.
        {"at the name of a new logfile",
         "r\n1 2 100\nF\n",
         {"r", "   1   2    1.0000000000E+02    "},
         {}},
        {"at the overwrite question of a logfile", "F\nold.scr\n", {}, {{"old.scr", "x"}}},
        {"at the name of a command file", "G\n", {}, {}},
        {"at a name asked by a command file", "G\ng.scr\n", {}, {{"g.scr", "G\r\n"}}},
        {"at the name of a result file", "M\next\nnone\nN\n", {"M", "ext", "none", "N"}, {}},
        {"at the overwrite question of a result file",
         "M\next\nnone\nN\nold.prn\n",
         {"M", "ext", "none", "N"},
         {{"old.prn", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const auto r = run_session("F\nlog.scr\n" + c.typed, c.files);
        EXPECT_EQ(r.status, 0);
        const auto lines = screen_lines(r.screen);
        ASSERT_FALSE(lines.empty());
        // The last prompt may have no line end: the message then follows it.
        EXPECT_TRUE(ends_with(lines.back(), "end of input")) << lines.back();
        expect_every_file_closed(*r.state);
        EXPECT_EQ(file_lines(r.file("log.scr")), c.logged);
        // A file the session was asked to overwrite is left as it was.
        for (const auto& [name, content] : c.files)
            if (name.rfind("old", 0) == 0) {
                EXPECT_EQ(r.file(name), content);
            }
    }
}

TEST(KeyboardEnds, during_an_analysis_with_its_file_open_keeps_the_whole_file) {
    // The analysis reads nothing after its file name; input ends at the menu
    // after it, and the file holds its heading and every row.
    const auto r = run_session("R\n1 2 1000\nC\n2 0 1e-6\nM\next\ndisp\nprn\nnone\nN\nrc.tbl\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(ends_with(screen_lines(r.screen).back(), " ENTER >> end of input"));
    expect_every_file_closed(*r.state);
    EXPECT_EQ(file_lines(r.file("rc.tbl")).size(), 11u);
}

} // namespace
} // namespace zest::testing
