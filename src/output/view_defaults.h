// The VIEW DEFAULTS screen: the current settings, with the capitalised
// beginnings of the labels being the words that MODIFY DEFAULTS takes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "session/settings.h"
#include "session/zest.h"

namespace zest {

// The screen's lines, each ended by a line end when written. With the external
// dump off, its text and the logfile text share one line.
std::vector<std::string> view_defaults_lines(const Settings& s);

// Index in view_defaults_lines of the frequency scale line ("FSCAle ..."),
// after which drawing the screen derives fdel.
constexpr std::size_t view_scale_line = 8;

// Clears the screen, writes the lines and derives fdel from fstp right after
// the frequency scale line.
void view_defaults(Zest& z);

} // namespace zest
