#include "shell/script.h"

#include <array>
#include <string>

#include "output/format.h"
#include "platform/console.h"
#include "shell/echo.h"
#include "shell/input.h"

namespace zest {

std::string format_entry(Zest& z, int node_count, int value_count, int node1, int node2,
                         int node3, int node4, Real value1, Real value2, Real value3,
                         Real value4) {
    const std::array<int, 4> nodes{node1, node2, node3, node4};
    const std::array<Real, 4> values{value1, value2, value3, value4};
    std::string line = " ";
    for (int k = 0; k < 4; ++k) {
        if (k < node_count) line += format_int(nodes[static_cast<std::size_t>(k)], 3);
        line += ' ';
    }
    for (int k = 0; k < 4; ++k) {
        if (k < value_count) line += format_logged(values[static_cast<std::size_t>(k)]);
        line += ' ';
    }
    z.echoline = line.substr(0, echoline_capacity);
    return line;
}

namespace {
// Asks for a file to overwrite: true for an answer starting with Y or y.
bool overwrite_confirmed(Zest& z, const std::string& name) {
    write_text(z.io, name + " already exists, overwrite it?  Y/N >>");
    const char answer = read_char(z, Source::keyboard);
    return answer == 'Y' || answer == 'y';
}
} // namespace

void open_logfile(Zest& z) {
    Settings& s = z.settings;
    for (;;) {
        write_line(z.io, "enter logfile name as XXXXXX.XXX " + s.logfile_name);
        write_text(z.io, "                     >> ");
        const auto name = read_name(z);
        if (!name) continue;
        s.logfile_name = name->empty() ? "zest.log" : *name;
        end_logging(z);
        if (file_exists(z.io.folder, s.logfile_name) && !overwrite_confirmed(z, s.logfile_name))
            continue;
        if (!z.logfile.create(z.io.folder, s.logfile_name)) {
            write_line(z.io, "cannot create " + s.logfile_name);
            continue;
        }
        s.logging = true;
        return;
    }
}

void get_script(Zest& z) {
    Settings& s = z.settings;
    for (;;) {
        write_line(z.io, "enter command file name and extension");
        const auto typed = read_name(z);
        if (!typed) continue;
        const std::string name = *typed;
        if (name.empty()) return;
        s.command_file_name = name;
        z.command_file.close();
        // Replaying the logfile being written would read every line it
        // appends to it, and never reach its end.
        if (z.logfile.is_open() && same_file(z.io.folder, name, z.logfile.name())) {
            write_line(z.io, name + " is the logfile being written" + std::string(two_bells));
            continue;
        }
        const FileKind kind = file_kind(z.io.folder, name);
        // A device or a pipe may never end; only a regular file is replayed.
        if (kind == FileKind::other) {
            write_line(z.io, name + " is not a regular file");
            continue;
        }
        if (kind == FileKind::missing || !z.command_file.open_read(z.io.folder, name)) {
            write_line(z.io, "file not found");
            continue;
        }
        z.script_reader = Reader{};
        s.scripting = true;
        return;
    }
}

void end_command_file(Zest& z) {
    discard_log(z);
    z.command_file.close();
    z.settings.scripting = false;
    z.script_reader = Reader{};
    write_line(z.io, "end of command file");
}

} // namespace zest
