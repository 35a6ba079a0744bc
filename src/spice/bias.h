// The bias stage: a deck's transistors and diodes (D, Q, J, M and Z cards) at
// the operating point ngspice finds for the deck as written, each replaced
// by its small-signal circuit of R, C, L and G cards (devices.h). A deck
// without such devices passes unchanged and ngspice is not run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "spice/stages.h"

namespace zest::spice {

// Runs ngspice on a deck text; the text it printed, or nullopt and why.
using RunNgspice = std::function<std::optional<std::string>(const std::string& deck, std::string& error)>;

// Whether a card is one the stage replaces or refuses: D, Q, J, M, and Z
// (a MESFET).
bool needs_operating_point(const Card& card);

ExpandedDeck bias_deck(const ExpandedDeck& deck, const RunNgspice& run, std::vector<Problem>& problems,
                       std::vector<Note>& notes);

// The name under which a card of this kind goes to ngspice: its own when it
// begins with its letter, else the letter, a dot and the name ("q.x1.q1"),
// as ngspice itself names the elements of a subcircuit; in lower case.
std::string element_name(char kind, const std::string& name);

// A card as a line of an ngspice deck: its fields, its name and the names
// it refers to (the inductors of a K, the ammeter of an F or H) as
// element_name gives them.
std::string ngspice_line(const Card& card);

// The real ngspice: the deck written to a temporary folder and run by
// `ngspice -b` (no shell), for at most `timeout_ms`.
RunNgspice ngspice_program(int timeout_ms = 60000);

// How to install ngspice, for the refusal of a deck that needs it.
constexpr const char* ngspice_missing =
    "ngspice is not installed; it finds the operating point of transistors and diodes "
    "(Debian: apt-get install ngspice)";

} // namespace zest::spice
