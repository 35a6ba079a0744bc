/*
 * Settles which file a result or log may be written to, talking to the user until the answer is
 * usable. Opening a result file picks the name and file by display mode, then loops: read a name,
 * run the refusal checks, ask before overwriting, create. The checks only compare and report, so
 * the caller decides whether to ask again.
 */
#include "shell/file_prompts.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "output/result_writer.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "session/input.h"

namespace zest {

namespace {
constexpr std::size_t answer_capacity = 20;
} // namespace

bool overwrite_confirmed(Zest& z, const std::string& name) {
    write_text(z.io, name + " already exists, overwrite it?  Y/N >>");
    // Read from the keyboard even while a command file supplies the commands; any other character
    // counts as no.
    const char answer = read_char(z, Source::keyboard);
    return answer == 'Y' || answer == 'y';
}

bool refused_as_console(Zest& z, const std::string& name) {
    const auto file = identity_of(z.io.folder, name);
    if (!file) return false;
    if (file == z.io.keyboard_file)
        write_refusal(z.io, name + " is the keyboard");
    else if (file == z.io.screen_file)
        write_refusal(z.io, name + " is the screen");
    else
        return false;
    return true;
}

bool refused_for_writing(Zest& z, const std::string& name) {
    const std::filesystem::path& folder = z.io.folder;
    std::string_view what;
    // Only an open logfile is protected; once logging has ended, its name may be reused.
    if (z.logfile.is_open() && same_file(folder, name, z.logfile.name())) {
        what = " is the logfile being written";
    } else {
        for (const std::string& read : z.command_files)
            if (same_file(folder, name, read)) what = " is the command file being read";
    }
    if (!what.empty()) {
        write_refusal(z.io, name + std::string(what));
        return true;
    }
    if (refused_as_console(z, name)) return true;
    // Tested after the console check, so a device that is the keyboard or screen gets its own
    // message.
    if (file_kind(folder, name) == FileKind::other) {
        write_line(z.io, name + " is not a regular file");
        return true;
    }
    return false;
}

namespace {
void ask_result_file(Zest& z, std::string& name, std::string_view word, TextFile& file) {
    for (;;) {
        write_line(z.io, "enter " + std::string(word) + " name as XXXXXX.XXX  default = " + name);
        write_text(z.io, "                     >> ");
        const auto answer = read_name(z, answer_capacity);
        if (!answer) continue;
        // `name` refers to the setting itself, so a typed name becomes the next default even if
        // refused: after B.PRN and an N to overwriting, the prompt offers B.PRN.
        if (!answer->empty()) name = *answer;
        if (refused_for_writing(z, name)) continue;
        if (file_exists(z.io.folder, name) && !overwrite_confirmed(z, name)) continue;
        if (file.create(z.io.folder, name)) return;
        write_line(z.io, "cannot create " + name);
    }
}
} // namespace

void open_result_file(Zest& z) {
    Settings& s = z.settings;
    std::string& name = s.disp ? s.plotfile_name : s.printfile_name;
    const std::string_view word = s.disp ? "plotfile" : "printfile";
    TextFile& file = result_file(z);
    // A copy, since the prompt loop changes the setting before any file is created.
    const std::string name_before = name;
    try {
        ask_result_file(z, name, word, file);
    } catch (const Interrupted&) {
        name = name_before; // Ctrl-C: nothing is opened
        throw;
    }
}

} // namespace zest
