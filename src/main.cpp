// ZEST: small-signal frequency-response analyser for linear circuits.
#include <csignal>
#include <filesystem>
#include <iostream>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "shell/main_loop.h"

int main() {
    // A closed pipe on standard output must end the program through its
    // failure rule (code 101), not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    // A file grown past the size limit must fail its write ("cannot write",
    // the file cut back to its last whole line), not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    std::error_code ec;
    zest::KeyboardBuffer keyboard_buffer(0);
    std::istream keyboard(&keyboard_buffer);
    zest::Platform io{.keyboard = keyboard,
                      .screen = std::cout,
                      .screen_is_terminal = zest::stdout_is_terminal(),
                      .pause = zest::sleep_ms,
                      .folder = std::filesystem::current_path(ec),
                      .errors = &std::cerr,
                      .watch_interrupts = zest::watch_sigint,
                      .interrupted = zest::sigint_seen,
                      .keyboard_file = zest::identity_of_descriptor(0),
                      .screen_file = zest::identity_of_descriptor(1)};
    return zest::run_zest(io);
}
