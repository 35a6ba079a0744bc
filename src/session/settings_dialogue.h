// The settings of a session as the logfile holds them: one MODIFY DEFAULTS
// dialogue that a replay reads to reach them.
#pragma once

#include <string>
#include <vector>

#include "session/settings.h"

namespace zest {

// The lines of one MODIFY dialogue that brings a fresh session, once the
// circuit's elements are entered again (highnode as in `s`, outnode raised
// with it), to the settings `s`: "M", each setting that differs as its
// keyword and answer, then "none". Empty when nothing differs. A replayed
// turn derives fdel from fstp, so a dialogue that only has to derive it is
// "M" and "none".
std::vector<std::string> settings_dialogue(const Settings& s);

} // namespace zest
