#include "output/result_writer.h"

#include <string>

#include "platform/console.h"

namespace zest {

TextFile& result_file(Zest& z) { return z.settings.disp ? z.plotfile : z.printfile; }

void write_result(Zest& z, TextFile& file, std::string_view line) {
    write_result(z, file, line, line);
}

namespace {
// A failed write ends the external copy; what is gathered is dropped.
void end_copy(Zest& z, TextFile& file) {
    write_cannot_write(z.io, file.name());
    static_cast<void>(file.close()); // its failure is the one just reported
}
} // namespace

void write_result(Zest& z, TextFile& file, std::string_view screen_line,
                  std::string_view file_line) {
    write_line(z.io, screen_line);
    if (file.is_open() && !file.write_line(file_line)) end_copy(z, file);
}

void write_result_row(Zest& z, TextFile& file, std::string_view line) {
    write_line(z.io, line);
    // add_line may write out an earlier page here, so a failure can concern rows shown before this
    // one.
    if (file.is_open() && !file.add_line(line)) end_copy(z, file);
}

void write_gathered_rows(Zest& z) {
    TextFile& file = result_file(z);
    if (file.is_open() && !file.write_gathered()) end_copy(z, file);
}

} // namespace zest
