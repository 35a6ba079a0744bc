// The spine of the program: start-up, the main loop acting on the code each
// command leaves, restart and stop.
#pragma once

#include "platform/platform.h"
#include "session/zest.h"

namespace zest {

// Runs the whole program on the platform; returns its exit status.
int run_zest(Platform& io);
// The same on a given state record, which keeps what the session left.
int run_zest(Zest& z);

void set_defaults(Zest& z);
void welcome(Zest& z);
// Empties the circuit and closes the open files.
void clear_circuit(Zest& z);
// Closes printfile, plotfile, logfile and command file; logging and
// command-file input end.
void close_outputs(Zest& z);

} // namespace zest
