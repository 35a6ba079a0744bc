// The logfile and command files: FORM SCRIPT FILE, GET SCRIPT FILE and the
// line form of an element entry.
#pragma once

#include "real.h"
#include "shell/zest.h"

namespace zest {

// Builds the entry line of an element into echoline (nodes in 3 columns,
// values in the 17-character form of 11 significant digits, so that a replay
// enters the values typed); counts from 0 to 4. Returns the whole line: one
// longer than echoline's 80 characters (only node numbers far outside 0 to
// 20 make one) is logged whole, so that its replay reads every number and
// meets the same refusal.
std::string format_entry(Zest& z, int node_count, int value_count, int node1, int node2,
                         int node3, int node4, Real value1, Real value2, Real value3,
                         Real value4);

void open_logfile(Zest& z); // F
void get_script(Zest& z);   // G

// Ends command-file input when the file has run out: what the unfinished
// command had read is dropped, also from the logfile.
void end_command_file(Zest& z);

} // namespace zest
