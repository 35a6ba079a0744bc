// The logfile and command files: FORM SCRIPT FILE (F) and GET SCRIPT FILE (G).
#pragma once

#include "session/zest.h"

namespace zest {

void open_logfile(Zest& z); // F
void get_script(Zest& z);   // G

// Ends command-file input when the file has run out (what the unfinished
// command had read has been dropped with it).
void end_command_file(Zest& z);

} // namespace zest
