// ANALYZE: the frequency sweep. At each frequency the voltage gain from
// innode to outnode is the ratio of two cofactors of the nodal admittance
// matrix; each point becomes one row of the table or the plot.
#pragma once

#include "real.h"
#include "shell/zest.h"

namespace zest {

void sweep(Zest& z);

// Turns the cofactors into gain and phase and writes the row.
void gain_phase(Zest& z, int line, Real f, Real nr, Real ni, Real dr, Real di);

// Rows a sweep may write before it stops counting.
constexpr int max_sweep_rows = 32767;

} // namespace zest
