// The DISPLAY MATRICES listing: the element matrices for the nodes 0 to
// highnode, one node pair per line, then the line table.
#pragma once

#include <string>
#include <vector>

#include "circuit/store.h"
#include "session/settings.h"
#include "session/zest.h"

namespace zest {

// The listing's lines. Line records 1 to nextline, never past record 20:
// the records in use and then the end record, an " empty" row.
std::vector<std::string> dump_lines(const Settings& s, const Circuit& c);

// Writes the listing to the screen; it changes nothing.
void dump_circuit(Zest& z);

} // namespace zest
