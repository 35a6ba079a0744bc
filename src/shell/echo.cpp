#include "shell/echo.h"

#include <string>

#include "platform/console.h"

namespace zest {

void set_echoline(Zest& z, std::string_view text) {
    z.echoline = std::string(text.substr(0, echoline_capacity));
    echo(z);
}

void echo(Zest& z) { echo(z, z.echoline); }

void echo(Zest& z, std::string_view logged) {
    if (z.settings.scripting) write_line(z.io, z.echoline);
    if (z.settings.logging) z.log_pending.emplace_back(logged);
}

void commit_log(Zest& z) {
    // The lines of one command in one write: a disk that fills leaves the
    // logfile with the commands before, never with part of one.
    if (z.settings.logging && !z.log_pending.empty() && !z.logfile.write_lines(z.log_pending)) {
        // Logging ends; the session and its circuit go on.
        write_line(z.io, "cannot write " + z.settings.logfile_name);
        end_logging(z);
    }
    z.log_pending.clear();
}

void discard_log(Zest& z) { z.log_pending.clear(); }

void end_logging(Zest& z) {
    const bool was_open = z.logfile.is_open();
    z.logfile.close();
    z.settings.logging = false;
    if (was_open && z.logging_ended) z.logging_ended(z);
}

} // namespace zest
