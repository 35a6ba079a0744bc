// The program as a user runs it, less its waits: the console, Ctrl-C and the
// files of the real program, with a pause that returns at once, so that the
// time of a whole session is the time of its work. compare-ngspice
// --sessions times it beside ngspice. The keys come from standard input.
//
//   zest_session_driver < KEYS
#include <csignal>
#include <filesystem>
#include <iostream>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "shell/main_loop.h"

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    std::error_code ec;
    zest::KeyboardBuffer keyboard_buffer(0);
    std::istream keyboard(&keyboard_buffer);
    zest::Platform io{.keyboard = keyboard,
                      .screen = std::cout,
                      .screen_is_terminal = zest::stdout_is_terminal(),
                      .pause = [](int) {},
                      .folder = std::filesystem::current_path(ec),
                      .errors = &std::cerr,
                      .watch_interrupts = zest::watch_sigint,
                      .interrupted = zest::sigint_seen};
    return zest::run_zest(io);
}
