// The corpus of real decks (tests/spice/corpus): every deck that comes in
// agrees with ngspice on the deck itself, row by row, and every deck that is
// refused names its file and line. A refusal alone fails nothing: the table
// of what comes in is written to the file ZEST_CORPUS_TABLE names (`make
// corpus`). A fault that known-faults.txt names is reported without failing,
// and the test fails once the deck has none, so that the list only shrinks.
// Below it, the checks of the harness's own reading.
#include "oracle/corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "examples/replay.h"
#include "oracle/oracle.h"
#include "support/session.h"

namespace zest::oracle::corpus {
namespace {

std::filesystem::path corpus_folder() {
    return std::filesystem::path(ZEST_SOURCE_DIR) / "tests" / "spice" / "corpus";
}

// The decks: every .cir of the corpus folder itself (the files they include
// stand in folders below it).
std::vector<std::string> deck_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(corpus_folder()))
        if (entry.is_regular_file() && entry.path().extension() == ".cir")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Corpus, every_deck_that_comes_in_agrees_with_ngspice_and_every_refusal_names_its_line) {
    const auto names = deck_names();
    ASSERT_GE(names.size(), 60u);
    testing::TempFolder folder;
    const auto copy = folder.path() / "corpus";
    std::filesystem::copy(corpus_folder(), copy, std::filesystem::copy_options::recursive);
    const auto known = known_faults(testing::read_text(corpus_folder() / "known-faults.txt"));
    std::vector<DeckResult> results;
    for (const auto& name : names) {
        DeckResult r = check_deck(copy, name, folder.path() / "work");
        r.known = std::find(known.begin(), known.end(), name) != known.end();
        if (r.known && r.faults.empty())
            ADD_FAILURE() << name << " has no fault any more: take it off known-faults.txt";
        if (r.known && !r.faults.empty()) {
            const std::string& f = r.faults.front();
            std::cout << "[corpus] known fault: " << f.substr(0, f.find('\n')) << '\n';
        }
        if (!r.known)
            for (const auto& f : r.faults) ADD_FAILURE() << f;
        results.push_back(std::move(r));
    }
    for (const auto& name : known)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << "known-faults.txt names " << name << ", which is not a deck of the corpus";
    const std::string table = markdown_table(results);
    std::cout << table.substr(0, table.find('\n')) << '\n';
    if (const char* path = std::getenv("ZEST_CORPUS_TABLE")) std::ofstream(path) << table;
}

TEST(Corpus, a_shown_number_knows_half_a_unit_of_its_last_digit) {
    struct Case {
        const char* field;
        Real value;
        Real half;
    };
    for (const Case& c :
         {Case{" 1.0000000E+03", 1000, 5e-5}, Case{"-4.5E+01", -45, 0.5},
          Case{"-1.250E-04", -1.25e-4, 5e-8}, Case{"0.0E+00", 0, 0.05}, Case{"12", 12, 0.5}}) {
        const Shown s = shown_of(c.field);
        EXPECT_DOUBLE_EQ(s.value, c.value) << c.field;
        EXPECT_DOUBLE_EQ(s.half, c.half) << c.field;
    }
}

TEST(Corpus, printfile_rows_give_the_phase_only_where_the_gain_is_not_zero) {
    const auto rows = rows_of_printfile(
        "   FREQUENCY    GAIN V/V        DB     PHASE       DELAY      PERIOD\r\n"
        " 1.0000000E+03   5.0000000E-01  -6.0E+00  -4.5E+01  -1.250E-04   1.000E-03\r\n"
        " 1.0000000E+02   0.0000000E+00  \r\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].has_phase);
    EXPECT_DOUBLE_EQ(rows[0].delay.value, -1.25e-4);
    EXPECT_DOUBLE_EQ(rows[0].phase.value, -45);
    EXPECT_FALSE(rows[1].has_phase);
    EXPECT_EQ(rows[1].gain.value, 0);
}

// What ngspice runs: the deck's circuit, none of its own analyses, outputs or
// control blocks (with their continuation lines), no .end but what follows it
// (ngspice reads on past it), and one bracketed point per row.
TEST(Corpus, ngspice_runs_the_circuit_of_the_deck_at_the_rows_alone) {
    Row row;
    row.f = shown_of("1.0000000E+03");
    const std::string deck = ngspice_deck("V1 in 0 AC 1 $ title, not an element\r\n"
                                          "R1 in out 1k\r\n"
                                          ".print ac vdb(out)\r\n"
                                          "* the phase too\r\n"
                                          "+ vp(out)\r\n"
                                          "C1 out 0\r\n"
                                          "+ 1u\r\n"
                                          ".control\r\n"
                                          "alter r1 2k\r\n"
                                          ".endc\r\n"
                                          ".AC dec 10 1 1k\r\n"
                                          ".end\r\n"
                                          "R2 out 0 1k\r\n",
                                          {row}, "in", "out", "/tmp/d");
    EXPECT_EQ(deck, "V1 in 0 AC 1 $ title, not an element\n"
                    "R1 in out 1k\n"
                    "C1 out 0\n"
                    "+ 1u\n"
                    "R2 out 0 1k\n"
                    ".control\nset wr_singlescale\nset appendwrite\noption numdgt=16\n"
                    "ac lin 3 999.99995000000001 1000.00005\n"
                    "wrdata /tmp/d \"v(out)\" \"v(in)\"\n"
                    "destroy all\n"
                    "quit 0\n.endc\n.end\n");
}

TEST(Corpus, a_deck_in_utf16_or_with_a_byte_order_mark_reaches_ngspice_as_utf8) {
    const std::string utf8 = "t\nR1 in out 1\xC2\xB5\n";
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (const char c : std::string("t\nR1 in out 1")) le += {c, '\0'}, be += {'\0', c};
    le += std::string("\xB5\0\n\0", 4);
    be += std::string("\0\xB5\0\n", 4);
    for (const auto& text : {le, be, "\xEF\xBB\xBF" + utf8}) {
        const std::string deck = ngspice_deck(text, {}, "in", "out", "d");
        EXPECT_EQ(deck.substr(0, utf8.size()), utf8);
    }
    EXPECT_EQ(expected_of("t\r\n* corpus: in IN out x1.n2\r\n")->out, "x1.n2");
    EXPECT_EQ(expected_of("t\r\n* corpus: in IN out x1.n2\r\n")->out_option, "");
    EXPECT_EQ(expected_of("t\n* corpus: in a out N002 --out n002\n")->out_option, "n002");
    EXPECT_FALSE(expected_of("t\nR1 in out 1k\n"));
}

TEST(Corpus, a_refusal_names_a_file_of_the_corpus_and_one_of_its_lines) {
    testing::TempFolder folder;
    std::ofstream(folder.path() / "deck.cir") << "title\nR1 a b 1k\nQ1 a b c m\n";
    std::filesystem::create_directory(folder.path() / "lib");
    std::ofstream(folder.path() / "lib" / "models.inc") << "* models\n.include bad.inc\n";
    struct Case {
        const char* line;
        bool names;
    };
    for (const Case& c :
         {Case{"deck.cir:3: Q1: a transistor", true}, Case{"deck.cir: not a text deck", true},
          Case{"lib/models.inc:2: .include: bad.inc is missing", true},
          Case{"models.inc:2: as the deck's include names it", true},
          Case{"models.inc:3: beyond the last line", false},
          Case{"deck.cir:4: beyond the last line", false}, Case{"deck.cir:0: no line 0", false},
          Case{"other.cir:2: no such file", false},
          Case{"in: node 1 (a), driven by V1 (line 2)", false},
          Case{"a transistor on line 3", false}}) {
        EXPECT_EQ(refusal_reason(c.line, folder.path()).has_value(), c.names) << c.line;
    }
}

} // namespace
} // namespace zest::oracle::corpus
