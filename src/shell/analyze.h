// ANALYZE (menu letter N): the command that sweeps the frequency. It ends
// command-file input and the logfile, checks that the nodes of the analysis
// are in the circuit, asks the result file's name when the external dump is
// on, and runs the rows: at each frequency the analysis gives the two
// cofactors, the output writes the row, and after every 24th row and at the
// end the screen is left to be read. Ctrl-C ends the sweep after its row.
#pragma once

#include "analysis/sweep_point.h"
#include "session/zest.h"

namespace zest {

void sweep(Zest& z);

} // namespace zest
