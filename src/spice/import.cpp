#include "spice/import.h"

#include <algorithm>
#include <limits>

#include "spice/netlist.h"

namespace zest::spice {

namespace {

// Problems and notes in deck order: by line, those of the file as a whole
// last; a stage's own order kept among equals.
template <typename Said>
void sort_in_deck_order(std::vector<Said>& said) {
    const auto key = [](const Said& p) {
        return p.place.line == 0 ? std::numeric_limits<std::size_t>::max() : p.place.line;
    };
    std::stable_sort(said.begin(), said.end(),
                     [&](const Said& a, const Said& b) { return key(a) < key(b); });
}

std::string place_text(const Place& p) {
    return p.line == 0 ? p.file : p.file + ":" + std::to_string(p.line);
}

} // namespace

ImportResult import_deck_text(std::string_view text, const std::string& name,
                              const TranslateOptions& options) {
    ImportResult r;
    const ExpandedDeck deck = interim_expanded_deck(text, name, r.problems);
    auto translated = translate_deck(deck, options, r.problems, r.notes);
    sort_in_deck_order(r.problems);
    sort_in_deck_order(r.notes);
    if (r.problems.empty()) r.deck = std::move(translated);
    return r;
}

std::string problem_text(const Problem& p) {
    if (p.place.line == 0 || p.element.empty()) return place_text(p.place) + ": " + p.reason;
    return place_text(p.place) + ": " + p.element + ": " + p.reason;
}

std::string note_text(const Note& n) { return place_text(n.place) + ": " + n.text; }

} // namespace zest::spice
