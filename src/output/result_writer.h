// One sink for results: each line goes to the screen and, while the result
// file is open, the same line (or its own file form) to the file. Headings
// are written to the file at once; rows are gathered and written a page at
// a time: at each pause of the sweep, at its end, and whenever 64 KiB are
// gathered (a file that is closed any other way writes them as it closes).
// A file write that fails ends the external copy with "cannot write " and
// the name, the file cut back to its last whole line; the screen goes on.
#pragma once

#include <string_view>

#include "session/zest.h"

namespace zest {

// The file that the current display kind writes to: the plotfile for the
// plot, the printfile for the table.
TextFile& result_file(Zest& z);

// A heading line.
void write_result(Zest& z, TextFile& file, std::string_view line);
void write_result(Zest& z, TextFile& file, std::string_view screen_line,
                  std::string_view file_line);

// A row: to the screen now, gathered for the file.
void write_result_row(Zest& z, TextFile& file, std::string_view line);

// Writes the gathered rows of the result file now, in one write.
void write_gathered_rows(Zest& z);

} // namespace zest
