// The corpus of SPICE decks (tests/spice/corpus) against ngspice. Each deck
// is imported by the built zest-spice as a user runs it; a deck that comes in
// is replayed in zest with the table display and the external dump on, and
// the rows of its printfile are compared with ngspice run on the deck itself
// at the frequencies of those rows. A deck that is refused must name its file
// and line. The results also make the Markdown table of the README.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "real.h"

namespace zest::oracle::corpus {

// What a deck's own comment says its input and output are:
// "* corpus: in NODE out NODE". ngspice is asked for these nodes; without
// the comment, for the nodes the import names. A deck that prints no output
// of its own names it for the import as a user does: "... --out NODE".
struct Expected {
    std::string in;
    std::string out;
    std::string out_option; // the NODE of --out, empty when none is given
};
std::optional<Expected> expected_of(const std::string& deck_text);

// A number as a row of the table writes it, with half a unit of its last
// digit: the table shows the value only to within `half`.
struct Shown {
    Real value = 0;
    Real half = 0;
};
Shown shown_of(const std::string& field);

// One row of the printfile: frequency and gain; the phase (from its own
// column and, finer, from the delay column) when the gain is not zero.
struct Row {
    Shown f;
    Shown gain;
    bool has_phase = false;
    Shown phase;
    Shown delay;
};
// The rows of a printfile's text (its heading skipped).
std::vector<Row> rows_of_printfile(const std::string& text);

// The deck as ngspice is to run it: decoded to UTF-8 when it is UTF-16, its
// byte-order mark dropped, its own analyses, outputs, .control blocks and
// .end cards left out (what follows .end stays: ngspice reads on past it),
// and a .control block that runs each
// frequency of `rows` with the two points half a unit of its last digit on
// either side, writing v(out) and v(in) to `data_file`.
std::string ngspice_deck(const std::string& deck_text, const std::vector<Row>& rows,
                         const std::string& in, const std::string& out,
                         const std::string& data_file);

// A refusal line of zest-spice: "FILE:LINE: reason" or "FILE: reason", FILE
// a file in `folder` and LINE one of its lines. Returns the reason, nothing
// when the line is not of that form.
std::optional<std::string> refusal_reason(const std::string& line,
                                          const std::filesystem::path& folder);

struct DeckResult {
    std::string name;
    bool came_in = false;
    std::string nodes;   // as the import counts them
    std::string entries; // the same
    std::string in, out; // node names ngspice was asked for
    int compared = 0;
    int at_line_floor = 0;
    Real worst_gain = 0;  // relative, the table's rounding included
    Real worst_phase = 0; // degrees, the same
    std::string refusal;  // the first reason, when refused
    // What must not happen: a refusal that names no file and line, a deck
    // that comes in and disagrees with ngspice or cannot be replayed.
    std::vector<std::string> faults;
    // A fault of the importer that the corpus's list of known faults names:
    // reported, not failed, until the importer mends it.
    bool known = false;
};

// The decks of the corpus's known-faults.txt: one deck name at the start of
// each line that is not blank or a "#" comment.
std::vector<std::string> known_faults(const std::string& text);

// Imports and checks one deck of `corpus_copy` (a copy of the corpus folder
// that ngspice's own files may be written beside), with work files in `work`.
DeckResult check_deck(const std::filesystem::path& corpus_copy, const std::string& file_name,
                      const std::filesystem::path& work);

// The Markdown table of the README.
std::string markdown_table(const std::vector<DeckResult>& results);

} // namespace zest::oracle::corpus
