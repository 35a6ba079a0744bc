#include "spice/import.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>

#include "spice/expand.h"

namespace zest::spice {

namespace {

// Problems and notes in deck order: the order of the deck's lines as read,
// the lines of an include in place of the line that asks for it. A place
// that is no line of the deck as read (the .include line itself, a comment)
// stands just before the next line of its file that is; those of a file as
// a whole come last. A stage's own order is kept among equals.
class DeckOrder {
  public:
    explicit DeckOrder(const ReadDeck& read) {
        std::size_t i = 0;
        lines_[read.title.place.file][read.title.place.line] = i++;
        for (const Line& l : read.lines) lines_[l.place.file].emplace(l.place.line, i++);
    }
    std::size_t key(const Place& p) const {
        const auto file = lines_.find(p.file);
        if (p.line == 0 || file == lines_.end()) return std::numeric_limits<std::size_t>::max();
        const auto next = file->second.lower_bound(p.line);
        if (next == file->second.end()) return 2 * std::prev(next)->second + 1;
        return next->first == p.line ? 2 * next->second : 2 * next->second - 1;
    }
    template <typename Said>
    void sort(std::vector<Said>& said) const {
        std::stable_sort(said.begin(), said.end(),
                         [this](const Said& a, const Said& b) { return key(a.place) < key(b.place); });
    }

  private:
    std::map<std::string, std::map<std::size_t, std::size_t>> lines_; // file -> line -> position
};

// The later stages on a deck as read; the deck only when no stage found a
// problem.
void translated(const ReadDeck& read, const TranslateOptions& options, ImportResult& r) {
    // A deck that could not be read as a whole (not a text deck, not there)
    // has no cards for the later stages, only problems they would invent.
    for (const Problem& p : r.problems)
        if (p.place.line == 0 && p.place.file == read.title.place.file) return;
    const ExpandedDeck expanded = expand_deck(read, r.problems, r.notes);
    auto deck = translate_deck(expanded, options, r.problems, r.notes);
    const DeckOrder order(read);
    order.sort(r.problems);
    order.sort(r.notes);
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
