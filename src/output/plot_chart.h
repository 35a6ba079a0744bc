// The plot chart: a seven-line scale heading at the start of a sweep, then one
// row per frequency: the frequency in a scaled unit and a strip of
// plotwidth + 1 positions with the gain marked "G" (or "E" when it is off the
// scale) and the phase marked "P". Each line goes to the screen and, while the
// plotfile is open, to the plotfile.
#pragma once

#include <array>
#include <string>

#include "real.h"
#include "session/settings.h"
#include "session/zest.h"

namespace zest {

// Gain labels at the grid marks (even marks on line 2, odd marks on line 3),
// the rule, the phase labels -200 to 200 and the rule again.
std::array<std::string, 7> plot_heading(const Settings& s);

// One row: `gain` in V/V, `phase` in degrees, `freq` in Hz, `line` the row
// number in the sweep (every fifth row is dashed). Both marks always fall
// inside the strip; a negative plotwidth draws as 0.
std::string plot_row(const Settings& s, Real gain, Real phase, Real freq, int line);
// The same into `row`, whose room is reused: a sweep writes its rows without
// allocating.
void plot_row_into(std::string& row, const Settings& s, Real gain, Real phase, Real freq, int line);

void plot_header(Zest& z);
void plot_line(Zest& z, Real gain, Real phase, Real freq, int line);

} // namespace zest
