// The ZEST command file of an imported deck: what G replays to the deck's
// circuit and settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spice/netlist.h"

namespace zest::spice {

// One turn of the MODIFY DEFAULTS dialogue: the parameter word and the line
// that answers it (none for ext, which only toggles).
struct Turn {
    std::string word;
    std::optional<std::string> answer;
};

// The turns that set what the deck gives, on a replay that starts from the
// start values: the sweep's scale and step always when the step is to be
// derived from fstp, every other setting when it differs from its start
// value (the gain limits in an order that each accepts), in when it is not
// node 1, out when it is not the highest node.
std::vector<Turn> modify_turns(const ImportedDeck& d);

// The command file: each entry's letter and entry line (the comment after
// the numbers, which the entry does not read), the MODIFY dialogue, N, and
// after it (where ZEST no longer reads) the node numbering and the notes.
// Lines end with CR LF.
std::string command_file_text(const ImportedDeck& d, const std::string& deck_name);

} // namespace zest::spice
