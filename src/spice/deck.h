// A ZEST circuit as an ngspice deck: the element models of the entries as
// SPICE elements, a 1 V AC source at the input node, the sweep of the
// settings as an .ac line and the gain and phase of the output node printed.
//
// Each element's lines follow a comment that names the entry it came from,
// in a form the deck reader takes back ("* ZEST entry 3: R 1 2 1000 (...)"):
// reading such a deck gives the entries themselves, bit for bit, as long as
// the lines under the comment are still the ones written here. The display
// settings, which SPICE has no place for, and the sweep settings to every
// digit travel the same way.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "circuit/store.h"
#include "real.h"
#include "session/settings.h"

namespace zest::spice {

// The shortest decimal text that reads back as the same double.
std::string deck_number(Real x);

// The lines of the element that was entered k-th, each element named after
// its letter and k (R3, LP4 LS4 KT4 for a transformer, ...).
std::vector<std::string> element_lines(const EnteredElement& e, int k);

// The comment before them: "* ZEST entry k: R 1 2 1000", then " (" and
// `origin` and ")" when an origin is given.
std::string entry_comment(const EnteredElement& e, int k, const std::string& origin);
constexpr std::string_view entry_comment_start = "* ZEST entry ";

// The frequencies the sweep steps to with these settings: fmin, then by
// fdel (a factor on the log scale, an increment on the lin scale) while not
// above fmax (allowing for the rounding of the steps), at most 32767.
std::vector<Real> sweep_frequencies(const Settings& s);

// The .ac line that sweeps the same frequencies: lin with the same number of
// points from the first to the last (also for a sweep of one point, which
// ngspice's dec does not sweep), or dec with the points per decade of the
// step. `exact` is false when no whole number of points per decade gives
// the step; the line then has the nearest count and `note` says so.
struct AcLine {
    std::string line;
    bool exact = true;
    std::string note;
};
AcLine ac_line(const Settings& s, const std::vector<Real>& frequencies);

// The comments that carry the settings SPICE has no place for: the display
// ("* ZEST display: disp prn ymax 40", only what differs from the start
// values; empty when nothing does) and the sweep to every digit ("* ZEST
// sweep: fsca log fstp 3 fmin 100 fmax 100000", with "fdel 2.1544" when
// the step was never derived from fstp).
std::string display_comment(const Settings& s);
std::string sweep_comment(const Settings& s);
constexpr std::string_view display_comment_start = "* ZEST display:";
constexpr std::string_view sweep_comment_start = "* ZEST sweep:";

// Whether a line is one of the comments above, which the import reads.
inline bool is_zest_comment(std::string_view line) {
    return line.starts_with(entry_comment_start) || line.starts_with(display_comment_start) ||
           line.starts_with(sweep_comment_start);
}

// Whether fdel is the step that fstp gives on the scale of fsca.
bool step_derived(const Settings& s);

// An element and the line of the command file whose command entered it.
struct SourcedElement {
    EnteredElement element;
    std::size_t line = 0;
};

// The whole deck, lines ended by "\n". `source` names the command file.
// The frequencies must not be empty.
std::string write_deck(const std::string& source, const std::vector<SourcedElement>& elements,
                       const Settings& s, const AcLine& ac);

} // namespace zest::spice
