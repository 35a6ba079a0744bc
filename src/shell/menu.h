// The command menu: shows the menu (from the keyboard only), reads one command
// letter from the current source, echoes it and runs its operation.
#pragma once

#include "session/zest.h"

namespace zest {

void menu(Zest& z);

void stop_command(Zest& z);    // P
void analyze_command(Zest& z); // N
void restart_command(Zest& z); // B

} // namespace zest
