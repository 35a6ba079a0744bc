// Running the real program and the tools around it through the shell, for
// the tests of the built binary.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace zest::testing {

struct CommandResult {
    int status = -1; // exit status; -1 when the command did not exit normally
    std::string output;
};

// Runs `command` with /bin/sh and returns its exit status and standard
// output (add 2>&1 to the command for its errors too).
inline CommandResult run_command(const std::string& command) {
    CommandResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        r.output.append(buffer.data(), got);
    const int wait_status = ::pclose(pipe);
    if (wait_status != -1 && WIFEXITED(wait_status)) r.status = WEXITSTATUS(wait_status);
    return r;
}

// `text` as one word for the shell.
inline std::string shell_quoted(std::string_view text) {
    std::string q = "'";
    for (const char c : text) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

inline bool tool_present(std::string_view name) {
    return run_command("command -v " + shell_quoted(name) + " >/dev/null 2>&1").status == 0;
}

} // namespace zest::testing
