// zest-spice, the second program of the package: a circuit from a ZEST
// command file to an ngspice deck (export) and from a SPICE netlist to a
// ZEST command file (import).
//
// Export replays the command file in the program itself, on a platform with
// no keyboard, a screen that keeps only the refusals, and pauses that return
// at once: the circuit and the settings are exactly those that G would leave,
// and an entry zest refuses is left out the same way (and reported).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "spice/deck.h"
#include "spice/netlist.h"

namespace zest {

// What a replay of a command file left, or why it cannot be exported.
struct ExportReading {
    std::vector<spice::SourcedElement> elements;
    Settings settings;
    std::vector<std::string> warnings; // "FILE:LINE: LETTER: message"
    std::optional<spice::Refusal> refusal;
    std::size_t analyze_line = 0; // the N that ended the replay, 0 for none
};

// Replays the command file `path` (as given, relative to the current folder).
ExportReading replay_command_file(const std::string& path);

// The deck of a command file, or its refusal.
struct ExportResult {
    std::string deck;
    std::vector<std::string> warnings;
    std::optional<spice::Refusal> refusal;
};
ExportResult export_deck(const std::string& path);

// The whole program: arguments without the program name; messages to
// `out` and `err`. Returns the exit status: 0 done, 1 refused, 2 usage.
int run_zest_spice(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zest
