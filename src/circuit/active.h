// Active device entries: op-amp (A), bipolar transistor (Q), FET (J), each a
// voltage-controlled current source with its conductances.
#pragma once

#include "session/zest.h"

namespace zest {

void enter_opamp(Zest& z);
void enter_bipolar(Zest& z);
void enter_fet(Zest& z);

} // namespace zest
