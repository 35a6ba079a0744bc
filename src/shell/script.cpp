#include "shell/script.h"

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/failure.h"
#include "session/echo.h"
#include "session/input.h"
#include "session/settings_dialogue.h"
#include "shell/file_prompts.h"

namespace zest {

namespace {
// A new logfile begins with the session so far: the elements of the circuit
// as they were entered, then a MODIFY dialogue for the settings that a fresh
// session would not have, so that the logfile replays on its own.
void log_session_so_far(Zest& z) {
    z.log_pending = z.entered;
    const std::vector<std::string> dialogue = settings_dialogue(z.settings);
    z.log_pending.insert(z.log_pending.end(), dialogue.begin(), dialogue.end());
    commit_log(z);
}
} // namespace

void open_logfile(Zest& z) {
    Settings& s = z.settings;
    const std::string name_before = s.logfile_name;
    try {
        for (;;) {
            write_line(z.io, "enter logfile name as XXXXXX.XXX " + s.logfile_name);
            write_text(z.io, "                     >> ");
            const auto name = read_name(z);
            if (!name) continue;
            s.logfile_name = name->empty() ? "zest.log" : *name;
            if (refused_for_writing(z, s.logfile_name)) continue;
            if (file_exists(z.io.folder, s.logfile_name) && !overwrite_confirmed(z, s.logfile_name))
                continue;
            // The logfile open till now is closed only once the new one is
            // created: an F abandoned after "cannot create" leaves logging
            // as it was.
            TextFile created;
            if (!created.create(z.io.folder, s.logfile_name)) {
                write_line(z.io, "cannot create " + s.logfile_name);
                continue;
            }
            end_logging(z);
            z.logfile.take(created);
            s.logging = true;
            log_session_so_far(z);
            return;
        }
    } catch (const Interrupted&) {
        // Ctrl-C: no new logfile, and the one being written goes on.
        s.logfile_name = name_before;
        throw;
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
        static_cast<void>(z.command_file.close()); // read only
        // Replaying the logfile being written would read every line it
        // appends to it, and never reach its end.
        if (z.logfile.is_open() && same_file(z.io.folder, name, z.logfile.name())) {
            write_refusal(z.io, name + " is the logfile being written");
            continue;
        }
        // The screen's file would be read back as it is written, for ever.
        if (refused_as_console(z, name)) continue;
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
        z.command_files.push_back(name);
        return;
    }
}

void end_command_file(Zest& z) {
    end_command_input(z);
    write_line(z.io, "end of command file");
}

} // namespace zest
