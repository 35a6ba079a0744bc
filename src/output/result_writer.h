// One sink for results: each line goes to the screen and, while the result
// file is open, the same line (or its own file form) to the file. A file
// write that fails ends the external copy with "cannot write " and the
// name; the screen goes on.
#pragma once

#include <string_view>

#include "session/zest.h"

namespace zest {

// The file that the current display kind writes to: the plotfile for the
// plot, the printfile for the table.
TextFile& result_file(Zest& z);

void write_result(Zest& z, TextFile& file, std::string_view line);
void write_result(Zest& z, TextFile& file, std::string_view screen_line,
                  std::string_view file_line);

} // namespace zest
