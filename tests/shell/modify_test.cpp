// MODIFY DEFAULTS: keywords by position, every branch typed at the keyboard
// and replayed from its logfile, and the VIEW DEFAULTS screen of the menu.
#include "shell/modify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

// Printed without a newline once for each word asked for at the keyboard, and left out when the
// words come from a command file. That makes its count the number of keyboard turns, and whatever
// the program writes next follows directly on the same line, which some tests below rely on.
constexpr std::string_view parameter_prompt = "parameter to change ? NONE to exit  >>";

// Each part appears in the text after the one before it.
void expect_in_order(const std::string& text, const std::vector<std::string>& parts) {
    // The search resumes just past the part found last, so two equal parts need two separate
    // occurrences. Other text may lie between the parts, and an empty list passes.
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const auto found = text.find(part, at);
        if (found == std::string::npos) {
            // The failure is not fatal to the calling test. The helper has to stop here, though,
            // since npos plus the length of the part would wrap to a small offset and the later
            // parts would be searched from the wrong place.
            ADD_FAILURE() << "missing, or out of order: \"" << part << "\"";
            return;
        }
        at = found + part.size();
    }
}

// A word is cleaned by keyword_of and then looked up as a substring of one long text of keywords.
// The result counts from 1, and 0 means not found. An abbreviation therefore picks the earliest
// keyword that contains it, which makes the order of the keywords part of the behaviour.
TEST(ModifyKeywords, words_select_by_their_first_position_in_the_keyword_text) {
    struct Case {
        int position;
        std::vector<const char*> words;
    };
    // For example "f" and "fm" both occur first at 12, the start of fmax, and it takes "fmi" to
    // reach fmin at 17. An empty word matches at the very start and gives 1, the same as "in". A
    // lone "m" is found at 10, the last letter of com at 8, which is no keyword's start.
    const Case cases[] = {
        {1, {"i", "in", "", "IN", " in", "I"}},
        {4, {"o", "ou", "out", "OUT"}},
        {8, {"c", "co", "com"}},
        {12, {"f", "fm", "fma", "fmax", "FMAX"}},
        {17, {"fmi", "fmin"}},
        {22, {"fs", "fsc", "fsca", "FSCA"}},
        {27, {"fst", "fstp", "FSTP"}},
        {32, {"fd", "fde", "fdel"}}, // no branch: fdel cannot be set
        {37, {"di", "dis", "disp", "DISP"}},
        {42, {"y", "ys", "ysc", "ysca", "YSCA"}},
        {47, {"ym", "yma", "ymax", "YMAX"}},
        {52, {"ymi", "ymin", "YMIN"}},
        {57, {"w", "wi", "wid", "widt", "WID"}},
        {63, {"no", "non", "none", "NONE", "None", "n-o!"}},
        {68, {"ex", "ext", "EXT"}},
        // Letters inside a keyword, not at its start: no branch.
        {10, {"m"}},
        {6, {"t"}},
        {15, {"x"}},
        {23, {"s"}},
        {33, {"d"}},
        {0, {"q", "zz", "1", "inx"}},
    };
    for (const Case& c : cases)
        for (const char* word : c.words)
            EXPECT_EQ(position(keyword_of(word), parameter_keywords), c.position)
                << "\"" << word << "\"";
}

// One text serves the answers of fsca, disp and ysca, so each of them has to turn down positions
// that belong to another. An empty answer gives 1, which is lin: fsca accepts it, while disp asks
// again.
TEST(ModifyKeywords, answers_select_by_position_in_the_value_text) {
    struct Case {
        int position;
        std::vector<const char*> words;
    };
    // "l" stops at lin and "p" at plt, so log needs at least "lo" and prn at least "pr". "dbx"
    // gives 0 because the whole word has to occur in the text, not just its beginning.
    const Case cases[] = {
        {1, {"l", "li", "lin", "", "LIN"}}, {5, {"lo", "log", "LOG"}}, {9, {"p", "pl", "plt"}},
        {13, {"pr", "prn", "PRN"}},         {17, {"d", "db", "DB"}},   {0, {"x", "dbx"}},
    };
    for (const Case& c : cases)
        for (const char* word : c.words)
            EXPECT_EQ(position(keyword_of(word), value_keywords), c.position)
                << "\"" << word << "\"";
}

// Spaces and punctuation are dropped wherever they stand, also inside a word, so "F-m1" becomes
// "fm1". A word of punctuation alone becomes empty, and position then treats it like an empty
// line.
TEST(ModifyKeywords, keyword_of_keeps_letters_and_digits_in_lower_case) {
    EXPECT_EQ(keyword_of(" In"), "in");
    EXPECT_EQ(keyword_of("F-m1"), "fm1");
    EXPECT_EQ(keyword_of("\t.,;"), "");
    EXPECT_EQ(keyword_of("Zz9"), "zz9");
}

// One dialogue, run from the default settings. The lists typed and logged are kept apart because
// the logfile doesn't repeat the keys: numbers such as 10 are written as " 1.0000000000E+01", and
// "width" is written as "widt".
struct BranchCase {
    const char* what;
    const char* typed;               // the dialogue's lines before "none"
    std::vector<std::string> screen; // texts that follow each other on the screen
    std::vector<std::string> logged; // logfile lines between "M" and "none"
    // Called twice, on the session typed at the keyboard and on the replay of its logfile. It is a
    // plain function pointer, so the lambdas in the table can't capture anything.
    void (*check)(const Settings&);
};

const std::vector<BranchCase>& branch_cases() {
    static const std::vector<BranchCase> cases = {
        {"in",
         "in\n3\n",
         {"enter new input node number\n"},
         {"in", "3"},
         [](const Settings& s) { EXPECT_EQ(s.innode, 3); }},
        {"an empty word selects in",
         "\n2\n",
         {"enter new input node number\n"},
         {"", "2"},
         [](const Settings& s) { EXPECT_EQ(s.innode, 2); }},
        {"nodes outside 1 to 20 are refused and logged as read",
         "i\n200\nin\n-3\nout\n0\nOUT\n258\nout\n21\n",
         {"enter new input node number\n", "invalid entry, IN not changed\a\a\n",
          "enter new input node number\n", "invalid entry, IN not changed\a\a\n",
          "enter new output node number\n", "invalid entry, OUT not changed\a\a\n",
          "enter new output node number\n", "invalid entry, OUT not changed\a\a\n",
          "enter new output node number\n", "invalid entry, OUT not changed\a\a\n"},
         {"i", "200", "in", "-3", "out", "0", "OUT", "258", "out", "21"},
         [](const Settings& s) {
             EXPECT_EQ(s.innode, 1);
             EXPECT_EQ(s.outnode, 1);
         }},
        {"out, and the last node there can be",
         "OUT\n2\nin\n20\n",
         {"enter new output node number\n", "enter new input node number\n"},
         {"OUT", "2", "in", "20"},
         [](const Settings& s) {
             EXPECT_EQ(s.outnode, 2);
             EXPECT_EQ(s.innode, 20);
         }},
        {"com",
         "co\n",
         {"common node number can not be changed\n"},
         {"co"},
         [](const Settings& s) { EXPECT_EQ(s.innode, 1); }},
        {"f selects fmax, no test",
         "f\n10\n",
         {"enter new stop frequency in hertz\n"},
         {"f", " 1.0000000000E+01"},
         [](const Settings& s) { EXPECT_EQ(s.fmax, 10); }},
        {"fmin 0 is stored as 1e-6 and logged as typed",
         "fmi\n0\n",
         {"enter new start frequency in hertz\n"},
         {"fmi", " 0.0000000000E+00"},
         [](const Settings& s) { EXPECT_EQ(s.fmin, 1e-6); }},
        {"fmin",
         "fmin\n-2.5e3\n",
         {"enter new start frequency in hertz\n"},
         {"fmin", "-2.5000000000E+03"},
         [](const Settings& s) { EXPECT_EQ(s.fmin, 1e-6); }},
        {"fsca asked again until lin or log",
         "fs\nx\nLOG\n",
         {"enter desired frequency scale  lin/log\n", "enter desired frequency scale  lin/log\n"},
         {"fs", "x", "LOG"},
         [](const Settings& s) { EXPECT_TRUE(s.fsca); }},
        {"fsca: an empty answer is lin",
         "fsca\n\n",
         {"enter desired frequency scale  lin/log\n"},
         {"fsca", ""},
         [](const Settings& s) { EXPECT_FALSE(s.fsca); }},
        {"fstp on the log scale",
         "fst\n10\n",
         {"enter desired frequency points per decade\n"},
         {"fst", " 1.0000000000E+01"},
         [](const Settings& s) {
             EXPECT_EQ(s.fstp, 10);
             EXPECT_DOUBLE_EQ(s.fdel, std::pow(10.0, 0.1));
         }},
        {"fstp on the lin scale, 1e-6 taken",
         "fsca\nlin\nfstp\n1e-6\n",
         {"enter desired frequency spacing in Hz.\n"},
         {"fsca", "lin", "fstp", " 1.0000000000E-06"},
         [](const Settings& s) {
             EXPECT_EQ(s.fstp, 1e-6);
             EXPECT_EQ(s.fdel, 1e-6);
         }},
        {"fstp below 1e-6 refused",
         "fstp\n9.9e-7\n",
         {"enter desired frequency points per decade\n", "invalid entry, FSTP not changed\a\a\n"},
         {"fstp", " 9.9000000000E-07"},
         [](const Settings& s) { EXPECT_EQ(s.fstp, 3); }},
        {"disp asked again on an empty answer",
         "di\n\nprn\n",
         {"enter new destination for output  >>prn/plt\n",
          "enter new destination for output  >>prn/plt\n"},
         {"di", "", "prn"},
         [](const Settings& s) { EXPECT_FALSE(s.disp); }},
        {"disp p is plt",
         "disp\nprn\nDISP\np\n",
         {"enter new destination for output  >>prn/plt\n"},
         {"disp", "prn", "DISP", "p"},
         [](const Settings& s) { EXPECT_TRUE(s.disp); }},
        {"ysca lin, then db",
         "ys\nl\ny\nlog\nd\n",
         {"enter desired gain display  >>lin/db\n", "enter desired gain display  >>lin/db\n",
          "enter desired gain display  >>lin/db\n"},
         {"ys", "l", "y", "log", "d"},
         [](const Settings& s) { EXPECT_TRUE(s.ysca); }},
        {"ymax equal to ymin refused",
         "ym\n-50\n",
         {"enter new maximum gain in decibels\n", "invalid entry, YMAX not changed\a\a\n"},
         {"ym", "-5.0000000000E+01"},
         [](const Settings& s) { EXPECT_EQ(s.ymax, 0); }},
        {"ymax just above ymin taken, in V/V",
         "ysca\nlin\nymax\n-49\n",
         {"enter new maximum gain in volts per volt\n"},
         {"ysca", "lin", "ymax", "-4.9000000000E+01"},
         [](const Settings& s) { EXPECT_EQ(s.ymax, -49); }},
        {"ymin equal to ymax refused",
         "ymi\n0\n",
         {"enter new minimum gain in decibels\n", "invalid entry, YMIN not changed\a\a\n"},
         {"ymi", " 0.0000000000E+00"},
         [](const Settings& s) { EXPECT_EQ(s.ymin, -50); }},
        {"ymin",
         "ymin\n-60\n",
         {"enter new minimum gain in decibels\n"},
         {"ymin", "-6.0000000000E+01"},
         [](const Settings& s) { EXPECT_EQ(s.ymin, -60); }},
        {"width typed in full is read as widt",
         "width\n100\n",
         {std::string(parameter_prompt) + "enter display width in columns THESE ARE"},
         {"widt", "100"},
         [](const Settings& s) {
             EXPECT_EQ(s.width, 100);
             EXPECT_EQ(s.plotwidth, 80);
             EXPECT_EQ(s.tick, 8);
         }},
        {"width 20 gives plotwidth 0",
         "w\n20\n",
         {"enter display width in columns "},
         {"w", "20"},
         [](const Settings& s) {
             EXPECT_EQ(s.plotwidth, 0);
             EXPECT_EQ(s.gridline, "|++++++++++");
         }},
        {"ext once",
         "ext\n",
         {std::string(parameter_prompt), "EXTernal file dump is enabledckt.prn\n",
          std::string(parameter_prompt)},
         {"ext"},
         [](const Settings& s) { EXPECT_TRUE(s.ext); }},
        {"ext twice",
         "ex\nEXT\n",
         {"EXTernal file dump is enabledckt.prn\n", std::string(parameter_prompt),
          "EXTernal file dump is disabled  logfile generation is enabled to m.scr\n"},
         {"ex", "EXT"},
         [](const Settings& s) { EXPECT_FALSE(s.ext); }},
        {"a digit is no keyword, and selects nothing",
         "0\n",
         {"invalid input0\a\a\n"},
         {"0"},
         [](const Settings& s) { EXPECT_EQ(s.innode, 1); }},
        {"invalid words name what was kept of them",
         "fdel\nfd\nm\n x!\n",
         {"invalid inputfdel\a\a\n", "invalid inputfd\a\a\n", "invalid inputm\a\a\n",
          "invalid inputx\a\a\n"},
         {"fdel", "fd", "m", " x!"},
         [](const Settings& s) {
             // fdel is only ever derived from fstp.
             EXPECT_EQ(s.fstp, 3);
             EXPECT_DOUBLE_EQ(s.fdel, std::cbrt(10.0));
         }},
    };
    return cases;
}

// Each case is played twice in one folder: first typed at the keyboard while m.scr is being
// logged, then read back from m.scr. Settings, messages, bells, logfile lines and pauses are
// compared between what the table lists and what the two runs gave.
TEST(ModifyDialogue, every_branch_typed_logged_and_replayed) {
    for (const BranchCase& c : branch_cases()) {
        SCOPED_TRACE(c.what);
        auto folder = std::make_shared<TempFolder>();
        // F comes before M so that the whole dialogue goes into the logfile. The F and the name
        // m.scr are not logged, so the file begins with M.
        const auto typed =
            run_session_in(folder, std::string("F\nm.scr\nM\n") + c.typed + "none\nP\n");
        EXPECT_EQ(typed.status, 0);
        c.check(typed.state->settings);
        expect_in_order(typed.screen, c.screen);
        // Every refusal of the turns is listed, and nothing else rings: two
        // bells are the start-up message's.
        std::size_t bells = 2;
        // A refusal rings twice, so the case with five refused nodes expects 10 bells and the 2 of
        // the start, 12 in all. A bell that the table doesn't list makes the counts differ.
        for (const std::string& part : c.screen) bells += count_of(part, "\a");
        EXPECT_EQ(count_of(typed.screen, "\a"), bells);
        // The logfile must hold exactly these lines, with the command letter M before the dialogue
        // and P after it. The same list serves below as the lines a replay shows.
        std::vector<std::string> log{"M"};
        log.insert(log.end(), c.logged.begin(), c.logged.end());
        log.insert(log.end(), {"none", "P"});
        EXPECT_EQ(file_lines(typed.file("m.scr")), log);

        // The logfile replays to the same settings; the prompts and messages
        // are written again, the screen is not drawn, the lines read are shown.
        const auto replay = run_session_in(folder, "G\nm.scr\n");
        // Only G and the name are typed for the replay. The P inside the logfile ends the session,
        // so status 0 also tells that the file was read to its last line.
        EXPECT_EQ(replay.status, 0);
        c.check(replay.state->settings);
        EXPECT_EQ(replay.screen.find("THESE ARE THE CURRENT"), std::string::npos);
        EXPECT_EQ(replay.screen.find(parameter_prompt), std::string::npos);
        // Lines read from a command file are shown on the screen, each followed by a newline.
        // Prompts and messages fall between them, which is why the order is checked rather than
        // one joined text.
        std::vector<std::string> shown;
        for (const auto& line : log) shown.push_back(line + "\n");
        expect_in_order(replay.screen, shown);
        // Kept apart from the lines shown, since the two lists interleave on the screen. A part
        // that contains the parameter prompt is dropped whole, even if more text follows the
        // prompt in it. For the two ext cases nothing is left, and the check passes with an empty
        // list.
        std::vector<std::string> messages;
        // The settings screen and its prompt are not drawn in a replay.
        for (const auto& part : c.screen)
            if (part.find(parameter_prompt) == std::string::npos &&
                part.find("EXTernal file dump") == std::string::npos)
                messages.push_back(part);
        expect_in_order(replay.screen, messages);
        // A keyboard turn asks for its word; a turn from the file waits 100 ms
        // after it (the other two waits follow the letters M and P).
        std::size_t waits = 0;
        // The comparison adds 1 for a wait of 100 ms and 0 for the longer ones of the start. In
        // the first case the words "in" and "none" made two keyboard prompts, so the replay must
        // have 2 + 2 = 4 such waits; the answer 3 has none.
        for (int ms : replay.pauses) waits += ms == 100;
        EXPECT_EQ(waits, count_of(typed.screen, parameter_prompt) + 2);
    }
}

// The VIEW DEFAULTS screen of a session that has entered nothing, with the
// lines of the frequency scale, the display and the external dump given.
std::string view_screen(std::string_view scale, std::string_view display, std::string_view dump) {
    return "THESE ARE THE CURRENT DEFAULT VALUES FOR THE OUTPUT\n"
           "TO CHANGE ANY VALUE, ENTER THE HIGHLIGHTED PORTION\n"
           "\n"
           "\n"
           "IN node     =  1   OUT node =    1\n"
           "common node =  0   highnode =    1\n"
           "\n"
           "FMIN   =  1.0E+02 FMAX =  1.0E+05\n" +
           std::string(scale) + std::string(display) + "WIDth =    80\n" + std::string(dump);
}

TEST(ModifyDialogue, the_screens_of_a_keyboard_dialogue_are_these_and_nothing_else) {
    const auto r = run_session("M\next\nfst\n10\nys\nx\nlin\nfoo\ncom\nnone\nP\n");
    const std::string log_scale = "FSCAle is log with FSTP = 3.0E+00 steps per decade\n";
    const std::string log_scale_10 = "FSCAle is log with FSTP = 1.0E+01 steps per decade\n";
    const std::string db = "DISPlay type is plotfil   YSCAle is log YMAX =  0.0E+00 DB  YMIN = -5.0E+01 DB\n";
    const std::string vv =
        "DISPlay type is plotfil  YSCAle is lin YMAX =  0.0E+00 V/V  YMIN = -5.0E+01 V/V\n";
    const std::string off = "EXTernal file dump is disabled  logfile generation is disabled\n";
    const std::string on = "EXTernal file dump is enabledckt.prn\n  logfile generation is disabled\n";
    const std::string prompt(parameter_prompt);
    const std::string expected = view_screen(log_scale, db, off) + prompt +  // ext
                                 view_screen(log_scale, db, on) + prompt +   // fst 10
                                 "enter desired frequency points per decade\n" +
                                 view_screen(log_scale_10, db, on) + prompt + // ys x lin
                                 "enter desired gain display  >>lin/db\n"
                                 "enter desired gain display  >>lin/db\n" +
                                 view_screen(log_scale_10, vv, on) + prompt + // foo
                                 "invalid inputfoo\a\a\n" +
                                 view_screen(log_scale_10, vv, on) + prompt + // com
                                 "common node number can not be changed\n" +
                                 view_screen(log_scale_10, vv, on) + prompt; // none
    const std::string after_m = r.screen.substr(r.screen.find(" ENTER >> ") + 10);
    EXPECT_EQ(after_m.substr(0, after_m.find("ENTER ELEMENT TYPE")), expected);
}

// The limit is tested from both sides: 2e-6 and 1e-6 are kept as typed and 9e-7 becomes 1e-6.
// Unlike fstp, a value that is too small is replaced and not refused.
TEST(ModifyDialogue, fmin_is_raised_to_1e_6_only_from_below) {
    struct Case {
        const char* typed;
        Real kept;
    };
    for (const Case c : {Case{"2e-6", 2e-6}, Case{"1e-6", 1e-6}, Case{"9e-7", 1e-6}}) {
        const auto r = run_session(std::string("M\nfmin\n") + c.typed + "\nnone\nP\n");
        EXPECT_EQ(r.state->settings.fmin, c.kept) << c.typed;
    }
}

// A turn is one parameter word together with its answers. Asking again for an answer stays within
// the turn, so it neither draws the settings screen nor prints the parameter prompt.
TEST(ModifyDialogue, each_keyboard_turn_draws_the_screen_and_prompts) {
    const auto r = run_session("M\nfs\nx\nlog\nfstp\n10\nco\nNONE\nP\n");
    // Seven lines are typed after M, but only fs, fstp, co and NONE are parameter words, which
    // makes four screens. "x", "log" and "10" are answers.
    EXPECT_EQ(count_of(r.screen, "THESE ARE THE CURRENT DEFAULT VALUES FOR THE OUTPUT\n"), 4u);
    EXPECT_EQ(count_of(r.screen, parameter_prompt), 4u);
    // The screen drawn before the last prompt shows the new step.
    EXPECT_NE(r.screen.rfind("FSCAle is log with FSTP = 1.0E+01 steps per decade\n"),
              std::string::npos);
    // The step follows the new fstp at once: 10 points per decade on the log scale give a factor
    // of about 1.2589.
    EXPECT_DOUBLE_EQ(r.state->settings.fdel, std::pow(10.0, 0.1));
    // No wait at the keyboard.
    EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000}));
}

// The ending is recognised by position, like any other parameter word, so "no" and "non" serve as
// well and capitals don't matter.
TEST(ModifyDialogue, none_and_its_short_forms_end_the_dialogue) {
    for (const char* word : {"NONE", "None", "no", "non", "none"}) {
        const auto r = run_session(std::string("M\n") + word + "\nP\n");
        EXPECT_EQ(count_of(r.screen, parameter_prompt), 1u) << word;
        // The menu must follow the prompt directly. A message or another settings screen after the
        // closing word would come between them and break the match.
        EXPECT_NE(r.screen.find(std::string(parameter_prompt) + "ENTER ELEMENT TYPE"),
                  std::string::npos)
            << word;
    }
}

TEST(ModifyDialogue, from_a_command_file_words_wait_100_ms_and_answers_do_not) {
    // The lines of the command file end in CR LF, but the words are shown and matched without the
    // CR. Its last line, P, ends the session, so nothing more is needed from the keyboard.
    const auto r = run_session("G\nm.scr\n",
                               {{"m.scr", "M\r\nfstp\r\n10\r\nfsca\r\nx\r\nlog\r\nnone\r\nP\r\n"}});
    EXPECT_EQ(r.status, 0);
    // The file's answer 10 is shown in the logged form, " 1.0000000000E+01", not as it stands in
    // the file. The lin/log prompt appears twice because "x" is neither of the two.
    EXPECT_NE(r.screen.find("M\nfstp\nenter desired frequency points per decade\n"
                            " 1.0000000000E+01\nfsca\nenter desired frequency scale  lin/log\n"
                            "x\nenter desired frequency scale  lin/log\nlog\nnone\nP\nSTOP \n"),
              std::string::npos);
    // After the letter M, the words fstp, fsca and none, and the letter P.
    EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 100, 100, 100, 100, 100}));
    // The step is derived as a keyboard turn would derive it.
    EXPECT_DOUBLE_EQ(r.state->settings.fdel, std::pow(10.0, 0.1));
}

TEST(ModifyDialogue, command_file_running_out_drops_the_parameter_being_read) {
    // The file ends after the word fmax and before its value. The dialogue is given up and control
    // returns to the command menu, so the P from the keyboard is read as a command and not as the
    // missing frequency.
    const auto r = run_session("G\ncut.scr\nP\n", {{"cut.scr", "M\r\nymin\r\n-10\r\nfmax\r\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("enter new stop frequency in hertz\nend of command file\n"
                            "ENTER ELEMENT TYPE"),
              std::string::npos);
    // A parameter read in full before the file ran out stays changed: -10 lies below ymax 0 and is
    // taken. fmax had only its word, so it keeps its default 100000.
    EXPECT_EQ(r.state->settings.ymin, -10);
    EXPECT_EQ(r.state->settings.fmax, 100000);
}

TEST(ModifyDialogue, logged_session_replays_to_the_same_rows) {
    // A linear sweep of 250 Hz steps: the replay has to derive the step from
    // the replayed fstp and fsca, as the keyboard session did when it drew
    // the screen, instead of stepping by the start value 2.1544.
    auto folder = std::make_shared<TempFolder>();
    // The sweep starts at 100 Hz and adds 250 each time: 100, 350, 600 and 850. The next would be
    // 1100, past fmax 1000, so four rows result. Setting disp to prn gives a table whose rows can
    // be compared as text.
    const auto typed = run_session_in(
        folder, "F\nrun.scr\nR\n1 2 1000\nC\n2 0 1e-6\nM\nfsca\nlin\nfstp\n250\nfmin\n100\n"
                "fmax\n1000\ndisp\nprn\nnone\nN\nP\n");
    const auto replay = run_session_in(folder, "G\nrun.scr\nP\n");
    const auto rows = table_rows(typed.screen);
    // Fatal on a mismatch, because the lines below read rows[0] and rows[3].
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].substr(0, 14), " 1.0000000E+02");
    EXPECT_EQ(rows[3].substr(0, 14), " 8.5000000E+02");
    // The rows are compared as printed, so a difference in the step or in a gain shows up as soon
    // as it reaches a printed digit.
    EXPECT_EQ(table_rows(replay.screen), rows);
    // On the lin scale the step equals fstp, so 250 proves that the replay derived it again and
    // didn't keep the default factor.
    EXPECT_EQ(replay.state->settings.fdel, 250);
}

// VIEW draws the same settings screen as the MODIFY dialogue, but returns to the command menu
// without asking for a word. It is taken here in a fresh session, so the text also records the
// default of every setting shown.
TEST(ViewMenu, start_screen_then_3000_and_100_ms) {
    const auto r = run_session("V\nP\n");
    // The match begins at the menu's " ENTER >> " and ends at the start of the next menu, which
    // pins the whole screen and leaves no room for a parameter prompt.
    EXPECT_NE(r.screen.find(" ENTER >> THESE ARE THE CURRENT DEFAULT VALUES FOR THE OUTPUT\n"
                            "TO CHANGE ANY VALUE, ENTER THE HIGHLIGHTED PORTION\n\n\n"
                            "IN node     =  1   OUT node =    1\n"
                            "common node =  0   highnode =    1\n\n"
                            "FMIN   =  1.0E+02 FMAX =  1.0E+05\n"
                            "FSCAle is log with FSTP = 3.0E+00 steps per decade\n"
                            "DISPlay type is plotfil   YSCAle is log YMAX =  0.0E+00 DB  "
                            "YMIN = -5.0E+01 DB\n"
                            "WIDth =    80\n"
                            "EXTernal file dump is disabled  logfile generation is disabled\n"
                            "ENTER ELEMENT TYPE"),
              std::string::npos);
    // The first two waits belong to the start and occur in every session here whose pauses are
    // compared. V adds 3000 and 100, even from the keyboard, where the MODIFY dialogue adds none,
    // and the P typed after it adds no wait.
    EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 3000, 100}));
}

} // namespace
} // namespace zest::testing
