// Reading a deck: encodings byte for byte, line ends, comments,
// continuations, the title, .end, .control, and .include and .lib sections
// through a loader of files held in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "spice/read.h"
#include "support/text.h"

namespace zest::spice {
namespace {

// Files in memory, and the paths the reader asked for.
struct Files {
    // Paths are matched exactly as strings. An include such as "../../shared.inc" is found only if
    // the reader has reduced the joined path to the plain key.
    std::map<std::string, std::string> files;
    // In the order asked, with repeats and with paths that were not found. The limit tests use its
    // size to see that reading really stopped.
    std::vector<std::string> asked;

    // The returned function holds a pointer to this object, so the Files must stay alive and in
    // place for as long as the loader is used.
    LoadFile loader() {
        return [this](const std::string& path, std::string& error) -> std::optional<std::string> {
            asked.push_back(path);
            const auto it = files.find(path);
            if (it == files.end()) {
                error = "no such file";
                return std::nullopt;
            }
            return it->second;
        };
    }
};

// What one reading gives: the deck itself, and the problems and notes that the reader appends to
// the lists passed to it. The helpers turn each into plain strings, so that a failed comparison
// prints readable text.
struct Read {
    ReadDeck deck;
    std::vector<Problem> problems;
    std::vector<Note> notes;

    // Each line as "FILE:LINE: text".
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Line& l : deck.lines) out.push_back(l.place.file + ":" + std::to_string(l.place.line) + ": " + l.text);
        return out;
    }
    std::vector<std::string> problem_texts() const {
        std::vector<std::string> out;
        for (const Problem& p : problems)
            out.push_back(p.place.file + ":" + std::to_string(p.place.line) + ": " + p.element + ": " + p.reason);
        return out;
    }
    std::vector<std::string> note_texts() const {
        std::vector<std::string> out;
        for (const Note& n : notes) out.push_back(n.place.file + ":" + std::to_string(n.place.line) + ": " + n.text);
        return out;
    }
};

// The top deck goes through the loader too, so it is the first path in asked, and a missing one is
// reported like any other file.
Read read_from(Files& files, const std::string& path) {
    Read r;
    r.deck = read_deck_lines(path, files.loader(), r.problems, r.notes);
    return r;
}

// One deck of its own, with no includes.
Read read_text(std::string_view bytes) {
    // The loader has no files, so an include in such a deck would show up as a problem instead of
    // reaching the disk.
    Files none;
    Read r;
    r.deck = read_deck_text(bytes, "deck.cir", "", none.loader(), r.problems, r.notes);
    return r;
}

using Texts = std::vector<std::string>;

// ---- Encodings ----------------------------------------------------------

std::string utf16(std::u16string_view text, bool big_endian) {
    // The byte-order mark comes first, in the same byte order as the text after it.
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        // Each 16-bit unit is split into two bytes. U+00B5 gives 00 and B5, written B5 00 in
        // little-endian order and 00 B5 in big-endian. A character beyond U+FFFF is already two
        // units here, so it needs no step of its own.
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

TEST(ReadEncodings, every_encoding_of_a_deck_gives_the_same_utf8_lines) {
    // "µ" (U+00B5) and "Ω" (U+03A9, beyond Latin-1), and the lines as they
    // must come out in UTF-8.
    const Texts expected = {"deck.cir:2: R1 in out 4.7k", "deck.cir:3: C1 out 0 10\xC2\xB5",
                            "deck.cir:4: .print ac vdb(out)"};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8, LF", "t\nR1 in out 4.7k\nC1 out 0 10\xC2\xB5\n.print ac vdb(out)\n"},
        {"UTF-8 with its mark, CR LF", "\xEF\xBB\xBFt\r\nR1 in out 4.7k\r\nC1 out 0 10\xC2\xB5\r\n.print ac vdb(out)\r\n"},
        {"old Mac CR, no last line end", "t\rR1 in out 4.7k\rC1 out 0 10\xC2\xB5\r.print ac vdb(out)"},
        {"mixed line ends", "t\r\nR1 in out 4.7k\nC1 out 0 10\xC2\xB5\r.print ac vdb(out)\r\n"},
        {"LTspice 8-bit, its micro the byte B5", "t\r\nR1 in out 4.7k\r\nC1 out 0 10\xB5\r\n.print ac vdb(out)\r\n"},
        {"UTF-16 LE", utf16(u"t\r\nR1 in out 4.7k\r\nC1 out 0 10\u00B5\r\n.print ac vdb(out)\r\n", false)},
        {"UTF-16 BE", utf16(u"t\nR1 in out 4.7k\nC1 out 0 10\u00B5\n.print ac vdb(out)\n", true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read_text(c.bytes);
        // The message is built only when the expectation fails, that is, when there is at least
        // one problem, so index 0 exists whenever it is read.
        EXPECT_TRUE(r.problems.empty()) << r.problem_texts()[0];
        // The title is the one place where a leftover byte-order mark or CR would show first, so
        // it must be exactly "t".
        EXPECT_EQ(r.deck.title.text, "t");
        EXPECT_EQ(r.lines(), expected);
    }
}

TEST(ReadEncodings, eight_bit_text_is_windows_1252_and_characters_beyond_latin1_survive) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string line2;
    };
    // In Windows-1252 the bytes 96, 93, 94 and 80 are U+2013, U+201C, U+201D and U+20AC, where
    // Latin-1 has control characters. CE A9 is valid UTF-8 and must stay one omega, not become two
    // 1252 characters. The surrogate pair D83D DD0C is U+1F50C, four bytes in UTF-8. A Ctrl-Z is
    // accepted only as the last thing in the file.
    const Case cases[] = {
        {"1252 dash, quotes, euro", "t\n* x\nR1 a b 1k \x96 \x93q\x94 \x80\n", "R1 a b 1k \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC"},
        {"Latin-1 degree and micro", "t\nC1 a 0 1\xB5 \xB0\n", "C1 a 0 1\xC2\xB5 \xC2\xB0"},
        {"UTF-8 omega and a 4-byte character", "t\nR1 a 0 1\xCE\xA9 \xF0\x9F\x94\x8C\n", "R1 a 0 1\xCE\xA9 \xF0\x9F\x94\x8C"},
        {"UTF-16 surrogate pair", utf16(u"t\nR1 a 0 1 \U0001F50C\n", false), "R1 a 0 1 \xF0\x9F\x94\x8C"},
        {"form feed read as a blank", "t\nR1\fa 0 1\n\f\nC1 a 0 1\n", "R1 a 0 1"},
        {"DOS end-of-file mark at the end", "t\r\nR1 a 0 1\r\n\x1A", "R1 a 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read_text(c.bytes);
        ASSERT_TRUE(r.problems.empty()) << r.problem_texts()[0];
        // An assertion that stops the test, since the next line reads the first element.
        ASSERT_FALSE(r.deck.lines.empty());
        EXPECT_EQ(r.deck.lines[0].text, c.line2);
    }
}

TEST(ReadEncodings, what_is_not_text_is_refused_for_the_file_as_a_whole) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Literals that contain a NUL carry their length, or they would be cut there. The ELF literal
    // is in two pieces because \x takes all the hex digits after it, and the E would be read as
    // one. Its first bad byte is 7F, so that is the one named, not the NUL at the end.
    const Case cases[] = {
        {"UTF-16 without its mark", std::string("t\0\n\0R\0", 6),
         "not a text deck (a NUL byte on line 1, and no UTF-16 byte-order mark)"},
        {"a control character", "t\nR1 a 0 1\n\x01\x02\n", "not a text deck (the control character U+0001 on line 3)"},
        {"DEL", "t\r\nR1 a\x7F 0 1\r\n", "not a text deck (the control character U+007F on line 2)"},
        {"a byte 1252 leaves undefined", "t\nR1 a 0 1\x81\n", "not a text deck (the control character U+0081 on line 2)"},
        {"a C1 control in UTF-8", "t\nR1 a 0 1\xC2\x85\n", "not a text deck (the control character U+0085 on line 2)"},
        {"UTF-8 mark on bytes that are not UTF-8", "\xEF\xBB\xBFt\nR1 a 0 1\xB5\n",
         "not a text deck (not UTF-8, though it begins with the UTF-8 byte-order mark)"},
        {"UTF-16 cut in a unit", utf16(u"t\nR1", false) + "x", "not a text deck (UTF-16 with an odd number of bytes)"},
        {"UTF-16 lone surrogate", utf16(u"t\nR1 \xD800 a\n", false),
         "not a text deck (UTF-16 with an unpaired surrogate on line 2)"},
        {"UTF-16 with a NUL", utf16(std::u16string(u"t\nR1 ") + u'\0', true),
         "not a text deck (a NUL byte on line 2, and no UTF-16 byte-order mark)"},
        {"Ctrl-Z before the end", "t\nR1 a 0 1\n\x1A\nC1 a 0 1\n", "not a text deck (a Ctrl-Z before the end of the file)"},
        {"an ELF binary", std::string("\x7F" "ELF\x02\x01\x01\0", 8), "not a text deck (the control character U+007F on line 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read_text(c.bytes);
        EXPECT_EQ(r.problem_texts(), Texts{std::string("deck.cir:0: : ") + c.reason});
        // Lines before the bad byte are not kept either: in the Ctrl-Z case R1 is a good card and
        // is still dropped.
        EXPECT_TRUE(r.deck.lines.empty());
        EXPECT_TRUE(r.deck.title.text.empty());
    }
}

TEST(ReadEncodings, an_empty_deck_has_an_empty_title_and_no_lines) {
    const Read r = read_text("");
    EXPECT_TRUE(r.problems.empty());
    EXPECT_TRUE(r.deck.title.text.empty());
    EXPECT_TRUE(r.deck.lines.empty());
}

// ---- Comments, continuations, the title, .end, .control ----------------------

TEST(ReadLines, comments_go_and_continuations_join_as_ngspice_reads_them) {
    const Read r = read_text("title line ; kept whole\n"
                             "* a comment\n"
                             "   * a comment after blanks\n"
                             "R1 in out 1k ; after a semicolon\n"
                             "R2 out 0 1k $ after a dollar\n"
                             "R3 out 0 1k\t$tab then dollar\n"
                             "R4 out 0 1k // slashes\n"
                             "R5 out 0 1k$5 dollar inside a field\n"
                             "$ a whole line\n"
                             "C1 out\n"
                             "* a comment between\n"
                             "\n"
                             "+ 0\n"
                             "   +   1u   \n"
                             "+\n"
                             "Vin in 0 AC 1;x\n");
    EXPECT_TRUE(r.problems.empty());
    // The rules for comments do not apply to the title: its semicolon and what follows stay.
    EXPECT_EQ(r.deck.title.text, "title line ; kept whole");
    EXPECT_EQ(r.lines(), (Texts{"deck.cir:4: R1 in out 1k", "deck.cir:5: R2 out 0 1k", "deck.cir:6: R3 out 0 1k",
                                "deck.cir:7: R4 out 0 1k", "deck.cir:8: R5 out 0 1k$5 dollar inside a field",
                                "deck.cir:10: C1 out 0 1u", "deck.cir:16: Vin in 0 AC 1"}));
}

TEST(ReadLines, a_dollar_in_a_control_block_is_a_comment_only_before_a_blank) {
    // Inside .control a dollar may begin a variable, so $foo stays and only the "$ " is a comment.
    // The semicolon and the continuation work as elsewhere. After .endc the rule for cards is
    // back, and $comment goes again. The block is also recognised in capitals.
    const Read r = read_text("t\n"
                             "R1 1 0 1k $comment\n"
                             ".CONTROL\n"
                             "echo $foo $ and a comment\n"
                             "print vdb(2) ; comment\n"
                             "+ vp(2)\n"
                             ".endc\n"
                             "R2 2 0 1k $comment\n");
    EXPECT_EQ(r.lines(), (Texts{"deck.cir:2: R1 1 0 1k", "deck.cir:3: .CONTROL", "deck.cir:4: echo $foo",
                                "deck.cir:5: print vdb(2) vp(2)", "deck.cir:7: .endc", "deck.cir:8: R2 2 0 1k"}));
}

TEST(ReadLines, the_comments_zest_spice_writes_are_kept_in_their_place) {
    const Read r = read_text("zest deck\n"
                             "* ZEST display: disp prn\n"
                             "* ZEST sweep: fsca log fstp 3 fmin 100 fmax 100000\n"
                             "* ZEST entry 1: R 1 2 1000\n"
                             "R1 1 2 1000\n"
                             "* ZEST entry 2: C 2 0 1e-06\n"
                             "+ m=1 ; continues the line before the comment\n"
                             "* ZEST entries are not a kind of comment kept\n"
                             "*ZEST sweep: nor is this\n"
                             "C2 2 0 1e-06\n");
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.lines(), (Texts{"deck.cir:2: * ZEST display: disp prn",
                                "deck.cir:3: * ZEST sweep: fsca log fstp 3 fmin 100 fmax 100000",
                                "deck.cir:4: * ZEST entry 1: R 1 2 1000", "deck.cir:5: R1 1 2 1000 m=1",
                                "deck.cir:6: * ZEST entry 2: C 2 0 1e-06", "deck.cir:10: C2 2 0 1e-06"}));
}

TEST(ReadLines, a_continuation_with_nothing_before_it_is_a_problem_at_its_line) {
    Files files;
    // The title can be continued like any line. In part.inc only a comment and an empty line
    // precede the first "+", and it must not reach back into the file that includes it. The reader
    // reports it and goes on, so R2 still gets its own continuation.
    files.files = {{"deck.cir", "t\n+ continues the title\n.include part.inc\nR9 1 0 1\n"},
                   {"part.inc", "* a comment first\n\n+ R1 1 0 1k\nR2 1 0 1k\n+ 2k\n"}};
    const Read r = read_from(files, "deck.cir");
    EXPECT_EQ(r.deck.title.text, "t continues the title");
    EXPECT_EQ(r.problem_texts(), Texts{"part.inc:3: +: a continuation line with no line before it to continue"});
    EXPECT_EQ(r.lines(), (Texts{"part.inc:4: R2 1 0 1k 2k", "deck.cir:4: R9 1 0 1"}));
}

TEST(ReadLines, the_title_that_looks_like_a_card_is_still_the_title_with_a_note) {
    struct Case {
        const char* title;
        const char* note; // "" for none
    };
    // The first letter alone is not enough for a note: "RC filter 5th order" and "Chebyshev low
    // pass 5th order" begin like a resistor and a capacitor, yet are ordinary titles. A warning on
    // those would be noise on many good decks.
    const Case cases[] = {
        {"V1 in 0 AC 1", "deck.cir:1: line 1 is the title: \"V1 in 0 AC 1\" is not read as an element"},
        {"R1 in out 1k", "deck.cir:1: line 1 is the title: \"R1 in out 1k\" is not read as an element"},
        {"vin IN gnd ac 1", "deck.cir:1: line 1 is the title: \"vin IN gnd ac 1\" is not read as an element"},
        {"E1 (3 0) (2 0) -10", "deck.cir:1: line 1 is the title: \"E1 (3 0) (2 0) -10\" is not read as an element"},
        {".ac dec 10 1 1meg", "deck.cir:1: line 1 is the title: \".ac dec 10 1 1meg\" is not read as a control card"},
        {"RC filter 5th order", ""},
        {"Chebyshev low pass 5th order", ""},
        {"Sallen-Key low-pass filter, 1 kHz", ""},
        {"X1 in out opamp", ""},
        {"Test circuit", ""},
        {"* a comment as the title", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Read r = read_text(std::string(c.title) + "\nR2 out 0 1k\n");
        EXPECT_EQ(r.deck.title.text, c.title);
        EXPECT_EQ(r.deck.title.place.line, 1U);
        // An empty note has the terminating zero as its first character, which counts as false, so
        // no notes are expected.
        EXPECT_EQ(r.note_texts(), *c.note ? Texts{c.note} : Texts{});
        EXPECT_EQ(r.lines(), Texts{"deck.cir:2: R2 out 0 1k"});
    }
}

TEST(ReadLines, end_is_dropped_and_ngspice_reads_on_past_it) {
    // Only a comment, an empty line and a second .end follow the first one, so nothing is read
    // past it and there is nothing to note.
    const Read ends = read_text("t\nR1 1 0 1k\n.END\n* comment\n\n.end\n");
    EXPECT_EQ(ends.lines(), Texts{"deck.cir:2: R1 1 0 1k"});
    EXPECT_TRUE(ends.notes.empty());

    const Read past = read_text("t\nR1 1 0 1k\n.end\n.control\nprint v(1)\n.endc\n.end\n");
    EXPECT_EQ(past.lines(), (Texts{"deck.cir:2: R1 1 0 1k", "deck.cir:4: .control", "deck.cir:5: print v(1)",
                                   "deck.cir:6: .endc"}));
    EXPECT_EQ(past.note_texts(), Texts{"deck.cir:3: ngspice reads on past .end: the lines after it are read too"});

    // .ends, .endc and .endl are not .end.
    const Read subckt = read_text("t\n.subckt amp 1 2\nR1 1 2 1k\n.ends amp\n.endsx\n");
    // The whole first field is compared, so .ends and even the unknown .endsx are left in the deck
    // for later stages to judge.
    EXPECT_EQ(subckt.lines(), (Texts{"deck.cir:2: .subckt amp 1 2", "deck.cir:3: R1 1 2 1k", "deck.cir:4: .ends amp",
                                     "deck.cir:5: .endsx"}));
}

TEST(ReadLines, card_is_compares_the_first_field_in_any_case) {
    // The second argument is given in lower case. The first field ends at a blank or a tab, and
    // blanks before it are skipped. A longer or shorter word is no match, which keeps .ends from
    // passing for .end.
    EXPECT_TRUE(card_is(".Include x.inc", ".include"));
    EXPECT_TRUE(card_is("  .ENDC", ".endc"));
    EXPECT_TRUE(card_is(".end\tx", ".end"));
    EXPECT_FALSE(card_is(".ends", ".end"));
    EXPECT_FALSE(card_is(".en", ".end"));
    EXPECT_FALSE(card_is("", ".end"));
}

// ---- Includes and library sections --------------------------------------

TEST(ReadIncludes, an_include_is_read_in_place_relative_to_the_file_that_names_it) {
    Files files;
    // Each relative path starts from the folder of the file that names it: "../../shared.inc" in
    // decks/sub becomes "shared.inc", while an absolute path is taken as it is. The three
    // spellings of the card and both kinds of quotes are covered. The "+ 3" continues the .include
    // card, so it must not be added to R1.
    files.files = {
        {"decks/top.cir", "top\n.include sub/part.inc\n.INC \"quoted name.inc\"\n.incl '/lib/abs.inc'\nR9 9 0 1\n"},
        {"decks/sub/part.inc", "R1 1 2 1k\n.include ../../shared.inc\n+ 3\nR2 2 0 1k\n"},
        {"shared.inc", "R3 3 0 1k\n.end\nR4 4 0 1k\n"},
        {"decks/quoted name.inc", "C1 1 0 1u\n"},
        {"/lib/abs.inc", "L1 1 0 1m\n"},
    };
    const Read r = read_from(files, "decks/top.cir");
    EXPECT_TRUE(r.problems.empty()) << r.problem_texts()[0];
    EXPECT_TRUE(r.notes.empty()); // .end in an included file is simply dropped
    EXPECT_EQ(r.deck.title.text, "top");
    EXPECT_EQ(r.lines(), (Texts{"decks/sub/part.inc:1: R1 1 2 1k", "shared.inc:1: R3 3 0 1k", "shared.inc:3: R4 4 0 1k",
                                "decks/sub/part.inc:4: R2 2 0 1k", "decks/quoted name.inc:1: C1 1 0 1u",
                                "/lib/abs.inc:1: L1 1 0 1m", "decks/top.cir:5: R9 9 0 1"}));
}

TEST(ReadIncludes, a_deck_in_memory_takes_its_includes_from_the_folder_given) {
    Files files;
    files.files = {{"there/a.inc", "R1 1 0 1k\n"}};
    Read r;
    // The name is used only for messages and the folder only for finding includes, since a deck
    // from standard input has no path to derive a folder from.
    r.deck = read_deck_text("t\n.include a.inc\n", "<standard input>", "there", files.loader(), r.problems, r.notes);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.lines(), Texts{"there/a.inc:1: R1 1 0 1k"});
}

TEST(ReadIncludes, missing_files_cycles_and_bad_includes_are_problems_at_the_line_that_asked) {
    Files files;
    // "./a.inc" has to be reduced to "a.inc" before the check for cycles, or the repeat would go
    // unseen for another round. Each kind of bad include stands between good lines, to show that
    // reading goes on after it.
    files.files = {
        {"top.cir", "t\n"
                    "R1 1 0 1k\n"
                    ".include gone.inc\n"
                    ".include a.inc\n"
                    ".include\n"
                    ".include binary.inc\n"
                    ".include top.cir\n"
                    ".endl\n"
                    "R2 2 0 1k\n"},
        {"a.inc", "Ra 1 0 1\n.include b.inc\n"},
        {"b.inc", "Rb 1 0 1\n.include ./a.inc\nRb2 1 0 1\n"},
        {"binary.inc", std::string("R\0\0", 3)},
    };
    const Read r = read_from(files, "top.cir");
    EXPECT_EQ(r.problem_texts(), (Texts{
                                     "top.cir:3: .include: cannot read \"gone.inc\": no such file",
                                     "b.inc:2: .include: a cycle of includes: a.inc -> b.inc -> a.inc",
                                     "top.cir:5: .include: an include that names no file",
                                     "binary.inc:0: : not a text deck (a NUL byte on line 1, and no UTF-16 "
                                     "byte-order mark)",
                                     "top.cir:7: .include: a cycle of includes: top.cir -> top.cir",
                                     "top.cir:8: .endl: a .endl with no .lib section before it",
                                 }));
    // Every problem is found in one pass, and the rest is still read.
    EXPECT_EQ(r.lines(), (Texts{"top.cir:2: R1 1 0 1k", "a.inc:1: Ra 1 0 1", "b.inc:1: Rb 1 0 1",
                                "b.inc:3: Rb2 1 0 1", "top.cir:9: R2 2 0 1k"}));
}

TEST(ReadIncludes, the_same_file_may_be_included_twice_and_the_top_deck_may_be_missing) {
    Files files;
    files.files = {{"top.cir", "t\n.include r.inc\n.include r.inc\n"}, {"r.inc", "R1 1 0 1\n"}};
    // A file counts towards a cycle only while it is still being read. The first r.inc is finished
    // when the second begins, so both are read, and both lines have the same place.
    EXPECT_EQ(read_from(files, "top.cir").lines(), (Texts{"r.inc:1: R1 1 0 1", "r.inc:1: R1 1 0 1"}));

    const Read gone = read_from(files, "nothing.cir");
    EXPECT_EQ(gone.problem_texts(), Texts{"nothing.cir:0: : no such file"});
    EXPECT_TRUE(gone.deck.lines.empty());
}

TEST(ReadIncludes, includes_end_at_the_depth_limit_the_byte_limit_and_the_file_limit) {
    // A chain of distinct files deeper than the limit (as links can make
    // of one file): the reader stops there with a problem, not a crash.
    Files deep;
    deep.files["top.cir"] = "t\n.include f1.inc\n";
    // The chain runs five files past the limit, so reading stops because of the depth and not
    // because the next file is missing.
    for (std::size_t i = 1; i <= max_include_depth + 5; ++i)
        deep.files["f" + std::to_string(i) + ".inc"] = "R" + std::to_string(i) + " 1 0 1\n.include f" +
                                                       std::to_string(i + 1) + ".inc\n";
    const Read d = read_from(deep, "top.cir");
    ASSERT_EQ(d.problems.size(), 1U);
    // The top deck is the first level, so with a limit of 64 the last file read is f63.inc, and
    // the problem stands at its include of f64.inc. One resistor from each of f1 to f63 gives the
    // 63 lines checked below.
    EXPECT_EQ(d.problems[0].place.file, "f" + std::to_string(max_include_depth - 1) + ".inc");
    EXPECT_EQ(d.problems[0].reason, "files included inside one another more than 64 deep");
    EXPECT_EQ(d.deck.lines.size(), max_include_depth - 1);

    // Each file including the next one twice: 2^40 copies of the last one
    // unless the bytes read are bounded.
    Files wide;
    wide.files["top.cir"] = "t\n.include w1.inc\n";
    // One MiB of text placed in a comment: it counts towards the bytes read although no line of it
    // is kept. About 64 such files reach the limit, while a chain of 40 stays within the depth
    // limit.
    const std::string big(1 << 20, 'x');
    for (int i = 1; i < 40; ++i) {
        const std::string next = "w" + std::to_string(i + 1) + ".inc";
        wide.files["w" + std::to_string(i) + ".inc"] = "* " + big + "\n.include " + next + "\n.include " + next + "\n";
    }
    wide.files["w40.inc"] = "R1 1 0 1\n";
    const Read w = read_from(wide, "top.cir");
    ASSERT_FALSE(w.problems.empty());
    EXPECT_EQ(w.problems[0].reason, "the deck and its includes come to more than 64 MiB");
    // A problem alone is not enough: the reader must also stop asking for files, or it would still
    // walk the whole tree.
    EXPECT_LE(wide.asked.size(), 200U);

    // The same with small files (a folder that links to itself, a file that
    // includes l/inc twice): the files read are bounded before the bytes are.
    Files small;
    small.files["top.cir"] = "t\n.include s1.inc\n";
    // These files have about 34 bytes, so 64 MiB would take nearly two million of them. The limit
    // of 1000 files must stop the reading long before that.
    for (int i = 1; i < 40; ++i) {
        const std::string next = "s" + std::to_string(i + 1) + ".inc";
        small.files["s" + std::to_string(i) + ".inc"] = ".include " + next + "\n.include " + next + "\n";
    }
    small.files["s40.inc"] = "R1 1 0 1\n";
    const Read sm = read_from(small, "top.cir");
    ASSERT_FALSE(sm.problems.empty());
    EXPECT_EQ(sm.problems[0].reason, "the deck and its includes come to more than 1000 files read");
    // One request beyond the limit is allowed, as the limit may be noticed only after the file was
    // asked for.
    EXPECT_LE(small.asked.size(), max_files_read + 1);
}

TEST(ReadIncludes, a_library_section_is_taken_alone_and_may_pull_in_another) {
    Files files;
    // A .lib with two words calls a section of a file, and with one word it begins a section. TT
    // finds tt, as case is ignored. The section tt calls common in its own file, which is no cycle
    // because the sections differ, and both its paths start from the folder models.
    files.files = {
        {"top.cir", "t\n.lib 'models/corners.lib' TT\n.lib models/corners.lib nosuch\nR9 9 0 1\n"},
        {"models/corners.lib", "* corners\n"
                               "Rskip 1 0 1\n"
                               ".lib ff\n"
                               "Rff 1 0 1\n"
                               ".endl ff\n"
                               ".lib tt\n"
                               "Rtt 1 0 1\n"
                               ".lib \"corners.lib\" common\n"
                               "+ ignored words after the section\n"
                               ".include part.inc\n"
                               ".endl tt\n"
                               ".lib common\n"
                               "Rcommon 1 0 1\n"
                               ".endl\n"},
        {"models/part.inc", "Rpart 1 0 1\n.lib inner\nRinner 1 0 1\n.endl\n"},
    };
    const Read r = read_from(files, "top.cir");
    // Rskip, outside any section, and Rff, in another one, are left out. Rcommon stands where its
    // section was called, between Rtt and Rpart, although it comes later in the file.
    EXPECT_EQ(r.lines(), (Texts{"models/corners.lib:7: Rtt 1 0 1", "models/corners.lib:13: Rcommon 1 0 1",
                                "models/part.inc:1: Rpart 1 0 1", "top.cir:4: R9 9 0 1"}));
    EXPECT_EQ(r.problem_texts(),
              Texts{"top.cir:3: .lib: no section \"nosuch\" in \"models/corners.lib\""});
    // A .lib block met in a file read whole is skipped, and said.
    EXPECT_EQ(r.note_texts(), Texts{"models/part.inc:2: the .lib section \"inner\" (lines 2 to 4) is not read: a "
                                    "library section is read through .lib FILE SECTION"});
}

TEST(ReadIncludes, library_sections_that_never_end_or_call_themselves_are_problems) {
    Files files;
    // In top.cir the single word after .lib makes it the start of a section, which then takes in
    // R1 and never ends. In loop.lib the sections a and b call each other. In open.lib neither
    // section has an .endl, so b begins while a is still open.
    files.files = {
        {"top.cir", "t\n.lib opamp.sub\nR1 1 0 1\n"},
        {"loop.cir", "t\n.lib loop.lib a\n.lib open.lib a\n.lib open.lib b\n"},
        {"loop.lib", ".lib a\nRa 1 0 1\n.lib loop.lib b\n.endl\n.lib b\n.lib loop.lib a\n.endl\n"},
        {"open.lib", ".lib a\nRa 1 0 1\n.lib b\nRb 1 0 1\n"},
    };
    // LTspice's ".lib FILE": a section start with no end, not a silent
    // loss of the rest of the deck.
    const Read lt = read_from(files, "top.cir");
    EXPECT_EQ(lt.problem_texts(),
              Texts{"top.cir:2: .lib: \"opamp.sub\" begins a library section that has no .endl; ngspice reads a "
                    "library section as .lib FILE SECTION, a whole file as .include FILE"});
    EXPECT_TRUE(lt.deck.lines.empty());

    const Read loop = read_from(files, "loop.cir");
    // A cycle is told by file and section together, so the step from a to b within loop.lib is
    // allowed and only the return to a is refused. Asking for a in open.lib gives two problems,
    // the start of b inside it and its missing end; asking for b gives one.
    EXPECT_EQ(loop.problem_texts(),
              (Texts{"loop.lib:6: .lib: a cycle of includes: loop.lib (section a) -> loop.lib (section b) -> "
                     "loop.lib (section a)",
                     "open.lib:3: .lib: the section \"b\" begins inside the section \"a\", before its .endl",
                     "open.lib:1: .lib: the section \"a\" has no .endl",
                     "open.lib:3: .lib: the section \"b\" has no .endl"}));
    // Rb appears twice: section a, never closed, runs on to the end of the file and takes it in,
    // and then section b is read on its own.
    EXPECT_EQ(loop.lines(), (Texts{"loop.lib:2: Ra 1 0 1", "open.lib:2: Ra 1 0 1", "open.lib:4: Rb 1 0 1",
                                   "open.lib:4: Rb 1 0 1"}));
}

TEST(ReadIncludes, the_real_loader_reads_files_and_says_why_it_cannot) {
    const auto folder = std::filesystem::temp_directory_path() / "zest-read-test";
    // The folder has a fixed name, so files left by a run that stopped early are cleared first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sub");
    {
        // Each unnamed stream closes its file at the end of its statement, so both files are
        // complete before the reader opens them.
        std::ofstream(folder / "top.cir", std::ios::binary) << "t\r\n.include sub/r.inc\r\n";
        std::ofstream(folder / "sub" / "r.inc", std::ios::binary) << "R1 1 0 1\xB5\r\n.include gone.inc\r\n";
    }
    Read r;
    const std::string top = (folder / "top.cir").string();
    r.deck = read_deck_lines(top, load_deck_file, r.problems, r.notes);
    ASSERT_EQ(r.deck.lines.size(), 1U);
    // The byte B5 comes out as C2 B5, so a file from disk gets the same decoding as the decks in
    // memory.
    EXPECT_EQ(r.deck.lines[0].text, "R1 1 0 1\xC2\xB5");
    EXPECT_EQ(r.deck.lines[0].place.file, (folder / "sub" / "r.inc").string());
    ASSERT_EQ(r.problems.size(), 1U);
    // The path in the message shows that gone.inc was looked for beside r.inc, in sub, and not
    // beside the top deck.
    EXPECT_EQ(r.problems[0].reason, "cannot read \"" + (folder / "sub" / "gone.inc").string() + "\": no such file");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zest::spice
