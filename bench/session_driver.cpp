// The program as a user runs it, less its waits: the console, Ctrl-C and the
// files of the real program, with a pause that returns at once, so that the
// time of a whole session is the time of its work. compare-ngspice
// --sessions times it beside ngspice. The keys come from standard input.
//
//   zest_session_driver < KEYS
#include <csignal>
#include <filesystem>
#include <iostream>

#include "platform/platform.h"
#include "shell/main_loop.h"

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    std::error_code ec;
    zest::Platform io{std::cin, std::cout, zest::stdout_is_terminal(), [](int) {},
                      std::filesystem::current_path(ec), &std::cerr, zest::watch_sigint,
                      zest::sigint_seen};
    return zest::run_zest(io);
}
