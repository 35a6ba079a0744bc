#include "platform/real_console.h"

#include <csignal>
#include <filesystem>
#include <iostream>

namespace zest {

namespace {
// What the process does before the console is used.
bool prepare_process() {
    // A closed pipe on standard output must end the program through its
    // failure rule (code 101), not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    // A file grown past the size limit must fail its write ("cannot write",
    // the file cut back to its last whole line), not kill the program.
    fail_writes_past_size_limit();
    std::ios::sync_with_stdio(false);
    return true;
}

std::filesystem::path current_folder() {
    std::error_code ec;
    return std::filesystem::current_path(ec);
}
} // namespace

RealConsole::RealConsole(std::function<void(int)> pause)
    : io_{.keyboard = (prepare_process(), keyboard_),
          .screen = std::cout,
          .screen_is_terminal = stdout_is_terminal(),
          .pause = std::move(pause),
          .folder = current_folder(),
          .errors = &std::cerr,
          .watch_interrupts = watch_sigint,
          .interrupted = sigint_seen,
          .drop_unended_line = [this] { buffer_.drop_unended(); },
          .keyboard_file = identity_of_descriptor(0),
          .screen_file = identity_of_descriptor(1)} {}

} // namespace zest
