// The ZEST command file of an imported deck: what G replays to the deck's
// circuit and settings.
#pragma once

#include <string>
#include <vector>

#include "spice/translate.h"

namespace zest::spice {

// The command file: each entry's letter and entry line (the comment after
// the numbers, which the entry does not read), the MODIFY dialogue, N, and
// after it (where ZEST no longer reads) the node numbering and the notes.
// Lines end with CR LF.
std::string command_file_text(const ImportedDeck& d, const std::string& deck_name);

} // namespace zest::spice
