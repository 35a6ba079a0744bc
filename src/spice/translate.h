// The translating stage: the cards of an expanded deck as ZEST entries.
//
// Node names are compared without regard to case, as SPICE does; a voltage
// source with no AC value is a short at AC, so its two nodes become one
// node; a current source with no AC value is open and left out. The input is
// the node the one AC source (voltage or current) drives against the ground;
// the output is the first node voltage the deck prints that is not the input
// (or the node named by the caller). Everything ZEST cannot represent is a
// Problem at the card that holds it; the stage goes on, so that every
// problem of the deck is found in one pass.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "circuit/store.h"
#include "session/settings.h"
#include "spice/stages.h"

namespace zest::spice {

// An entry of the command file and the comment that goes with it.
struct ImportedEntry {
    EnteredElement element;
    std::string comment;
};

struct ImportedDeck {
    std::vector<ImportedEntry> entries;
    // Deck node names in the order of their ZEST numbers 1, 2, ...; the
    // names of nodes joined into one are given as "a = b".
    std::vector<std::string> nodes;
    // The settings the deck gives (the start values where it says nothing).
    // A replay derives the step from fstp; a deck zest-spice wrote from a
    // session whose step never was derived keeps the start step, which is
    // what such a replay has too.
    Settings settings;
    int innode = 1;
    int outnode = 1;
    int highnode = 1;
    // "in: node N (NAME), driven by ELEMENT (line L)" and
    // "out: node N (NAME), printed on line L".
    std::string in_choice;
    std::string out_choice;
    // The lines the command file keeps after its N: the choices and the
    // notes of every stage.
    std::vector<std::string> notes;
};

struct TranslateOptions {
    // The output node named on the command line, which a deck that prints no
    // node voltage needs; it wins over the deck's own.
    std::optional<std::string> out_node;
};

// The deck as entries, or nullopt when it holds anything ZEST cannot
// represent (each such thing added to `problems`). Notes say what was
// dropped or assumed.
std::optional<ImportedDeck> translate_deck(const ExpandedDeck& deck, const TranslateOptions& options,
                                           std::vector<Problem>& problems, std::vector<Note>& notes);

} // namespace zest::spice
