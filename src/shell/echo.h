// The echo line: what the last read took in, in the fixed form the logfile
// holds. `echo` shows it when it came from a command file and appends it to
// the logfile while logging.
#pragma once

#include <string_view>

#include "shell/zest.h"

namespace zest {

// echoline := text, cut to its 80 characters; then echo.
void set_echoline(Zest& z, std::string_view text);
void echo(Zest& z);

} // namespace zest
