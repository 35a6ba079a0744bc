#include "shell/echo.h"

#include <string>

#include "platform/console.h"

namespace zest {

void set_echoline(Zest& z, std::string_view text) {
    z.echoline = std::string(text.substr(0, echoline_capacity));
    echo(z);
}

void echo(Zest& z) {
    if (z.settings.scripting) write_line(z.io, z.echoline);
    if (z.settings.logging) z.log_pending.push_back(z.echoline);
}

void commit_log(Zest& z) {
    for (const std::string& line : z.log_pending) {
        if (!z.settings.logging) break;
        if (!z.logfile.write_line(line)) {
            // Logging ends; the session and its circuit go on.
            write_line(z.io, "cannot write " + z.settings.logfile_name);
            z.logfile.close();
            z.settings.logging = false;
        }
    }
    z.log_pending.clear();
}

void discard_log(Zest& z) { z.log_pending.clear(); }

} // namespace zest
