// Resistor, capacitor and inductor entries (menu letters R, C, L).
#pragma once

#include "session/zest.h"

namespace zest {

void enter_resistor(Zest& z);
void enter_capacitor(Zest& z);
void enter_inductor(Zest& z);

} // namespace zest
