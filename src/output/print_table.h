// The print table: one heading line at the start of a sweep and one row per
// frequency (frequency, gain in V/V and dB, phase, delay, period). Each line
// goes to the screen and, while the printfile is open, to the printfile.
#pragma once

#include <string>

#include "real.h"
#include "session/zest.h"

namespace zest {

// The heading line. The screen gives the first two columns 16 characters
// (76 in all); the printfile gives them 12 (68 in all).
std::string print_heading(bool for_file);

// One row. A positive gain gives the full 74-character row; any other gain
// ends the row after the gain field and its two blanks.
std::string print_row(Real gain, Real phase, Real freq);
// The same into `row`, whose room is reused.
void print_row_into(std::string& row, Real gain, Real phase, Real freq);

void print_header(Zest& z);

// Writes the row of one point.
void print_line(Zest& z, Real gain, Real phase, Real freq);

} // namespace zest
