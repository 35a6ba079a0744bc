#include "spice/import.h"

#include <algorithm>
#include <limits>

#include "spice/expand.h"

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

// The later stages on a deck as read; the deck only when no stage found a
// problem.
void translated(const ReadDeck& read, const TranslateOptions& options, ImportResult& r) {
    const ExpandedDeck expanded = expand_deck(read, r.problems, r.notes);
    auto deck = translate_deck(expanded, options, r.problems, r.notes);
    sort_in_deck_order(r.problems);
    sort_in_deck_order(r.notes);
    if (r.problems.empty()) r.deck = std::move(deck);
}

std::string place_text(const Place& p) {
    return p.line == 0 ? p.file : p.file + ":" + std::to_string(p.line);
}

} // namespace

ImportResult import_deck_file(const std::string& path, const LoadFile& load,
                              const TranslateOptions& options) {
    ImportResult r;
    const ReadDeck read = read_deck_lines(path, load, r.problems, r.notes);
    translated(read, options, r);
    return r;
}

ImportResult import_deck_text(std::string_view text, const std::string& name,
                              const TranslateOptions& options, const std::string& folder,
                              const LoadFile& load) {
    ImportResult r;
    const ReadDeck read = read_deck_text(text, name, folder, load, r.problems, r.notes);
    translated(read, options, r);
    return r;
}

std::string problem_text(const Problem& p) {
    if (p.place.line == 0 || p.element.empty()) return place_text(p.place) + ": " + p.reason;
    return place_text(p.place) + ": " + p.element + ": " + p.reason;
}

std::string note_text(const Note& n) { return place_text(n.place) + ": note: " + n.text; }

} // namespace zest::spice
