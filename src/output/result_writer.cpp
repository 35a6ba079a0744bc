#include "output/result_writer.h"

#include <string>

#include "platform/console.h"

namespace zest {

TextFile& result_file(Zest& z) { return z.settings.disp ? z.plotfile : z.printfile; }

void write_result(Zest& z, TextFile& file, std::string_view line) {
    write_result(z, file, line, line);
}

void write_result(Zest& z, TextFile& file, std::string_view screen_line,
                  std::string_view file_line) {
    write_line(z.io, screen_line);
    if (file.is_open() && !file.write_line(file_line)) {
        write_line(z.io, "cannot write " + file.name());
        file.close();
    }
}

} // namespace zest
