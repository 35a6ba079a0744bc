// A SPICE netlist as a ZEST command file. The deck reader takes the elements
// ZEST has entries for, numbers the nodes, and finds the input (the node of
// the AC voltage source), the output (the first node voltage printed or
// probed) and the sweep (.ac); anything ZEST cannot represent is refused
// with the line and the element that hold it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/store.h"
#include "real.h"
#include "session/settings.h"

namespace zest::spice {

// Why a deck (or a command file) cannot be taken: the line (1-based, 0 for
// the file as a whole), the element or control line, and the reason.
struct Refusal {
    std::size_t line = 0;
    std::string element;
    std::string reason;
};

// "FILE:LINE: ELEMENT: reason" ("FILE: reason" for the whole file).
std::string refusal_text(const std::string& file, const Refusal& r);

// The lines of a text, each ending at CR, LF or CR LF (as a command file's).
std::vector<std::string> split_lines(std::string_view text);

// A value as SPICE writes it: a number, then at most one scale (f p n u m k
// meg g t, and mil; "m" is milli) and unit letters, which are ignored.
// Case does not matter. Nullopt for anything else (a digit or sign after the
// scale, as in "4k7"; no number; a value beyond the range of a double).
std::optional<Real> spice_value(std::string_view text);

// An entry of the command file and the comment that goes with it.
struct ImportedEntry {
    EnteredElement element;
    std::string comment;
};

struct ImportedDeck {
    std::vector<ImportedEntry> entries;
    // Deck node names in the order of their ZEST numbers 1, 2, ...
    std::vector<std::string> nodes;
    // The settings the deck gives (the start values where it says nothing),
    // and whether the replay must derive the step from fstp (it is not when
    // the deck came from a command file whose step never was).
    Settings settings;
    bool derive_step = true;
    int innode = 1;
    int outnode = 0; // 0: the deck prints no node voltage
    int highnode = 1;
    std::vector<std::string> notes;
};

// The deck, or the first thing in it that has no ZEST form. The first line
// of a deck is its title, as in SPICE.
struct DeckReading {
    std::optional<ImportedDeck> deck;
    Refusal refusal;
};
DeckReading read_deck(std::string_view text);

} // namespace zest::spice
