#include "session/echo.h"

#include <string>

#include "platform/console.h"

namespace zest {

namespace {
void keep_for_log(Zest& z, std::string_view logged) {
    if (z.settings.scripting) write_line(z.io, z.echoline);
    log_line(z, logged);
}

// Closes the logfile; false when the close failed. The logfile is closed
// before anything is written about it, so a screen that fails then leaves
// nothing to be done again.
bool close_logfile(Zest& z) {
    const bool was_open = z.logfile.is_open();
    const bool closed = z.logfile.close();
    z.settings.logging = false;
    if (was_open && z.logging_ended) z.logging_ended(z);
    return closed;
}
} // namespace

std::string word_line(std::string_view word) { return std::string(word.substr(0, word_capacity)); }

void set_echoline(Zest& z, std::string_view text) {
    z.echoline = std::string(text.substr(0, echoline_capacity));
    echo(z);
}

void echo(Zest& z) { keep_for_log(z, z.echoline); }

void echo_entry(Zest& z, std::string_view line) {
    z.echoline = std::string(line.substr(0, echoline_capacity));
    keep_for_log(z, line);
}

void log_line(Zest& z, std::string_view line) {
    if (z.settings.logging) z.log_pending.emplace_back(line);
}

void commit_log(Zest& z) {
    // The lines of one command in one write: a disk that fills leaves the
    // logfile with the commands before, never with part of one.
    const bool failed =
        z.settings.logging && !z.log_pending.empty() && !z.logfile.write_lines(z.log_pending);
    z.log_pending.clear();
    if (failed) {
        // Logging ends; the session and its circuit go on.
        static_cast<void>(close_logfile(z)); // the failed write is reported
        write_cannot_write(z.io, z.logfile.name());
    }
}

void discard_log(Zest& z, std::size_t kept) {
    if (z.log_pending.size() > kept) z.log_pending.resize(kept);
}

void end_logging(Zest& z) {
    commit_log(z);
    // A close that fails is reported, unless a failed write already was
    // (and closed the logfile, whose second close has nothing to fail).
    if (!close_logfile(z)) write_cannot_write(z.io, z.logfile.name());
}

} // namespace zest
