// The echo line: what the last read took in, in the fixed form the logfile
// holds. `echo` shows it when it came from a command file and, while logging,
// keeps it for the logfile.
//
// The logfile holds only complete commands, so that a refusal or a command
// file that runs out leaves it replayable: the lines of a command wait until
// the command has read all it needs (commit_log writes them, at once and in
// one write) or is dropped (discard_log forgets them).
#pragma once

#include <string_view>

#include "shell/zest.h"

namespace zest {

// echoline := text, cut to its 80 characters; then echo.
void set_echoline(Zest& z, std::string_view text);
void echo(Zest& z);
// The same, with `logged` for the logfile in place of echoline: the whole of
// an entry line that echoline holds cut.
void echo(Zest& z, std::string_view logged);

void commit_log(Zest& z);
void discard_log(Zest& z);

// Closes the logfile, if one is open, with everything written to it, and
// ends logging.
void end_logging(Zest& z);

} // namespace zest
