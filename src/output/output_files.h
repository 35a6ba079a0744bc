// The external dump's files: at the start of an analysis with ext on, the
// printfile (print display) or plotfile (plot display) is named at the
// keyboard and created.
#pragma once

#include "shell/zest.h"

namespace zest {

// Leaves the file of the current display kind open for writing and empty.
void open_output_file(Zest& z);

// The file that the current display kind writes to.
TextFile& result_file(Zest& z);

} // namespace zest
