// The plain records a deck passes from stage to stage on its way to a ZEST
// command file:
//
//   read       bytes of the deck and of its includes -> ReadDeck (lines)
//   expand     ReadDeck -> ExpandedDeck (parameters evaluated, subcircuits
//              flattened: every card an element or control card of the top)
//   bias       ExpandedDeck -> ExpandedDeck (transistors and diodes replaced
//              by their small-signal circuits at ngspice's operating point)
//   translate  ExpandedDeck -> ImportedDeck (entries, node numbers, in, out,
//              the sweep)
//   write      ImportedDeck -> the command file's text
//
// Each stage adds its refusals to one Problems list and goes on where it can,
// so that every problem of a deck is reported in one pass, in deck order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zest::spice {

// Where a line of a deck stands: the file (as the user or the .include names
// it) and its 1-based line; line 0 stands for the file as a whole.
struct Place {
    std::string file;
    std::size_t line = 0;
};

// One reason a deck cannot be taken: "FILE:LINE: ELEMENT: reason".
struct Problem {
    Place place;
    std::string element;
    std::string reason;
};

// A note for the terminal: something dropped or assumed ("ignored .tran").
struct Note {
    Place place;
    std::string text;
};

// One logical line of a deck: continuation lines joined to it by a blank,
// comments removed, the text decoded to UTF-8. `place` is where it begins.
struct Line {
    Place place;
    std::string text;
};

// A deck as read: its title line, then every other line in order, with the
// lines of each .include (and .lib section) in place of the line that asked
// for it. `.end` is not among the lines; what follows it is, since ngspice
// reads on past it (a note says so). A .control block's lines are kept with
// its `.control` and `.endc` lines. The ZEST comments of a deck that
// zest-spice wrote ("* ZEST entry", "* ZEST display:", "* ZEST sweep:") are
// kept as lines, since the later stages read them.
struct ReadDeck {
    Line title;
    std::vector<Line> lines;
};

// A card after expansion: an element of the flattened circuit or a control
// card of the top level (".ac", ".print", ...). `fields` are the card's
// fields as SPICE splits them (blanks, commas, "a = b" as "a=b", parenthesised
// node pairs opened), every `{expr}` and `'expr'` replaced by its value
// written in full (the shortest decimal text that reads back as the double).
// An element inside a subcircuit instance has its names made local:
// fields[0] is "x1.r1" for R1 of instance X1, its internal nodes "x1.n2";
// `kind` is the element's letter in upper case ('R', 'Q', '.' for a control
// card), so the name need not begin with it.
struct Card {
    Place place;
    char kind = 0;
    std::vector<std::string> fields;
};

// A deck after expansion: the cards of the top level in deck order, the
// .model cards (fields as above, names in lower case) for the bias stage, and
// the ZEST comments and .control lines kept as read.
struct ExpandedDeck {
    Line title;
    std::vector<Card> cards;
    std::vector<Card> models;
    std::vector<Line> zest_comments;
    std::vector<Line> control;
    // Transistors and diodes the bias stage replaced by their equivalents;
    // its note says the temperature they were biased at.
    std::size_t biased = 0;
    std::size_t own_nodes = 0; // the nodes of their own the equivalents add
};

} // namespace zest::spice
