// A SPICE deck as a ZEST command file, through the stages of stages.h: the
// deck read, expanded and translated, every problem of every stage listed
// in deck order, and what each stage dropped or assumed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spice/read.h"
#include "spice/stages.h"
#include "spice/translate.h"

namespace zest::spice {

struct ImportResult {
    std::optional<ImportedDeck> deck; // nullopt when there is any problem
    std::vector<Problem> problems;    // in deck order
    std::vector<Note> notes;
};

// The deck at `path` (its includes relative to its folder), its files read
// through `load`.
ImportResult import_deck_file(const std::string& path, const LoadFile& load,
                              const TranslateOptions& options);

// The deck in `text`, named `name` in the messages, its includes relative
// to `folder`.
ImportResult import_deck_text(std::string_view text, const std::string& name,
                              const TranslateOptions& options, const std::string& folder = ".",
                              const LoadFile& load = load_deck_file);

// "FILE:LINE: ELEMENT: reason"; "FILE: reason" for the file as a whole.
std::string problem_text(const Problem& p);
// "FILE:LINE: note: text"; "FILE: note: text" for the file as a whole (a
// note is never read as a problem).
std::string note_text(const Note& n);

} // namespace zest::spice
