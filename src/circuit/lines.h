// Transmission line (X), shorted stub (S) and open stub (O) entries. They
// append a record to the line table; the analysis turns the records into
// susceptances at every frequency.
#pragma once

#include "session/zest.h"

namespace zest {

void enter_line(Zest& z);
void enter_shorted_stub(Zest& z);
void enter_open_stub(Zest& z);

} // namespace zest
